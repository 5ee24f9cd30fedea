/*
 * Checks that a path names an existing folder, makes it an absolute file URL and passes that to
 * the handler when one is set, otherwise to the desktop.
 */
#include "platform/OpenFolder.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

namespace {

std::function<bool(const QUrl &)> &handler()
{
    static std::function<bool(const QUrl &)> h;
    return h;
}

} // namespace

void setOpenFolderHandler(std::function<bool(const QUrl &)> h)
{
    handler() = std::move(h);
}

bool OpenFolder(const QString &path)
{
    if (path.isEmpty())
        return false;
    const QFileInfo info(path);
    if (!info.isDir())
        return false;
    const QUrl url = QUrl::fromLocalFile(info.absoluteFilePath());
    if (handler())
        return handler()(url);
    return QDesktopServices::openUrl(url);
}
