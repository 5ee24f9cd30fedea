#pragma once

#include <QString>

#include <functional>

class QWidget;

// The folder picker, owned by the given window, with the given prompt as
// its title. Returns the chosen folder, or an empty text when cancelled.
QString KirevoFolderDlg(QWidget *owner, const QString &title);

// Test seam: while set, the handler gets the call instead of a dialog opening.
using KirevoFolderDlgHandler = std::function<QString(QWidget *owner, const QString &title)>;
void setKirevoFolderDlgHandler(KirevoFolderDlgHandler handler);
