/*
 * Queues writes and removals, then carries them out in commit() as four passes over the same list:
 * prepare new files, keep old ones, write straight outputs, replace. A Plan per entry, matched by
 * index, records what exists on disk so far, and every way out of a started commit goes through
 * one clean-up that deletes the names still recorded there. Clearing a name in a Plan therefore
 * hands that file over and saves it from deletion. The helpers report errno values, which have to
 * be picked up before another system call changes them.
 */
#include "platform/WholeFileSet.h"

#include "platform/UniqueFd.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstring>
#include <set>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using Step = WholeFileSet::Step;

WholeFile::Result systemFailure(int error, bool opening = false)
{
    return WholeFile::Result::failure(error, opening, QString::fromLocal8Bit(std::strerror(error)));
}

QByteArray encoded(const QString &path)
{
    return QFile::encodeName(path);
}

bool isStraightOutput(const QString &path)
{
    // Known by name before stat() is asked: with standard output redirected to a regular file,
    // stat() would report a regular file and the set would replace it instead of writing through
    // the descriptor.
    if (path == QLatin1String("/dev/stdout") || path == QLatin1String("/dev/stderr")
        || path.startsWith(QLatin1String("/dev/fd/"))
        || path.startsWith(QLatin1String("/proc/self/fd/")))
        return true;
    struct stat st
    { };
    // A missing path gives false and so takes the way of a new file beside its target.
    return ::stat(encoded(path).constData(), &st) == 0 && !S_ISREG(st.st_mode)
        && !S_ISDIR(st.st_mode);
}

// A name beside the target that no file has yet, open for writing.
int createBeside(const QString &target, const char *kind, QString &created, mode_t mode)
{
    const QFileInfo info(target);
    for (int attempt = 0; attempt < 100; ++attempt) {
        // For target a.conf and kind "new" this gives something like .a.conf.new-00a1f3: six hex
        // digits, padded with zeros. It stands in the target's own folder because rename() cannot
        // cross file systems.
        const QString name
            = QStringLiteral(".%1.%2-%3")
                  .arg(info.fileName(), QLatin1String(kind))
                  .arg(QRandomGenerator::global()->generate() & 0xFFFFFF, 6, 16, QLatin1Char('0'));
        const QString path = info.dir().filePath(name);
        int fd = -1;
        do
            fd = ::open(encoded(path).constData(),
                O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, mode);
        while (fd < 0 && errno == EINTR);
        if (fd >= 0) {
            created = path;
            return fd;
        }
        // Only a name already taken is worth another try; any other error would come back for each
        // name, and errno is left for the caller to read.
        if (errno != EEXIST)
            return -1;
    }
    errno = EEXIST;
    return -1;
}

