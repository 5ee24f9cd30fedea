#include "faredata/RouteListing.h"

#include "faredata/DataIo.h"
#include "faredata/FareFile.h"
#include "faredata/RouteFiles.h"
#include "faredata/RouteName.h"
#include "platform/Cp932.h"
#include "platform/FolderSearch.h"
#include "platform/UniqueFd.h"
#include "speech/TapeFile.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QSet>

#include <algorithm>
#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace RouteListing {

namespace {

// Fields of a record after its name: the ticket number and 150 fares.
constexpr qint64 AfterNameBytes = FareFile::FixedRecordBytes - 2;

// A route number's place in the list: numbers by value, however many
// digits, then names that are not numbers.
struct SortKey
{
    bool number = false;
    QString digits; // without leading zeros
};

SortKey sortKeyOf(const QString &route)
{
    SortKey key;
    key.number = RouteFiles::allDigits(route);
    if (key.number)
        key.digits = RouteFiles::withoutLeadingZeros(route);
    return key;
}

int compareKeys(const SortKey &a, const SortKey &b)
{
    if (a.number != b.number)
        return a.number ? -1 : 1;
    if (!a.number)
        return 0;
    // Without leading zeros, the longer number is the larger, and equal lengths compare as text.
    // So 9 comes before 10, and no conversion can overflow however many digits a file name has.
    if (a.digits.size() != b.digits.size())
        return a.digits.size() < b.digits.size() ? -1 : 1;
    return a.digits.compare(b.digits);
}

} // namespace

FareHead readHead(qint64 size, const ReadAt &readAt)
{
    FareHead head;
    QByteArray bytes;
    auto u16At = [&](qint64 offset, quint16 &value) {
        if (offset + 2 > size || !readAt(offset, 2, bytes) || bytes.size() != 2)
            return false;
        // Low byte first: 2C 01 gives 300. The quint8 casts keep a byte of 80 or above from being
        // sign-extended into the high half.
        value = quint16(quint8(bytes[0]) | (quint8(bytes[1]) << 8));
        return true;
    };
    auto nameAt = [&](qint64 offset, quint16 length, QString &name) {
        if (length == 0) {
            name.clear();
            return true;
        }
        if (!readAt(offset, length, bytes) || bytes.size() != length)
            return false;
        name = Cp932::decode(bytes);
        return true;
    };

    quint16 rawCount = 0;
    if (!u16At(0, rawCount)) {
        head.damage = QStringLiteral("件数がありません（%1バイトのファイル）")
                          .arg(std::max<qint64>(size, 0));
        return head;
    }
    // The count is signed, so FF FF reads as -1 and is caught by the negative check below.
    head.count = qint16(rawCount);
    if (head.count == 0) {
        head.damage = QStringLiteral("停留所が0件です（未登録）");
        return head;
    }
    if (head.count < 0) {
        head.damage = QStringLiteral("件数が負の値です（%1）").arg(head.count);
        return head;
    }
    if (head.count > DataIo::RowCount) {
        head.damage = QStringLiteral("停留所が多すぎます（%1件、最大%2件）")
                          .arg(head.count)
                          .arg(DataIo::RowCount);
        return head;
    }

    // Each record is walked by its name length alone; only the first and
    // the last name are read, and the fares not at all.
    qint64 offset = FareFile::CountBytes;
    qint16 complete = 0;
    for (qint16 e = 0; e < head.count; ++e) {
        quint16 length = 0;
        if (!u16At(offset, length))
            break;
        const qint64 nameOffset = offset + 2;
        // The length field was already counted by nameOffset, which is why AfterNameBytes leaves
        // its two bytes out. The end is checked against the size before a name is read, as nameAt
        // makes no such check itself.
        const qint64 end = nameOffset + length + AfterNameBytes;
        if (end > size)
            break;
        if (e == 0 && !nameAt(nameOffset, length, head.firstStop))
            break;
        if (e == head.count - 1 && !nameAt(nameOffset, length, head.lastStop))
            break;
        offset = end;
        ++complete;
    }
    // Every early exit from the loop ends here. With a count of 3 and a file that stops inside the
    // third record, complete is 2, the first stop is known and the last stop stays empty.
    if (complete < head.count) {
        head.damage = QStringLiteral("途中で切れています（%1件中%2件が完全）")
                          .arg(head.count)
                          .arg(complete);
        return head;
    }
    // The last stop can never be the starting section, so one stop is no route.
    if (head.count == 1)
        head.damage = QStringLiteral("停留所が1件だけで、区間を設定できません");
    return head;
}

