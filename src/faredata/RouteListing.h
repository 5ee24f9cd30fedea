#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

// What the route list knows of the fare data files of a folder: for each
// file its route number, its stops as far as the list shows them, its name
// and whether an announcement file goes with it. Only the bytes that this
// needs are read: the count, the name lengths, the first and the last name.
namespace RouteListing {

// What the list shows of one file's contents.
struct FareHead
{
    qint16 count = 0;
    QString firstStop;
    QString lastStop;
    // Why the panel would refuse the file; empty when it is whole.
    QString damage;
    bool operator==(const FareHead &) const = default;
};

// Reads exactly `length` bytes at `offset`; false when they cannot all be read.
using ReadAt = std::function<bool(qint64 offset, qsizetype length, QByteArray &out)>;

// The head of a file of `size` bytes, read through `readAt`.
FareHead readHead(qint64 size, const ReadAt &readAt);
FareHead readHead(QByteArrayView bytes);
// The head of the file at `path`; a file that is not a regular one, or
// cannot be read, is damaged with the reason. A FIFO or a device is never
// opened, and nothing here can block.
FareHead readHeadOfFile(const QString &path);

// Why the panel cannot open the file of this name for its route number
// (RouteFiles::numberProblem, or another file is chosen); empty when it can. `chosen` is the file the panel opens for that number
// when it is another one than `fileName`.
QString entryProblem(const QString &fileName, const QString &route, const QString &chosen = {});

enum class State { Ready, Damaged, NotEnterable };

struct Entry
{
    QString fileName;
    QString path;
    QString route; // the digits of the name, as the panel enters them
    FareHead head;
    QString name; // the route's own name, from its name file
    bool hasAnnouncements = false;
    QString entryProblem;

    State state() const;
    // Damage first: it is what the user must fix.
    QString problem() const;
    bool operator==(const Entry &) const = default;
};

// The order of the list: by route number, then by file name.
bool lessThan(const Entry &a, const Entry &b);

struct Folders
{
    QString fare; // empty: the working folder
    QString tape;
    bool operator==(const Folders &) const = default;
};

// A folder's files as names only, read before any file is opened.
struct Plan
{
    QList<Entry> entries; // in list order, heads not read yet
    qsizetype omitted = 0; // fare data files beyond MaxEntries
};

// More files than this are not listed: no route list needs them, and the
// list's memory stays bounded whatever the folder holds.
inline constexpr qsizetype MaxEntries = 10000;

// Sorts the fare data files among `fareFiles` (names of regular files) and
// `otherFareFiles` (fare data names that are no regular file: folders,
// FIFOs, devices, links that lead nowhere), marks which of them the panel
// opens, and finds their announcement files among `tapeFiles`. Only a
// regular file is ever the one the panel opens.
Plan plan(const QString &fareFolder, const QStringList &fareFiles, const QStringList &tapeFiles,
    const QStringList &otherFareFiles = {});

// The names in a folder (empty: the working folder): its regular files
// (links to them included), and the fare data names among the rest.
struct FolderNames
{
    QStringList regular;
    QStringList otherFare;
};
FolderNames folderNames(const QString &folder);

// The names of the regular files in a folder (empty: the working folder).
QStringList regularFiles(const QString &folder);

// Lists the folders: plans, then reads each file's head and name, handing
// the entries over in batches of at most `batchSize`, in list order, until
// `cancelled` says stop. Returns the number of files left out of the list.
qsizetype scan(const Folders &folders, const std::function<bool()> &cancelled,
    const std::function<void(QList<Entry> &&)> &deliver, qsizetype batchSize = 64);

} // namespace RouteListing
