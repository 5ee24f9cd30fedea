#include "faredata/RouteName.h"

#include "platform/UniqueFd.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace RouteName {

namespace {

const QByteArray Bom("\xEF\xBB\xBF");

// The line ends at the first LF or CR, so CR LF and a lone CR end it too.
qsizetype lineEnd(QByteArrayView bytes)
{
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\n' || bytes[i] == '\r')
            return i;
    }
    return -1;
}

// How many bytes at the end start a UTF-8 sequence that the cut left
// unfinished; 0 when the bytes end on a whole character.
qsizetype unfinishedTail(QByteArrayView bytes)
{
    // A sequence is at most four bytes: look back over its continuation bytes.
    for (qsizetype back = 1; back <= 4 && back <= bytes.size(); ++back) {
        const auto byte = quint8(bytes[bytes.size() - back]);
        if ((byte & 0xC0) == 0x80)
            continue;
        const qsizetype needed = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
        return needed > back ? back : 0;
    }
    return 0;
}

// Cuts after `max` code points, never between the halves of a surrogate pair.
QString leftCodePoints(const QString &text, qsizetype max)
{
    qsizetype units = 0;
    for (qsizetype points = 0; points < max && units < text.size(); ++points)
        units += text.at(units).isHighSurrogate() && units + 1 < text.size()
                && text.at(units + 1).isLowSurrogate()
            ? 2
            : 1;
    return text.left(units);
}

} // namespace

QString cleaned(const QString &name)
{
    qsizetype end = name.size();
    for (qsizetype i = 0; i < name.size(); ++i) {
        if (name.at(i) == u'\n' || name.at(i) == u'\r') {
            end = i;
            break;
        }
    }
    // Cut, then trim again: a cut can leave blanks at the end.
    return leftCodePoints(name.left(end).trimmed(), MaxLength).trimmed();
}

QString parse(QByteArrayView bytes)
{
    const bool cut = bytes.size() > MaxFileBytes;
    bytes = bytes.first(std::min(bytes.size(), MaxFileBytes));
    if (bytes.startsWith(QByteArrayView(Bom)))
        bytes = bytes.sliced(Bom.size());
    const qsizetype end = lineEnd(bytes);
    if (end >= 0)
        bytes = bytes.first(end);
    else if (cut)
        // The line goes on past the bytes read: a character the cut split is dropped.
        bytes.chop(unfinishedTail(bytes));
    // The byte order mark was taken off above; one more is part of the name.
    QStringDecoder decoder(QStringDecoder::Utf8,
        QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    const QString line = decoder.decode(bytes);
    if (decoder.hasError())
        return {};
    return cleaned(line);
}

QByteArray encode(const QString &name)
{
    const QString line = cleaned(name);
    if (line.isEmpty())
        return {};
    // A name that itself begins with U+FEFF would read as a byte order mark
    // and be lost; a mark in front keeps it.
    const QByteArray prefix = line.startsWith(QChar(0xFEFF)) ? Bom : QByteArray();
    return prefix + line.toUtf8() + '\n';
}

QString pathFor(const QString &fareFilePath)
{
    const QFileInfo info(fareFilePath);
    return info.dir().filePath(info.completeBaseName() + QStringLiteral(".name.txt"));
}

QString read(const QString &fareFilePath)
{
    // Opened without blocking and checked on the open file, so that a FIFO
    // or a device put in its place can neither hold nor feed the list.
    const UniqueFd fd(::open(
        QFile::encodeName(pathFor(fareFilePath)).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (!fd.valid())
        return {};
    struct stat status
    { };
    if (::fstat(fd.get(), &status) != 0 || !S_ISREG(status.st_mode))
        return {};
    // One byte more than is used, so that parse knows the line may go on.
    QByteArray bytes(MaxFileBytes + 1, Qt::Uninitialized);
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t got = ::read(fd.get(), bytes.data() + done, size_t(bytes.size() - done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return {};
        if (got == 0)
            break;
        done += got;
    }
    bytes.truncate(done);
    return parse(bytes);
}

WholeFile::Result write(const QString &fareFilePath, const QString &name)
{
    const QString path = pathFor(fareFilePath);
    const QByteArray bytes = encode(name);
    if (bytes.isEmpty()) {
        if (QFileInfo(path).isFile() && !QFile::remove(path))
            return WholeFile::Result::failure(0, false, QStringLiteral("削除できません"));
        return {};
    }
    return WholeFile::write(path, bytes);
}

} // namespace RouteName
