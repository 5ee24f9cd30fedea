#include "platform/UserConfigFile.h"

#include "platform/UniqueFd.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QSet>
#include <QSettings>
#include <QTemporaryDir>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Says once for each file that it was not read, in both languages.
void sayNotRead(const QString &path, const QString &japanese, const QString &english)
{
    static QMutex mutex;
    static QSet<QString> told;
    {
        const QMutexLocker lock(&mutex);
        if (told.contains(path))
            return;
        told.insert(path);
    }
    QString program = QCoreApplication::applicationName();
    if (program.isEmpty())
        program = QStringLiteral("KirevoVoz4");
    const QString native = QDir::toNativeSeparators(path);
    const QString line = QStringLiteral("%1: %2 を読まず、既定の値を使います：%3 "
                                        "(%2 is not read, the defaults are used: %4)\n")
                             .arg(program, native, japanese, english);
    std::fputs(line.toLocal8Bit().constData(), stderr);
    std::fflush(stderr);
}

// The file's bytes when it is a regular file of a sane size; empty when it
// is missing or is not read.
QByteArray readSane(const QString &path)
{
    // Not blocking, so that a named pipe opens at once and is then refused.
    const UniqueFd fd(
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!fd.valid()) {
        const int error = errno;
        if (error != ENOENT && error != ENOTDIR) {
            const QString reason = QString::fromLocal8Bit(std::strerror(error));
            sayNotRead(path, reason, reason);
        }
        return {};
    }
    struct stat st = {};
    if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) {
        sayNotRead(path, QStringLiteral("通常のファイルではありません"),
            QStringLiteral("not a regular file"));
        return {};
    }
    const auto tooLarge = [&path] {
        sayNotRead(path,
            QStringLiteral("大きすぎます（上限 %1 バイト）").arg(UserConfigFile::MaxBytes),
            QStringLiteral("larger than %1 bytes").arg(UserConfigFile::MaxBytes));
    };
    if (st.st_size > UserConfigFile::MaxBytes) {
        tooLarge();
        return {};
    }
    // The size may have changed since: never more than the limit is kept.
    QByteArray bytes(UserConfigFile::MaxBytes + 1, Qt::Uninitialized);
    qsizetype got = 0;
    while (got < bytes.size()) {
        const ssize_t n = ::read(fd.get(), bytes.data() + got, std::size_t(bytes.size() - got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            const QString reason = QString::fromLocal8Bit(std::strerror(errno));
            sayNotRead(path, reason, reason);
            return {};
        }
        if (n == 0)
            break;
        got += n;
    }
    if (got > UserConfigFile::MaxBytes) {
        tooLarge();
        return {};
    }
    bytes.truncate(got);
    return bytes;
}

} // namespace

UserConfigFile::UserConfigFile(const QString &path)
    : m_path(path)
    , m_copyFolder(std::make_unique<QTemporaryDir>())
{
    const QByteArray bytes = readSane(path);
    // Without a temporary folder the copy's path does not exist: the
    // defaults are read, and saving says why it failed.
    const QString copy = m_copyFolder->isValid()
        ? m_copyFolder->filePath(QStringLiteral("copy.conf"))
        : QDir::tempPath() + QStringLiteral("/.kirevo-no-copy/copy.conf");
    if (m_copyFolder->isValid() && !bytes.isEmpty()) {
        QFile file(copy);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            sayNotRead(path, file.errorString(), file.errorString());
    }
    m_settings = std::make_unique<QSettings>(copy, QSettings::IniFormat);
}

UserConfigFile::~UserConfigFile() = default;

WholeFile::Result UserConfigFile::save()
{
    m_settings->sync();
    if (!m_copyFolder->isValid())
        return WholeFile::Result::failure(0, true, m_copyFolder->errorString());
    if (m_settings->status() != QSettings::NoError)
        return WholeFile::Result::failure(0, false,
            QStringLiteral("the settings could not be made ready in %1").arg(m_copyFolder->path()));
    QFile copy(m_settings->fileName());
    QByteArray bytes;
    if (copy.exists()) {
        if (!copy.open(QIODevice::ReadOnly))
            return WholeFile::Result::failure(0, false, copy.errorString());
        bytes = copy.readAll();
    }
    // The program's own folder in the user's configuration may not exist yet.
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    // Saved while the program runs or ends: a pipe with no reader is a
    // failure, not a wait.
    return WholeFile::write(m_path, bytes, WholeFile::PipeReader::DoNotWait);
}
