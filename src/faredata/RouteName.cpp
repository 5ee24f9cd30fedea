/*
 * Turns a fare data file's path into the path of its name file, and reads or writes the single
 * line held there. Reading and writing share the same path rule and the same cleaning, and a name
 * that cleaning leaves empty is stored as no file at all.
 */
#include "faredata/RouteName.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

namespace RouteName {

namespace {

// A name file is one short line; anything far longer is not one.
constexpr qint64 MaxFileBytes = 4096;

QString cleaned(const QString &name)
{
    QString line = name.section(QLatin1Char('\n'), 0, 0);
    line.remove(QLatin1Char('\r'));
    return line.trimmed().left(MaxLength);
}

} // namespace

QString pathFor(const QString &fareFilePath)
{
    const QFileInfo info(fareFilePath);
    // Just the last suffix is dropped, so 12.a.hy3 gives 12.a.name.txt.
    return info.dir().filePath(info.completeBaseName() + QStringLiteral(".name.txt"));
}

QString read(const QString &fareFilePath)
{
    const QString path = pathFor(fareFilePath);
    const QFileInfo info(path);
    // Checked before opening, because opening a FIFO could block.
    if (!info.isFile())
        return {};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QByteArray bytes = file.read(MaxFileBytes);
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    // Stateless makes a character cut off at the end an error, not a state kept for a next call.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return {};
    return cleaned(text);
}

QByteArray bytes(const QString &name)
{
    const QString line = cleaned(name);
    return line.isEmpty() ? QByteArray() : (line + QLatin1Char('\n')).toUtf8();
}

WholeFile::Result write(const QString &fareFilePath, const QString &name)
{
    const QString path = pathFor(fareFilePath);
    const QByteArray line = bytes(name);
    if (line.isEmpty()) {
        if (QFileInfo(path).isFile() && !QFile::remove(path))
            return WholeFile::Result::failure(0, false, QStringLiteral("削除できません"));
        return {};
    }
    return WholeFile::write(path, line);
}

} // namespace RouteName
