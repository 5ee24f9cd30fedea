#pragma once

#include <QString>

#include <functional>

#include <sys/stat.h>

// A large file that another writer streams out by path (a muxer), made
// whole or not at all: the writer fills a temporary file in the same
// folder, which takes the final name only once it is all on the disk. An
// output that exists and is not a regular file (a pipe, a device) is
// written straight into and never replaced.
class StreamedFile
{
public:
    // Straight: the writer writes into the output itself, as it must into
    // standard output, whatever that is (a file replaced behind the shell's
    // back would lose the output).
    // Fresh: a file already at the final name is never replaced; the
    // file takes the first free name that `alternative` gives instead.
    enum class Mode { Replace, Straight, Fresh };
    explicit StreamedFile(QString finalPath, Mode mode = Mode::Replace);
    ~StreamedFile();
    StreamedFile(const StreamedFile &) = delete;
    StreamedFile &operator=(const StreamedFile &) = delete;

    // For a Fresh file: the name to try on the n-th attempt (n from 2) when
    // the final name is taken.
    void setAlternative(std::function<QString(const QString &path, int n)> alternative)
    {
        m_alternative = std::move(alternative);
    }

    // Makes the temporary file; false with the system's reason. While the
    // file is being written it is locked, so that a later start can tell
    // an abandoned one from one still in use.
    bool open(QString *reason);
    // Where the writer writes.
    QString writePath() const { return m_writePath; }
    // Where the file goes, or went: for a Fresh file, the name it took.
    QString finalPath() const { return m_finalPath; }
    // Flushes the written file to the disk and gives it its final name;
    // false with the reason, and then nothing is left behind.
    bool commit(QString *reason);
    // Drops what was written.
    void discard();

    // Whether `fileName` is the name of the temporary file written for an
    // output named `outputName` (".OUT.XXXXXX").
    static bool isTemporaryName(const QString &fileName, const QString &outputName);
    // Opens `path` when it is provably abandoned: a regular file, not a
    // link, of this user's, that no process holds locked. The descriptor
    // returned (for the caller to close) then holds the lock itself, so
    // that no writer can take the file meanwhile; -1 otherwise. `status`
    // gets the file's.
    static int claimAbandoned(const QString &path, struct stat *status = nullptr);
    // Removes the temporary files a writer of `finalPath` left when it was
    // killed, and nothing else; returns how many.
    static int removeAbandoned(const QString &finalPath);

    // How files are flushed to the disk (fsync by default): a test sees
    // each call, and can make it fail. Returns 0, or -1 with errno set.
    using SyncHandler = std::function<int(int fd)>;
    static void setSyncHandler(SyncHandler handler);

private:
    bool giveName(QString *reason);

    QString m_finalPath;
    QString m_writePath;
    std::function<QString(const QString &, int)> m_alternative;
    int m_lock = -1;
    bool m_direct;
    bool m_fresh;
    bool m_done = false;
};
