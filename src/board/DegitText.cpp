/*
 * Turns a value of varying type into the characters of a digit box, through functions that keep no
 * state. displayText() runs the chain: applyZeroMode() may replace the value, textOf() writes it,
 * numericValue() decides whether zero filling applies, and the shift and the cut to the box's
 * width come last. The limit functions are separate and displayText() does not call them, so it
 * copes with negative fills and widths itself.
 */
#include "board/DegitText.h"

#include <QLocale>

#include <cmath>

namespace DegitText {

namespace {

constexpr qint16 DefaultKeta = 4;
constexpr qint16 MaxKeta = 15;

bool isNumberType(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Float:
    case QMetaType::Double: return true;
    default: return false;
    }
}

bool isTextType(const QVariant &value)
{
    const int id = value.typeId();
    return id == QMetaType::QString || id == QMetaType::QByteArray || id == QMetaType::QChar;
}

bool isEmptyText(const QVariant &value)
{
    // A value that was never set counts as the empty text.
    if (!value.isValid())
        return true;
    // Blanks are not trimmed here, so a single space is neither empty nor zero, and every zero
    // rule leaves it as it is.
    return isTextType(value) && value.toString().isEmpty();
}

bool isDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// A decimal number: optional sign, digits with an optional point, an
// optional exponent. Hex, "inf", "nan" and thousands separators are not.
bool readsAsDecimal(QStringView s)
{
    qsizetype i = 0;
    const qsizetype n = s.size();
    if (i < n && (s[i] == QLatin1Char('+') || s[i] == QLatin1Char('-')))
        ++i;
    qsizetype digits = 0;
    while (i < n && isDigit(s[i])) {
        ++i;
        ++digits;
    }
    if (i < n && s[i] == QLatin1Char('.')) {
        ++i;
        while (i < n && isDigit(s[i])) {
            ++i;
            ++digits;
        }
    }
    // Digits on both sides of the point are counted together, so "5." and ".5" pass while "." and
    // a lone sign fail.
    if (digits == 0)
        return false;
    if (i < n && (s[i] == QLatin1Char('e') || s[i] == QLatin1Char('E'))) {
        ++i;
        if (i < n && (s[i] == QLatin1Char('+') || s[i] == QLatin1Char('-')))
            ++i;
        qsizetype expDigits = 0;
        while (i < n && isDigit(s[i])) {
            ++i;
            ++expDigits;
        }
        if (expDigits == 0)
            return false;
    }
    // Leftover characters make the text no number, as in "12a" or "0x10".
    return i == n;
}

QString numberText(double d)
{
    if (!std::isfinite(d))
        return QString::number(d);
    if (d == 0)
        return QStringLiteral("0"); // no "-0"
    // The 'f' format avoids an exponent: 1e20 comes out as a 1 and twenty zeros, and 0.1 stays
    // "0.1".
    return QLocale::c().toString(d, 'f', QLocale::FloatingPointShortest);
}

} // namespace

qint16 limitKeta(qint16 keta)
{
    // A count out of range falls back to the default instead of the nearest limit: both 0 and 16
    // give 4.
    return (keta < 1 || keta > MaxKeta) ? DefaultKeta : keta;
}

qint16 limitDegitSize(qint16 size)
{
    return (size == 1 || size == 2 || size == 3) ? size : qint16(0);
}

qint16 limitFillZero(qint16 fillZero, qint16 keta)
{
    // Only the upper end is limited: a fill of 5 in a box of 3 becomes 3.
    return fillZero > keta ? keta : fillZero;
}

qint16 limitZeroMode(qint16 zeroMode)
{
    // 4 and above become rule 0, but a negative rule passes through, and applyZeroMode() then
    // leaves the value alone.
    return zeroMode >= 4 ? qint16(0) : zeroMode;
}

qint16 limitShift(qint16 shift, qint16 keta)
{
    int s = shift;
    if (s > keta - 1)
        s = keta - 1;
    // The lower limit is tested last so that it wins when keta is 0, where keta - 1 has just made
    // the shift -1.
    if (s < 0)
        s = 0;
    return qint16(s);
}

