/*
 * Asks for a folder in a Qt dialog and remembers the last confirmed one in memory while the
 * program runs. An installed handler takes the call first, so the remembered folder is then
 * neither read nor changed.
 */
#include "dialogs/KirevoFolderDlg.h"

#include "dialogs/KirevoFileDlg.h"

#include <QDir>
#include <QFileDialog>

namespace {

KirevoFolderDlgHandler &handler()
{
    static KirevoFolderDlgHandler h;
    return h;
}

QString &lastFolder()
{
    static QString folder;
    return folder;
}

} // namespace

void setKirevoFolderDlgHandler(KirevoFolderDlgHandler h)
{
    handler() = std::move(h);
}

QString KirevoFolderDlg(QWidget *owner, const QString &title, const QString &currentFolder)
{
    if (handler())
        return handler()(owner, title, currentFolder);

    // Until a first choice is confirmed, the working folder serves as the fallback.
    QFileDialog dialog(owner, title,
        pickerStartFolder(
            currentFolder, lastFolder().isEmpty() ? QDir::currentPath() : lastFolder()));
    dialog.setObjectName(QStringLiteral("KirevoFolderDlg"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    // This option takes effect only together with the Directory mode set next.
    dialog.setOption(QFileDialog::ShowDirsOnly);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setLabelText(QFileDialog::LookIn, QStringLiteral("場所:"));
    dialog.setLabelText(QFileDialog::FileName, QStringLiteral("フォルダー:"));
    dialog.setLabelText(QFileDialog::Accept, QStringLiteral("選択"));
    dialog.setLabelText(QFileDialog::Reject, QStringLiteral("キャンセル"));
    if (dialog.exec() != QDialog::Accepted)
        return {};
    const QStringList chosen = dialog.selectedFiles();
    if (chosen.isEmpty())
        return {};
    // Stored after acceptance only, so cancelling keeps the earlier folder.
    lastFolder() = chosen.first();
    return chosen.first();
}