FareHead readHead(QByteArrayView bytes)
{
    return readHead(bytes.size(), [bytes](qint64 offset, qsizetype length, QByteArray &out) {
        if (offset < 0 || length < 0 || offset + length > bytes.size())
            return false;
        out = bytes.sliced(offset, length).toByteArray();
        return true;
    });
}

namespace {

// Why a file of this kind is no fare data file, named by its kind.
QString notRegularReason(mode_t mode)
{
    const QString kind = S_ISDIR(mode)   ? QStringLiteral("フォルダー")
        : S_ISFIFO(mode)                 ? QStringLiteral("名前付きパイプ")
        : S_ISSOCK(mode)                 ? QStringLiteral("ソケット")
        : S_ISCHR(mode) || S_ISBLK(mode) ? QStringLiteral("デバイス")
                                         : QString();
    return kind.isEmpty() ? QStringLiteral("通常のファイルではありません")
                          : QStringLiteral("通常のファイルではありません（%1）").arg(kind);
}

} // namespace

FareHead readHeadOfFile(const QString &path)
{
    FareHead head;
    const QByteArray name = QFile::encodeName(path);
    struct stat status
    { };
    // Looked at before it is opened: opening a device can have effects of
    // its own, and a link that leads nowhere says so better than a failed open.
    if (::stat(name.constData(), &status) != 0) {
        const int error = errno;
        struct stat link
        { };
        if (error == ELOOP)
            head.damage = QStringLiteral("リンクが循環しています");
        else if (error == ENOENT && ::lstat(name.constData(), &link) == 0 && S_ISLNK(link.st_mode))
            head.damage = QStringLiteral("リンク先がありません");
        else
            head.damage = QStringLiteral("読み込めません（%1）").arg(qt_error_string(error));
        return head;
    }
    if (!S_ISREG(status.st_mode)) {
        head.damage = notRegularReason(status.st_mode);
        return head;
    }
    // Opened without blocking, as route setting opens it, so that a FIFO
    // put where the file was a moment ago cannot hold the list.
    const UniqueFd fd(::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (!fd.valid()) {
        head.damage = QStringLiteral("読み込めません（%1）").arg(qt_error_string(errno));
        return head;
    }
    if (::fstat(fd.get(), &status) != 0 || !S_ISREG(status.st_mode)) {
        head.damage = notRegularReason(status.st_mode);
        return head;
    }
    int readError = 0;
    head = readHead(status.st_size, [&](qint64 offset, qsizetype length, QByteArray &out) {
        out.resize(length);
        qsizetype done = 0;
        while (done < length) {
            const ssize_t got
                = ::pread(fd.get(), out.data() + done, size_t(length - done), off_t(offset + done));
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0) {
                readError = got < 0 ? errno : 0;
                return false;
            }
            done += got;
        }
        return true;
    });
    // A read that failed is no short file: say what the system said.
    if (readError != 0)
        head.damage = QStringLiteral("読み込めません（%1）").arg(qt_error_string(readError));
    return head;
}

QString entryProblem(const QString &fileName, const QString &route, const QString &chosen)
{
    if (QString problem = RouteFiles::numberProblem(route); !problem.isEmpty())
        return problem;
    if (!chosen.isEmpty() && chosen != fileName)
        return QStringLiteral("系統 %1 には「%2」が使われます").arg(route, chosen);
    return {};
}

State Entry::state() const
{
    // Same precedence as problem(): a damaged file with an unusable name counts as Damaged, so
    // state and text agree.
    if (!head.damage.isEmpty())
        return State::Damaged;
    if (!entryProblem.isEmpty())
        return State::NotEnterable;
    return State::Ready;
}

