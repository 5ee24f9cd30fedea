#pragma once

#include <QByteArrayView>
#include <QString>

#include <functional>
#include <memory>

class QSaveFile;

// Writes a file whole or not at all: every byte is written unbuffered and
// checked, then flushed to the disk, before the new file takes the old
// one's place, so that a full disk leaves the old file as it was and no
// temporary file behind. An output that exists and is not a regular file
// (a pipe, a terminal, a device, /dev/stdout) is written straight into and
// never replaced.
class WholeFile
{
public:
    struct Result
    {
        bool ok = true;
        int error = 0; // the errno the failure left, 0 when it left none
        bool opening = false; // the file could not even be opened
        QString reason; // the system's words for the failure

        static Result failure(int error, bool opening, const QString &reason);
    };

    // A named pipe that no one reads yet: a tool waits for its reader, as a
    // shell's redirection does; the program, which writes as it ends, must
    // not wait for ever and gives up at once.
    enum class PipeReader { Wait, DoNotWait };

    // How the new file is made; a test gives a file that fails as a disk does.
    using SaveFileFactory = std::function<std::unique_ptr<QSaveFile>(const QString &path)>;

    static Result write(const QString &path, QByteArrayView bytes,
        PipeReader pipeReader = PipeReader::Wait, const SaveFileFactory &openSaveFile = {});
};
