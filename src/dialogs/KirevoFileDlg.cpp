#include "dialogs/KirevoFileDlg.h"

#include "dialogs/FileFilter.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHash>

namespace {

KirevoFileDlgHandler &handler()
{
    static KirevoFileDlgHandler h;
    return h;
}

// Where each kind of picker last ended, so that a sound picker never sends
// the plug-in picker into the sounds' folder. A kind not used yet opens in
// the working folder, not in the folder Qt's dialogs last visited.
QHash<QString, QString> &lastFolders()
{
    static QHash<QString, QString> folders;
    return folders;
}

} // namespace

void setKirevoFileDlgHandler(KirevoFileDlgHandler h)
{
    handler() = std::move(h);
}

QString pickerStartFolder(const QString &currentPath, const QString &fallback)
{
    if (currentPath.isEmpty())
        return fallback;
    const QFileInfo current(currentPath);
    if (current.isDir())
        return current.absoluteFilePath();
    if (QFileInfo(current.absolutePath()).isDir())
        return current.absolutePath();
    return fallback;
}

QString KirevoFileDlg(QWidget *owner, qint32 flags, const QString &filter,
    const QString &initialName, const QString &title, const QString &currentPath)
{
    if (handler())
        return handler()(owner, flags, filter, initialName, title, currentPath);

    QFileDialog dialog(owner, title,
        pickerStartFolder(currentPath, lastFolders().value(filter, QDir::currentPath())));
    dialog.setObjectName(QStringLiteral("KirevoFileDlg"));
    // Qt's own dialog matches patterns without regard to case, so files
    // named "*.WAV" or "*.4sp" are offered as they would be elsewhere.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setLabelText(QFileDialog::LookIn, QStringLiteral("ファイルの場所:"));
    dialog.setLabelText(QFileDialog::FileName, QStringLiteral("ファイル名:"));
    dialog.setLabelText(QFileDialog::FileType, QStringLiteral("ファイルの種類:"));
    dialog.setLabelText(QFileDialog::Accept, QStringLiteral("開く"));
    dialog.setLabelText(QFileDialog::Reject, QStringLiteral("キャンセル"));
    const QStringList filters = FileFilter::fromNulList(filter);
    if (!filters.isEmpty())
        dialog.setNameFilters(filters);
    if (!initialName.isEmpty())
        dialog.selectFile(initialName);
    else if (QFileInfo(currentPath).isFile())
        dialog.selectFile(QFileInfo(currentPath).absoluteFilePath());
    if (dialog.exec() != QDialog::Accepted)
        return {};
    const QStringList chosen = dialog.selectedFiles();
    if (chosen.isEmpty())
        return {};
    lastFolders().insert(filter, QFileInfo(chosen.first()).absolutePath());
    return chosen.first();
}
