/*
 * Turns a path into a decoded picture or a numeric error code, then turns such a code into message
 * text. Loading runs in a fixed order: open, check the file's type and size, read it whole into
 * memory, decode from that memory. The first step that fails ends the load with a null image and
 * its code. System errors pass through one of two errno tables, depending on whether opening or a
 * later step failed.
 */
#include "board/PanelPicture.h"

#include "platform/UniqueFd.h"

#include <QBuffer>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool isPanelFormat(const QByteArray &format)
{
    return format == "bmp" || format == "gif" || format == "jpeg" || format == "jpg"
        || format == "png";
}

} // namespace

int PanelPicture::codeForOpenError(int error, bool folderExists)
{
    switch (error) {
    case ENOENT: return folderExists ? FileNotFound : PathNotFound;
    case ENOTDIR: return PathNotFound;
    case EIO: return DeviceIoError;
    case ENXIO:
    case ENODEV:
#ifdef ENOMEDIUM
    case ENOMEDIUM:
#endif
        return DeviceUnavailable;
    case ENOMEM: return OutOfMemory;
    default: return PathFileAccessError; // permission, a folder, a loop, a long name
    }
}

// Also serves a failed fstat. An unlisted errno becomes DeviceIoError here, whereas the table for
// opening falls back to PathFileAccessError.
int PanelPicture::codeForReadError(int error)
{
    switch (error) {
    case ENXIO:
    case ENODEV:
#ifdef ENOMEDIUM
    case ENOMEDIUM:
#endif
        return DeviceUnavailable;
    case EISDIR: return PathFileAccessError;
    case ENOMEM: return OutOfMemory;
    default: return DeviceIoError;
    }
}

PanelPicture::Loaded PanelPicture::load(const QString &path)
{
    if (path.isEmpty())
        return {{}, FileNotFound};

    const QByteArray name = QFile::encodeName(path);
    // Non-blocking, so that a pipe given as the panel cannot hang the board.
    UniqueFd fd(::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (!fd.valid()) {
        // errno is copied first because the folder lookup on the next line makes system calls of
        // its own that may overwrite it.
        const int error = errno;
        return {{}, codeForOpenError(error, QFileInfo(path).absoluteDir().exists())};
    }

    struct stat info
    { };
    if (::fstat(fd.get(), &info) != 0)
        return {{}, codeForReadError(errno)};
    if (S_ISDIR(info.st_mode))
        return {{}, PathFileAccessError};
    // Pipes, sockets and device nodes can be opened but stop here, so the read loop runs on
    // regular files only.
    if (!S_ISREG(info.st_mode))
        return {{}, DeviceUnavailable};
    if (info.st_size > maxFileBytes)
        return {{}, OutOfMemory};

    QByteArray bytes;
    bytes.reserve(qsizetype(info.st_size));
    char chunk[65536];
    for (;;) {
        const ssize_t got = ::read(fd.get(), chunk, sizeof chunk);
        if (got == 0)
            break;
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return {{}, codeForReadError(errno)};
        }
        // The file may have grown since it was measured.
        if (bytes.size() + got > maxFileBytes)
            return {{}, OutOfMemory};
        bytes.append(chunk, qsizetype(got));
    }

    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // The reader has only a buffer, no file name, so it detects the format from the content: a PNG
    // named x.bmp loads, while plain text named x.png gives InvalidPicture.
    if (!isPanelFormat(reader.format()))
        return {{}, InvalidPicture};
    QImage image = reader.read();
    if (image.isNull())
        return {{}, InvalidPicture};
    return {image, NoError};
}

// The number is shown even for a code without an explanation: 5 gives just the heading and "5".
QString PanelPicture::errorMessage(int code)
{
    QString text = QStringLiteral("エラーです。\n\nエラーコード：") + QString::number(code);
    switch (code) {
    case 7:
    case 28:
    case 51:
        text += QStringLiteral("　内部的なエラーです。開発元へ報告してください。エラー場所：frmCtl."
                               "Option4_Click()");
        break;
    case 53:
    case 75:
    case 76:
        text += QStringLiteral("　画像ファイルが見つからないか、指定している場所が不正です。");
        break;
    case 57:
    case 68: text += QStringLiteral("　デバイスエラーもしくは準備が出来ていません。"); break;
    case 481:
        text += QStringLiteral("　指定した画像の内容が不正です。この部分では扱えません。");
        break;
    default: break;
    }
    return text;
}
