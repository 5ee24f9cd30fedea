#pragma once

#include <QString>

// The program's own run-time errors: each has a number and a Japanese
// description, and every message that reports one as "エラー Code:" takes
// both from here.
namespace RunTimeError {

enum Code {
    None = 0,
    OutOfMemory = 7,
    SubscriptOutOfRange = 9,
    BadFileName = 52,
    FileNotFound = 53,
    DeviceIoError = 57,
    DiskFull = 61,
    InputPastEndOfFile = 62,
    DeviceUnavailable = 68,
    PermissionDenied = 70,
    PathFileAccessError = 75,
    PathNotFound = 76,
    NoSuchControlArrayElement = 340,
    InvalidPropertyValue = 380,
    InvalidPicture = 481,
};

// The description of a code; an unknown code is described as such.
QString description(int code);

// "エラー Code:" n CR LF "内容:" description, and CR LF "モジュール:" module
// when a module is named.
QString message(int code, const QString &module = {});

// The code for a failed file operation, from the device's error and the
// errno it left.
int codeForFileError(int error, bool opening);

} // namespace RunTimeError
