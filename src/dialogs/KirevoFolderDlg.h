#pragma once

#include <QString>

#include <functional>

class QWidget;

// The folder picker, owned by the given window, with the given prompt as
// its title. It opens in currentFolder when that exists (or in the folder
// that holds it), else where it last ended. Returns the chosen folder, or
// an empty text when cancelled.
QString KirevoFolderDlg(QWidget *owner, const QString &title, const QString &currentFolder = {});

// Test seam: while set, the handler gets the call instead of a dialog opening.
using KirevoFolderDlgHandler
    = std::function<QString(QWidget *owner, const QString &title, const QString &currentFolder)>;
void setKirevoFolderDlgHandler(KirevoFolderDlgHandler handler);
