#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdio>

// What every command-line tool reads and prints and how it ends: input read
// with one message on failure, UTF-8 text flushed at once, an error as one
// line that starts with the tool's name, the usage on a wrong command line,
// and output written whole or not at all.
class ToolOutput
{
public:
    static constexpr int ExitFailure = 1;
    static constexpr int ExitUsage = 2;

    // cannotRead and cannotWrite are the tool's own words for a failed read
    // or write, which its users and their scripts already know.
    constexpr ToolOutput(
        const char *name, const char *usage, const char *cannotRead, const char *cannotWrite)
        : m_name(name)
        , m_usage(usage)
        , m_cannotRead(cannotRead)
        , m_cannotWrite(cannotWrite)
    { }

    static void printText(std::FILE *stream, const QString &text);
    static void printLine(std::FILE *stream, const QString &text);

    // Only the tool's name and "--help" or "-h".
    static bool asksForHelp(const QStringList &args);

    // "name: text" on stderr.
    void error(const QString &text) const;
    // "name: place: message" on stderr; returns ExitFailure.
    int fail(const QString &place, const QString &message) const;
    // The usage on stderr, after "name: reason" when there is a reason;
    // returns ExitUsage.
    int usage(const QString &reason = {}) const;
    // The usage on stdout, as asked for; returns 0.
    int help() const;

    // The file's bytes, only the first limit of them when limit is not
    // negative; returns 0 or ExitFailure after the message. Anything but a
    // regular file is refused at once: a pipe or a device could keep the
    // tool waiting or reading for ever.
    int readFile(const QString &path, QByteArray &bytes, qint64 limit = -1) const;
    // 0 when the path is a regular file, a folder or missing (what opens it
    // says why), else ExitFailure after the message.
    int refuseSpecialInput(const QString &path) const;
    // Writes the output: "-" is standard output; an existing pipe, device
    // or /dev/stdout is written straight into; a regular file is replaced
    // only once every byte is on the disk and stays as it was on any
    // failure. An output that is one of the inputs (the same file, by any
    // of its names) is refused. Returns 0 or ExitFailure.
    int writeWhole(
        const QString &path, const QByteArray &bytes, const QStringList &inputs = {}) const;
    // Whether the output path is standard output: "-", or a name of the
    // file or pipe standard output is.
    static bool isStandardOutput(const QString &path);
    // Standard output in one piece, so that a failure shows as an error;
    // returns 0 or ExitFailure.
    int writeStdout(const QByteArray &bytes) const;

private:
    const char *m_name;
    const char *m_usage;
    const char *m_cannotRead;
    const char *m_cannotWrite;
};
