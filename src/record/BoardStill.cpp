/*
 * Encodes a board picture as PNG in memory and hands the bytes to WholeFile in one piece.
 * Suggesting a path writes no file, but may create the pictures folder.
 */
#include "record/BoardStill.h"

#include "record/RecordingName.h"

#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QImage>
#include <QStandardPaths>

QByteArray BoardStill::png(const QImage &picture)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    return bytes;
}

QString BoardStill::suggestedPath(const QDateTime &now)
{
    // mkpath also succeeds for a folder that already exists, so home is used only when the folder
    // cannot be made.
    QString folder = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    // On a fresh account the pictures folder is named but not made yet.
    if (folder.isEmpty() || !QDir().mkpath(folder))
        folder = QDir::homePath();
    return QDir(folder).filePath(RecordingName::fileName(now, QString(), QStringLiteral("png")));
}

WholeFile::Result BoardStill::write(const QString &path, const QImage &picture)
{
    return WholeFile::write(path, png(picture));
}
