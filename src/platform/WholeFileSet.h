#pragma once

#include "platform/WholeFile.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <vector>

// Writes several files as one: all of them or none. Every new file is
// written beside its target and flushed to the disk, and each old file is
// kept under a second name (a hard link, else a copy), before the first
// one takes its place; should a later one fail, the old files go back, so
// that the folder holds either every new file or every old one. An output
// that exists and is not a regular file (a pipe, a device, /dev/stdout)
// cannot be taken back: it is written straight into once every new file
// is ready, before any old file is replaced.
class WholeFileSet
{
public:
    // The steps of a commit; a test makes one of them fail as a disk does.
    enum class Step { Write, Sync, Keep, Replace };
    // Gives the errno that step of the file (by its order of adding) fails
    // with, or 0 to let it run.
    using Fault = std::function<int(Step step, qsizetype file)>;

    struct Result
    {
        bool ok = true;
        QString path; // the file that failed
        WholeFile::Result failure;
        // When an old file could not be put back: which, and the name its
        // old bytes are kept under. Empty when every old file is as it was.
        QString notRestored;
        QString keptAt;
    };

    // The file at path gets these bytes.
    void add(const QString &path, QByteArray bytes,
        WholeFile::PipeReader pipeReader = WholeFile::PipeReader::Wait);
    // The regular file at path goes, when there is one.
    void remove(const QString &path);

    Result commit(const Fault &fault = {});

private:
    struct Entry
    {
        QString path;
        QByteArray bytes;
        bool remove = false;
        WholeFile::PipeReader pipeReader = WholeFile::PipeReader::Wait;
    };
    std::vector<Entry> m_entries;
};
