#include "record/BoardStill.h"

#include "dialogs/MessageBox.h"
#include "platform/WholeFile.h"
#include "record/BoardFrame.h"
#include "record/RecordingName.h"
#include "record/StillImageDialog.h"

#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QStandardPaths>

QByteArray BoardStill::png(QWidget &board, int factor)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    BoardFrame::render(board, factor).save(&buffer, "PNG");
    return bytes;
}

QString BoardStill::saveAs(QWidget &board, QWidget *owner)
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    // On a fresh account the pictures folder is named but not made yet.
    if (folder.isEmpty() || !QDir().mkpath(folder))
        folder = QDir::homePath();
    const QString suggested = QDir(folder).filePath(
        RecordingName::fileName(QDateTime::currentDateTime(), QString(), QStringLiteral("png")));
    StillImageDialog dialog(owner, suggested, 2);
    if (dialog.exec() != QDialog::Accepted || dialog.path().isEmpty())
        return {};
    const QString path = dialog.path();
    const WholeFile::Result written = WholeFile::write(path, png(board, dialog.scale()));
    if (!written.ok) {
        MessageBox::show(owner,
            QStringLiteral("画像を保存できません：%1").arg(QDir::toNativeSeparators(path)),
            QString(), MessageBox::Ok, MessageBox::Warning, MessageBox::NoButton, written.reason);
        return {};
    }
    return path;
}
