#pragma once

#include <QImage>
#include <QString>

// Loads a user's panel picture and tells why it could not be loaded, in
// the error codes that the board's error message explains.
class PanelPicture
{
public:
    enum ErrorCode {
        NoError = 0,
        OutOfMemory = 7,
        FileNotFound = 53,
        DeviceIoError = 57,
        DeviceUnavailable = 68,
        PathFileAccessError = 75,
        PathNotFound = 76,
        InvalidPicture = 481,
    };

    struct Loaded
    {
        QImage image;
        int errorCode = NoError;
    };

    // A panel larger than this is refused before it is read into memory.
    static constexpr qint64 maxFileBytes = qint64(256) * 1024 * 1024;

    // Reads path whole and decodes it as BMP, GIF, JPEG or PNG, whatever
    // its name says. On failure the image is null and errorCode is set.
    static Loaded load(const QString &path);

    // The code for an errno of opening the file; folderExists tells a
    // missing file from a missing folder.
    static int codeForOpenError(int error, bool folderExists);
    // The code for an errno of reading an opened file.
    static int codeForReadError(int error);

    // The text of the message box that reports a failed panel switch.
    static QString errorMessage(int code);
};
