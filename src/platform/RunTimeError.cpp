/*
 * Translates errno values into the program's error codes, and codes into Japanese text.
 * codeForFileError() yields a code that message() accepts, and message() takes its wording from
 * description(). Nothing is stored between calls.
 */
#include "platform/RunTimeError.h"

#include <cerrno>

namespace RunTimeError {

QString description(int code)
{
    switch (code) {
    case None: return QStringLiteral("エラーはありません。");
    case OutOfMemory: return QStringLiteral("メモリが不足しています。");
    case SubscriptOutOfRange: return QStringLiteral("インデックスが有効範囲にありません。");
    case BadFileName: return QStringLiteral("ファイル名または番号が不正です。");
    case FileNotFound: return QStringLiteral("ファイルが見つかりません。");
    case DeviceIoError: return QStringLiteral("デバイス I/O エラーです。");
    case DiskFull: return QStringLiteral("ディスクの空き容量が不足しています。");
    case InputPastEndOfFile: return QStringLiteral("ファイルにこれ以上データがありません。");
    case DeviceUnavailable: return QStringLiteral("デバイスが準備されていません。");
    case PermissionDenied: return QStringLiteral("書き込みできません。");
    case PathFileAccessError: return QStringLiteral("パス名が無効です。");
    case PathNotFound: return QStringLiteral("パスが見つかりません。");
    case NoSuchControlArrayElement: return QStringLiteral("コントロール配列の要素が存在しません。");
    case InvalidPropertyValue: return QStringLiteral("プロパティの値が不正です。");
    case InvalidPicture: return QStringLiteral("ピクチャが不正です。");
    default: return QStringLiteral("アプリケーション定義またはオブジェクト定義のエラーです。");
    }
}

QString message(int code, const QString &module)
{
    // message(53) gives "エラー Code:53", CR LF, "内容:ファイルが見つかりません。".
    QString text = QStringLiteral("エラー Code:%1\r\n内容:%2").arg(code).arg(description(code));
    // The module is appended rather than passed through arg(), so a percent sign in its name stays
    // as it is.
    if (!module.isEmpty())
        text += QStringLiteral("\r\nモジュール:") + module;
    return text;
}

int codeForFileError(int error, bool opening)
{
    switch (error) {
    // ENOENT means a missing file (53) only while opening; from a later step it counts as a device
    // error (57).
    case ENOENT: return opening ? FileNotFound : DeviceIoError;
    case ENOTDIR: return PathNotFound;
    case ENAMETOOLONG: return BadFileName;
    case EACCES:
    case EPERM:
    case EROFS: return PermissionDenied;
    case ENOSPC:
    case EDQUOT: return DiskFull;
    case ENOMEM: return OutOfMemory;
    case EIO: return DeviceIoError;
    case ENXIO:
    case ENODEV: return DeviceUnavailable;
    // Any errno not listed ends here, so 0 or EISDIR gives 75.
    default: return PathFileAccessError;
    }
}

} // namespace RunTimeError
