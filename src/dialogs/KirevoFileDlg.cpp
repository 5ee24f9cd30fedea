#include "dialogs/KirevoFileDlg.h"

#include "dialogs/FileFilter.h"

#include <QFileDialog>
#include <QFileInfo>

namespace {

KirevoFileDlgHandler &handler()
{
    static KirevoFileDlgHandler h;
    return h;
}

// Like the pickers users know, the next one opens where the last one ended.
QString &lastFolder()
{
    static QString folder;
    return folder;
}

} // namespace

void setKirevoFileDlgHandler(KirevoFileDlgHandler h)
{
    handler() = std::move(h);
}

QString KirevoFileDlg(QWidget *owner, qint32 flags, const QString &filter,
    const QString &initialName, const QString &title)
{
    if (handler())
        return handler()(owner, flags, filter, initialName, title);

    QFileDialog dialog(owner, title, lastFolder());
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
    if (dialog.exec() != QDialog::Accepted)
        return {};
    const QStringList chosen = dialog.selectedFiles();
    if (chosen.isEmpty())
        return {};
    lastFolder() = QFileInfo(chosen.first()).absolutePath();
    return chosen.first();
}
