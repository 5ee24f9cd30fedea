#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringView>

// The short piece of a value that a message quotes: a one-line error must
// stay one readable line however long the value in the file is.
namespace TextExcerpt {

// Characters (code points, not bytes or UTF-16 units) a message quotes.
constexpr qsizetype MaxCharacters = 60;

// The text as it stands when it has at most max characters, else its first
// max characters and "…". A surrogate pair is never split, and line breaks
// and tabs become blanks so that the excerpt stays on one line. A character
// that cannot be seen or that would upset the line (a NUL, an escape, a
// byte-order mark, a direction override) is written as its code, \x00,
// \uFEFF or \U000E0001, and counts as one character.
QString cut(QStringView text, qsizetype max = MaxCharacters);

// The same for UTF-8 bytes; only the bytes the excerpt needs are decoded.
QString cut(QByteArrayView utf8, qsizetype max = MaxCharacters);

// cut() in double quotes: "value".
QString quoted(QStringView text, qsizetype max = MaxCharacters);
QString quoted(QByteArrayView utf8, qsizetype max = MaxCharacters);

} // namespace TextExcerpt
