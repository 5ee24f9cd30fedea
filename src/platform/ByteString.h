#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

// Byte-wise string helpers over the Shift-JIS (code page 932) form of a
// text. They count and cut plain bytes with no regard to character
// boundaries, which is what the stop-name column's two-byte cut relies on.
namespace ByteString {

// The CP932 bytes of text; a character CP932 cannot hold becomes "?", as the
// ANSI conversion of the platform does, so every character keeps a place.
QByteArray toAnsi(QStringView text);

// Length of the CP932 form of text in bytes.
qint32 LenB_ASCII(QStringView text);

// count bytes of the CP932 form of text from the 1-based byte position
// first. The range is clipped to the bytes there are: a position before the
// first byte or past the last, or a count below one, cut nothing there.
QByteArray MidB_ASCII(QStringView text, qint32 first, qint32 count);
QByteArray MidB_ASCII(QByteArrayView bytes, qint32 first, qint32 count);

} // namespace ByteString