std::optional<double> numericValue(const QVariant &value)
{
    if (isNumberType(value)) {
        if (value.typeId() == QMetaType::LongLong)
            return double(value.toLongLong());
        if (value.typeId() == QMetaType::ULongLong)
            return double(value.toULongLong());
        return value.toDouble();
    }
    if (!isTextType(value))
        return std::nullopt;
    const QString text = value.toString().trimmed();
    // The shape is checked first because QLocale's own parser also takes "inf" and "nan".
    if (!readsAsDecimal(text))
        return std::nullopt;
    bool ok = false;
    const double d = QLocale::c().toDouble(text, &ok);
    // "1e999" has the right shape but overflows a double, so it ends up as no number.
    if (!ok || !std::isfinite(d))
        return std::nullopt;
    return d;
}

bool equalsNumber(const QVariant &value, double n)
{
    const std::optional<double> d = numericValue(value);
    return d && *d == n;
}

QString textOf(const QVariant &value)
{
    if (!value.isValid())
        return {};
    if (isNumberType(value)) {
        switch (value.typeId()) {
        case QMetaType::Float:
        case QMetaType::Double: return numberText(value.toDouble());
        case QMetaType::ULongLong:
        case QMetaType::ULong:
        case QMetaType::UInt: return QString::number(value.toULongLong());
        default: return QString::number(value.toLongLong());
        }
    }
    return value.toString();
}

QVariant applyZeroMode(const QVariant &value, qint16 zeroMode)
{
    // The replacement zero is a number, so zero filling still applies to it; the empty string
    // returned by the other branches is none, and filling leaves it blank.
    QVariant zero = QVariant::fromValue<qint16>(0);
    switch (zeroMode) {
    case 0:
        if (equalsNumber(value, 0) || isEmptyText(value))
            return QString();
        break;
    case 1:
        if (equalsNumber(value, 0) || isEmptyText(value))
            return zero;
        break;
    case 2:
        // Under this rule an empty value is not replaced by a zero, unlike under rule 3; it falls
        // through and shows nothing.
        if (equalsNumber(value, -1))
            return zero;
        if (equalsNumber(value, 0))
            return QString();
        break;
    case 3:
        if (equalsNumber(value, -1) || equalsNumber(value, 0) || isEmptyText(value))
            return zero;
        break;
    default: break;
    }
    return value;
}

QString displayText(
    const QVariant &value, qint16 zeroMode, qint16 fillZero, qint16 shift, qint16 keta)
{
    // With keta 4, fill 3 and shift 1, the value 7 becomes "7", then "007", then "007 " with a
    // trailing blank, which fits the box whole. In a box of 3 the same text would lose its first
    // zero.
    const QVariant v = applyZeroMode(value, zeroMode);
    QString text = textOf(v);

    // A negative fill passes the setter; it fills nothing, like 0.
    if (fillZero > 0) {
        if (const std::optional<double> d = numericValue(v)) {
            // Filling also rounds, halves away from zero: 2.5 with fill 3 gives "003", while
            // without filling the text keeps its fraction.
            const double rounded = std::round(*d);
            QString digits = numberText(std::fabs(rounded));
            if (digits.size() < fillZero)
                digits.prepend(QString(fillZero - digits.size(), QLatin1Char('0')));
            // The sign comes on top of the filled width, so -5 with fill 3 gives "-005". A value
            // such as -0.4 rounds to zero and gets no sign.
            text = (rounded < 0 ? QStringLiteral("-") : QString()) + digits;
        }
    }

    if (shift >= 1)
        text.append(QString(shift, QLatin1Char(' ')));

    // QString::right() returns the whole string for a negative count, so a width below 1 has to be
    // caught first.
    if (keta <= 0)
        return {};
    return text.right(keta);
}

qint32 charExtraFor(qint32 platformId, qint32 majorVersion)
{
    // Derived from the weight so that the two cannot disagree: platform 2 with version 4 gets the
    // extra pixel, with version 10 none.
    return degitBoldFor(platformId, majorVersion) ? 0 : 1;
}

bool degitBoldFor(qint32 platformId, qint32 majorVersion)
{
    // Windows reports platform ids 0 (Win32s), 1 (9x) and 2 (NT); a major
    // version of 4 means 95/98/Me or NT 4 only there, never on another kind
    // of system whose own numbering happens to reach 4.
    constexpr qint32 Windows9x = 1;
    const bool windows = platformId >= 0 && platformId <= 2;
    const bool oldWindows = platformId == Windows9x || (windows && majorVersion == 4);
    return !oldWindows;
}

} // namespace DegitText
