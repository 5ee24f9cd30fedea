#pragma once

#include <QString>
#include <QVariant>

#include <optional>

// The rules that turn a digit box's value into the characters it shows, and
// the limits its setters apply. Plain values in, plain values out, so that
// every rule is tested without a window.
namespace DegitText {

// The limits of the digit-box setters.
qint16 limitKeta(qint16 keta);
qint16 limitDegitSize(qint16 size);
qint16 limitFillZero(qint16 fillZero, qint16 keta);
qint16 limitZeroMode(qint16 zeroMode);
qint16 limitShift(qint16 shift, qint16 keta);

// The value as a number: a number, or a text that reads as a decimal number
// (surrounding blanks allowed). Anything else, the empty text and a blank
// among them, is no number; nothing here ever raises an error.
std::optional<double> numericValue(const QVariant &value);

// Whether the value equals the number n under the rule above.
bool equalsNumber(const QVariant &value, double n);

// The text of a value; a number is written in its plain decimal form.
QString textOf(const QVariant &value);

// The zero rule of ZeroMode applied to the value (0 to 3; any other rule
// leaves the value as it is).
QVariant applyZeroMode(const QVariant &value, qint16 zeroMode);

// The characters a box of `keta` positions shows for the value: zero rule,
// zero filling, shift, then the last `keta` characters.
QString displayText(
    const QVariant &value, qint16 zeroMode, qint16 fillZero, qint16 shift, qint16 keta);

// What the platform's version says about the digit font: on the 9x family
// (platform id 1) and on NT 4 text gets one pixel of extra spacing and a
// regular weight; everywhere else none and bold.
qint32 charExtraFor(qint32 platformId, qint32 majorVersion);
bool degitBoldFor(qint32 platformId, qint32 majorVersion);

} // namespace DegitText
