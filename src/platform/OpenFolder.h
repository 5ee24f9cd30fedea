#pragma once

#include <QString>

#include <functional>

class QUrl;

// Opens a folder in the desktop's file manager. Only a folder that exists
// is handed over, so a text that names a program or a document can never
// start it. Returns whether the folder was handed over and the desktop had
// a file manager to take it; what the file manager makes of it is not
// reported.
bool OpenFolder(const QString &path);

// Test seam: while set, the handler gets the URL instead of the desktop.
void setOpenFolderHandler(std::function<bool(const QUrl &)> handler);
