#pragma once

#include "gtfs/GtfsFeed.h"

#include <QString>

#include <functional>
#include <memory>

struct zip;

// A GTFS feed on disk: a folder of .txt tables or a .zip of them, read
// with libzip and never unpacked. Every table read is capped in size, so
// that a small archive cannot make the tool take all memory.
class GtfsArchive
{
public:
    // A stop_times.txt of a large operator is a few hundred MiB.
    static constexpr qint64 DefaultMaxTableBytes = qint64(1) << 30;

    GtfsArchive();
    ~GtfsArchive();
    GtfsArchive(const GtfsArchive &) = delete;
    GtfsArchive &operator=(const GtfsArchive &) = delete;

    // Opens the folder or the archive at path; false with a message when
    // it is neither or cannot be read.
    bool open(const QString &path, QString &error);

    // The bytes of a table such as "stops.txt". In an archive that keeps
    // its tables in one folder, they are read from that folder.
    GtfsTableBytes table(const QString &name) const;

    void setMaxTableBytes(qint64 bytes) { m_maxTableBytes = bytes; }

private:
    struct ZipCloser
    {
        void operator()(zip *archive) const;
    };

    GtfsTableBytes folderTable(const QString &name) const;
    GtfsTableBytes zipTable(const QString &name) const;
    // Appends what read gives, piece by piece, until it gives nothing; on a
    // negative count or beyond the cap the bytes go and the error stays.
    void readInPieces(GtfsTableBytes &result, const std::function<qint64(char *, qint64)> &read,
        const std::function<QString()> &readError) const;
    QString tooBig() const;

    QString m_folder; // set for a folder
    std::unique_ptr<zip, ZipCloser> m_zip; // set for an archive
    QByteArray m_prefix; // the folder inside the archive that holds the tables
    qint64 m_maxTableBytes = DefaultMaxTableBytes;
};
