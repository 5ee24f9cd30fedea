#pragma once

#include "gtfs/GtfsFeed.h"

#include <QString>

#include <functional>
#include <memory>

class GtfsZipReader;

// A GTFS feed on disk: a folder of .txt tables or a .zip of them, read
// through the kirevo-zip module and never unpacked. A table is read as a stream, piece by
// piece, and the bytes read from it are capped, so that a small archive
// cannot keep the tool reading for long; memory is the reader's to bound.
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

    // Opens a table such as "stops.txt" for reading. In an archive that
    // keeps its tables in one folder, they are read from that folder. The
    // stream reads from this archive, which must outlive it.
    GtfsTableStream table(const QString &name) const;

    // The bytes a table holds, read from the folder or the archive's
    // directory without opening it; -1 when it is not there or not known.
    qint64 tableSize(const QString &name) const;

    void setMaxTableBytes(qint64 bytes) { m_maxTableBytes = bytes; }

    // The module that reads .zip feeds, loaded when the first one is opened.
    static const char *zipModuleFileName();

private:
    GtfsTableStream folderTable(const QString &name) const;
    GtfsTableStream zipTable(const QString &name) const;
    // Makes the stream read through read, failing with readError's text
    // on a negative count and with tooBig() beyond the cap.
    void readCapped(GtfsTableStream &stream, std::function<qint64(char *, qint64)> read,
        std::function<QString()> readError) const;
    QString tooBig() const;

    QString m_folder; // set for a folder
    std::unique_ptr<GtfsZipReader> m_zip; // set for an archive
    qint64 m_maxTableBytes = DefaultMaxTableBytes;
};
