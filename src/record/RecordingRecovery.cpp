/*
 * Finds the hidden files that interrupted recordings left in a folder and gives each a visible
 * name. recover() matches the names, claims each file through StreamedFile so that it is not in
 * use, removes the empty ones and passes the rest to giveName(). The claim is held for the whole
 * loop step, and a file that fails is reported without stopping the others.
 */
#include "record/RecordingRecovery.h"

#include "platform/StreamedFile.h"
#include "platform/UniqueFd.h"
#include "record/RecordingName.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>

#include <cerrno>
#include <cstring>

#include <sys/stat.h>
#include <unistd.h>

namespace RecordingRecovery {

namespace {

const QRegularExpression &leftoverPattern()
{
    // The name StreamedFile gives a recording while it is written.
    static const QRegularExpression pattern(
        QStringLiteral("^\\.(KirevoVoz4-[^/]+\\.webm)\\.[A-Za-z0-9]{6}$"));
    return pattern;
}

QString reasonOf(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// Gives the leftover the first free visible name; never replaces a file.
bool giveName(const QByteArray &from, const QString &wanted, QString *taken, QString *reason)
{
    for (int n = 1; n < 1000; ++n) {
        const QString candidate = n == 1 ? wanted : RecordingName::numbered(wanted, n);
        const QByteArray to = QFile::encodeName(candidate);
        // link() refuses an existing name with EEXIST, so looking and taking are one step. The old
        // name goes only afterwards, so the recording is never without a name.
        if (::link(from.constData(), to.constData()) == 0) {
            ::unlink(from.constData());
            *taken = candidate;
            return true;
        }
        // Kept at once, because the calls below may change errno.
        const int error = errno;
        // A disk without links (FAT): the name is looked at, then taken.
        if ((error == EPERM || error == EOPNOTSUPP) && !QFile::exists(candidate)) {
            if (::rename(from.constData(), to.constData()) == 0) {
                *taken = candidate;
                return true;
            }
        }
        // Only a name that could not be had leads on to the next number; another error would come
        // back for each candidate.
        if (error != EEXIST && error != EPERM && error != EOPNOTSUPP) {
            *reason = reasonOf(error);
            return false;
        }
    }
    *reason = reasonOf(EEXIST);
    return false;
}

} // namespace

bool isLeftoverName(const QString &fileName)
{
    return leftoverPattern().match(fileName).hasMatch();
}

Result recover(const QString &folder)
{
    Result result;
    if (folder.isEmpty())
        return result;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System);
    while (it.hasNext()) {
        it.next();
        const QRegularExpressionMatch match = leftoverPattern().match(it.fileName());
        if (!match.hasMatch())
            continue;
        const QString path = it.filePath();
        const QByteArray name = QFile::encodeName(path);
        struct stat status
        { };
        // Held until the part has its name, so that no writer takes it meanwhile.
        const UniqueFd fd(StreamedFile::claimAbandoned(path, &status));
        if (!fd.valid())
            continue;
        if (status.st_size == 0) {
            ::unlink(name.constData());
            continue;
        }
        QString taken;
        QString reason;
        // The captured part drops the leading dot and the last six characters with their dot:
        // ".KirevoVoz4-a.webm.Ab12Cd" asks for "KirevoVoz4-a.webm".
        if (giveName(name, QDir(folder).filePath(match.captured(1)), &taken, &reason))
            result.kept.append(taken);
        else
            result.failed.append(
                QStringLiteral("%1：%2").arg(QDir::toNativeSeparators(path), reason));
    }
    // The folder is read in no fixed order.
    result.kept.sort();
    return result;
}

} // namespace RecordingRecovery