QString Entry::problem() const
{
    if (!head.damage.isEmpty())
        return QStringLiteral("壊れています：") + head.damage;
    return entryProblem;
}

bool lessThan(const Entry &a, const Entry &b)
{
    const int byKey = compareKeys(sortKeyOf(a.route), sortKeyOf(b.route));
    if (byKey != 0)
        return byKey < 0;
    // 12 before 012; names that are no numbers by their text.
    if (a.route.size() != b.route.size())
        return a.route.size() < b.route.size();
    if (a.route != b.route)
        return a.route < b.route;
    // File names within a folder differ, so this last step gives "12.HY3" and "12.hy3" a fixed
    // order whatever order the folder was read in.
    return a.fileName < b.fileName;
}

Plan plan(const QString &fareFolder, const QStringList &fareFiles, const QStringList &tapeFiles,
    const QStringList &otherFareFiles)
{
    Plan result;
    const QString folder = RouteFiles::withSeparator(fareFolder);
    // Found as route setting and the announcements find them on the disk.
    const FolderSearch::Names fares(fareFiles);
    const FolderSearch::Names tapes(tapeFiles);

    // What the panel cannot open is listed too, with the reason its head gives.
    for (const QString &fileName : fareFiles + otherFareFiles) {
        const std::optional<QString> route = RouteFiles::routeOfFileName(fileName);
        if (!route)
            continue;
        Entry entry;
        entry.fileName = fileName;
        entry.path = folder + fileName;
        entry.route = *route;
        entry.entryProblem
            = entryProblem(fileName, *route, fares.find(RouteFiles::fareFileName(*route)));
        entry.hasAnnouncements = !tapes.find(TapeFile::fileName(*route)).isEmpty();
        result.entries.append(std::move(entry));
    }
    std::sort(result.entries.begin(), result.entries.end(), lessThan);
    if (result.entries.size() > MaxEntries) {
        result.omitted = result.entries.size() - MaxEntries;
        result.entries.resize(MaxEntries);
    }
    return result;
}

FolderNames folderNames(const QString &folder)
{
    FolderNames names;
    // With QDir::System: FIFOs, sockets, devices and links that lead nowhere
    // are seen too, so that a fare data file of that kind is listed with why
    // it cannot be used instead of being missing without a word.
    QDirIterator it(RouteFiles::folderOf(folder),
        QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot);
    while (it.hasNext()) {
        it.next();
        const QFileInfo info = it.fileInfo();
        if (info.isFile())
            names.regular.append(info.fileName());
        else if (RouteFiles::routeOfFileName(info.fileName()))
            names.otherFare.append(info.fileName());
    }
    return names;
}

QStringList regularFiles(const QString &folder)
{
    return folderNames(folder).regular;
}

qsizetype scan(const Folders &folders, const std::function<bool()> &cancelled,
    const std::function<void(QList<Entry> &&)> &deliver, qsizetype batchSize)
{
    const FolderNames fare = folderNames(folders.fare);
    const QStringList &fareFiles = fare.regular;
    if (cancelled())
        return 0;
    const QStringList tapeFiles = regularFiles(folders.tape);
    Plan planned = plan(folders.fare, fareFiles, tapeFiles, fare.otherFare);
    const QSet<QString> present(fareFiles.begin(), fareFiles.end());

    QList<Entry> batch;
    batch.reserve(batchSize);
    for (Entry &entry : planned.entries) {
        if (cancelled())
            return planned.omitted;
        entry.head = readHeadOfFile(entry.path);
        if (present.contains(QFileInfo(RouteName::pathFor(entry.path)).fileName()))
            entry.name = RouteName::read(entry.path);
        batch.append(std::move(entry));
        if (batch.size() >= batchSize) {
            deliver(std::move(batch));
            batch = {};
            batch.reserve(batchSize);
        }
    }
    if (!batch.isEmpty())
        deliver(std::move(batch));
    return planned.omitted;
}

} // namespace RouteListing