int writeAll(int fd, const char *data, qsizetype size)
{
    // write() may take less than it was given: of 10 bytes it takes 4, and the next round offers
    // the 6 from offset 4. A result of 0 counts as EIO, since otherwise the loop might never end.
    qsizetype done = 0;
    while (done < size) {
        const ssize_t n = ::write(fd, data + done, size_t(size - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return n < 0 ? errno : EIO;
        done += qsizetype(n);
    }
    return 0;
}

// The old file's bytes under a second name: a hard link costs no room;
// where the file system has none, a copy flushed to the disk.
int keepCopy(const QString &target, QString &kept)
{
    const QFileInfo info(target);
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString path = info.dir().filePath(
            QStringLiteral(".%1.old-%2")
                .arg(info.fileName())
                .arg(QRandomGenerator::global()->generate() & 0xFFFFFF, 6, 16, QLatin1Char('0')));
        // Both names now lead to the same file. Renaming the new file over the target later moves
        // only the target's name, so the old bytes stay reachable here.
        if (::link(encoded(target).constData(), encoded(path).constData()) == 0) {
            kept = path;
            return 0;
        }
        if (errno == EEXIST)
            continue;
        // These errors say that no link can be made here, which a copy can get round; others end
        // the commit.
        if (errno != EPERM && errno != EOPNOTSUPP && errno != EXDEV && errno != EMLINK
            && errno != ENOSYS)
            return errno;
        break;
    }
    QFile old(target);
    if (!old.open(QIODevice::ReadOnly))
        return old.error() == QFileDevice::PermissionsError ? EACCES : EIO;
    const QByteArray bytes = old.readAll();
    if (old.error() != QFileDevice::NoError)
        return EIO;
    QString path;
    // Readable by the owner alone, whatever the old file's mode, so that the copy does not open
    // its bytes to others.
    const int fd = createBeside(target, "old", path, S_IRUSR | S_IWUSR);
    if (fd < 0)
        return errno;
    const UniqueFd copy(fd);
    int error = writeAll(fd, bytes.constData(), bytes.size());
    if (error == 0 && ::fsync(fd) != 0)
        error = errno;
    if (error != 0) {
        ::unlink(encoded(path).constData());
        return error;
    }
    // Set only once the copy is complete, because the caller's clean-up and rollback rely on this
    // name.
    kept = path;
    return 0;
}

void syncFolder(const QString &folder)
{
    // A rename changes the folder, not the file, so the folder needs its own fsync() for the new
    // names to last through a power cut.
    const int fd = ::open(encoded(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    const UniqueFd dir(fd);
    // Some file systems cannot sync a folder; the renames stand all the same.
    (void)::fsync(fd);
}

} // namespace

void WholeFileSet::add(const QString &path, QByteArray bytes, WholeFile::PipeReader pipeReader)
{
    // Nothing touches the disk until commit(); the order of adding is the order of replacing and
    // the index a Fault receives.
    m_entries.push_back(Entry {path, std::move(bytes), false, pipeReader});
}

void WholeFileSet::remove(const QString &path)
{
    m_entries.push_back(Entry {path, {}, true, WholeFile::PipeReader::Wait});
}

WholeFileSet::Result WholeFileSet::commit(const Fault &fault)
{
    struct Plan
    {
        bool straight = false;
        bool existed = false;
        QString temporary; // the new file beside its target
        QString kept; // the old file's second name
    };
    std::vector<Plan> plans(m_entries.size());
    auto faultAt
        = [&fault](Step step, size_t file) { return fault ? fault(step, qsizetype(file)) : 0; };
    // Empty names are skipped, so this can run after any pass, however far it got.
    auto cleanUp = [&plans] {
        for (const Plan &plan : plans) {
            if (!plan.temporary.isEmpty())
                ::unlink(encoded(plan.temporary).constData());
            if (!plan.kept.isEmpty())
                ::unlink(encoded(plan.kept).constData());
        }
    };
    auto failed = [this](size_t file, const WholeFile::Result &failure) {
        Result result;
        result.ok = false;
        result.path = m_entries[file].path;
        result.failure = failure;
        return result;
    };

    // The new files, beside their targets and on the disk.
    for (size_t i = 0; i < m_entries.size(); ++i) {
        const Entry &entry = m_entries[i];
        Plan &plan = plans[i];
        struct stat st
        { };
        const bool exists = ::stat(encoded(entry.path).constData(), &st) == 0;
        if (exists && S_ISDIR(st.st_mode)) {
            cleanUp();
            return failed(i, systemFailure(EISDIR, true));
        }
        // A removal is never a straight output: a pipe or device at its path leaves both flags
        // false, and the later passes pass it by.
        plan.straight = !entry.remove && isStraightOutput(entry.path);
        plan.existed = exists && S_ISREG(st.st_mode);
        if (plan.straight || entry.remove)
            continue;
        // An old file of mode 0664 is created as 0644 under umask 022, which is why fchmod() sets
        // 0664 again below; a new file keeps the 0644 that 0666 becomes.
        const mode_t mode = plan.existed ? (st.st_mode & 07777) : 0666;
        const int fd = createBeside(entry.path, "new", plan.temporary, mode);
        if (fd < 0) {
            // Saved first, as the unlink() calls in cleanUp() may overwrite errno.
            const int error = errno;
            cleanUp();
            return failed(i, systemFailure(error, true));
        }
        const UniqueFd file(fd);
        // The umask applies to a new file only; an old one keeps its mode.
        if (plan.existed)
            (void)::fchmod(fd, mode);
        int error = faultAt(Step::Write, i);
        if (error == 0)
            error = writeAll(fd, entry.bytes.constData(), entry.bytes.size());
        if (error == 0)
            error = faultAt(Step::Sync, i);
        if (error == 0 && ::fsync(fd) != 0)
            error = errno;
        if (error != 0) {
            cleanUp();
            return failed(i, systemFailure(error));
        }
    }

    // The old files under a second name, to put back should a later one fail.
    for (size_t i = 0; i < m_entries.size(); ++i) {
        Plan &plan = plans[i];
        // Files to be removed are kept too, since a later failure has to bring them back.
        if (plan.straight || !plan.existed)
            continue;
        int error = faultAt(Step::Keep, i);
        if (error == 0)
            error = keepCopy(m_entries[i].path, plan.kept);
        if (error != 0) {
            cleanUp();
            return failed(i, systemFailure(error));
        }
    }

    for (size_t i = 0; i < m_entries.size(); ++i) {
        if (!plans[i].straight)
            continue;
        const WholeFile::Result written
            = WholeFile::write(m_entries[i].path, m_entries[i].bytes, m_entries[i].pipeReader);
        if (!written.ok) {
            cleanUp();
            return failed(i, written);
        }
    }

    std::set<QString> folders;
    for (size_t i = 0; i < m_entries.size(); ++i) {
        const Entry &entry = m_entries[i];
        Plan &plan = plans[i];
        // Removing a file that is not there counts as done, not as a failure.
        if (plan.straight || (entry.remove && !plan.existed))
            continue;
        folders.insert(QFileInfo(entry.path).absolutePath());
        int error = faultAt(Step::Replace, i);
        if (error == 0) {
            const int done = entry.remove
                ? ::unlink(encoded(entry.path).constData())
                : ::rename(encoded(plan.temporary).constData(), encoded(entry.path).constData());
            error = done == 0 ? 0 : errno;
        }
        if (error == 0) {
            // The temporary name went with the rename; for a removal it was empty already.
            plan.temporary.clear();
            continue;
        }
        // Back to the old files, the last replaced first.
        Result result = failed(i, systemFailure(error));
        // Counts down without going below zero in an unsigned type: a failure at i = 2 visits 1,
        // then 0. Entry i itself is left out, as its own step did not happen.
        for (size_t j = i; j-- > 0;) {
            Plan &back = plans[j];
            const Entry &replaced = m_entries[j];
            if (back.straight || (replaced.remove && !back.existed))
                continue;
            // An old file is renamed back over the new one, or into the gap a removal left; a file
            // that did not exist before is deleted.
            const bool restored = back.existed
                ? ::rename(encoded(back.kept).constData(), encoded(replaced.path).constData()) == 0
                : ::unlink(encoded(replaced.path).constData()) == 0;
            if (restored) {
                back.kept.clear();
            } else if (result.notRestored.isEmpty()) {
                result.notRestored = replaced.path;
                result.keptAt = back.kept;
                back.kept.clear(); // the user's old bytes stay where the message says
            }
        }
        cleanUp();
        for (const QString &folder : folders)
            syncFolder(folder);
        return result;
    }
    // Comes after the last replacement, because rollback is impossible once the second names are
    // gone.
    cleanUp();
    for (const QString &folder : folders)
        syncFolder(folder);
    return {};
}
