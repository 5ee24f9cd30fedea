#pragma once

#include <QString>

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
    enum class Mode { Replace, Straight };
    explicit StreamedFile(QString finalPath, Mode mode = Mode::Replace);
    ~StreamedFile();
    StreamedFile(const StreamedFile &) = delete;
    StreamedFile &operator=(const StreamedFile &) = delete;

    // Makes the temporary file; false with the system's reason.
    bool open(QString *reason);
    // Where the writer writes.
    QString writePath() const { return m_writePath; }
    QString finalPath() const { return m_finalPath; }
    // Flushes the written file to the disk and gives it its final name;
    // false with the reason, and then nothing is left behind.
    bool commit(QString *reason);
    // Drops what was written.
    void discard();

private:
    QString m_finalPath;
    QString m_writePath;
    bool m_direct;
    bool m_done = false;
};
