/*
 * Carries the column's properties between typed fields and a map keyed by property name. read
 * replaces a missing or unfit value with its default, so a partial map still gives a complete set,
 * and write stores every property in its own type. boardLayout is the short map that the board's
 * column is made from.
 */
#include "board/ChimeiProperties.h"

#include <limits>

namespace {

template <typename T> T readNumber(const QVariantMap &bag, const QString &key, T fallback)
{
    const auto it = bag.constFind(key);
    if (it == bag.constEnd())
        return fallback;
    bool ok = false;
    const qlonglong value = it->toLongLong(&ok);
    // Checked in 64 bits before narrowing: a Speed of 40000 would wrap to -25536 in a qint16, so
    // it gives the fallback instead.
    if (!ok || value < qlonglong(std::numeric_limits<T>::min())
        || value > qlonglong(std::numeric_limits<T>::max()))
        return fallback;
    return static_cast<T>(value);
}

bool readFlag(const QVariantMap &bag, const QString &key, bool fallback)
{
    const auto it = bag.constFind(key);
    if (it == bag.constEnd())
        return fallback;
    if (it->typeId() == QMetaType::Bool)
        return it->toBool();
    bool ok = false;
    const qlonglong value = it->toLongLong(&ok);
    // Flags are stored as −1 (true) and 0 (false); any other number is true.
    return ok ? value != 0 : fallback;
}

} // namespace

QStringList ChimeiProperties::keys()
{
    return {QStringLiteral("BackColor"), QStringLiteral("ForeColor"), QStringLiteral("Speed"),
        QStringLiteral("ScrollStartWait"), QStringLiteral("Mode"), QStringLiteral("Appearance"),
        QStringLiteral("FontMode"), QStringLiteral("FontBold")};
}

ChimeiProperties ChimeiProperties::read(const QVariantMap &bag)
{
    // A default-constructed set supplies the fallbacks, so a key left out reads the same as in a
    // new ChimeiProperties.
    const ChimeiProperties d;
    ChimeiProperties p;
    p.BackColor = readNumber<quint32>(bag, QStringLiteral("BackColor"), d.BackColor);
    p.ForeColor = readNumber<quint32>(bag, QStringLiteral("ForeColor"), d.ForeColor);
    p.Speed = readNumber<qint16>(bag, QStringLiteral("Speed"), d.Speed);
    p.ScrollStartWait
        = readNumber<qint32>(bag, QStringLiteral("ScrollStartWait"), d.ScrollStartWait);
    p.Mode = readNumber<qint16>(bag, QStringLiteral("Mode"), d.Mode);
    p.Appearance = readNumber<qint16>(bag, QStringLiteral("Appearance"), d.Appearance);
    p.FontMode = readNumber<qint16>(bag, QStringLiteral("FontMode"), d.FontMode);
    p.FontBold = readFlag(bag, QStringLiteral("FontBold"), d.FontBold);
    return p;
}

QVariantMap ChimeiProperties::write() const
{
    return {
        {QStringLiteral("BackColor"), QVariant::fromValue(BackColor)},
        {QStringLiteral("ForeColor"), QVariant::fromValue(ForeColor)},
        {QStringLiteral("Speed"), QVariant::fromValue(Speed)},
        {QStringLiteral("ScrollStartWait"), QVariant::fromValue(ScrollStartWait)},
        {QStringLiteral("Mode"), QVariant::fromValue(Mode)},
        {QStringLiteral("Appearance"), QVariant::fromValue(Appearance)},
        {QStringLiteral("FontMode"), QVariant::fromValue(FontMode)},
        {QStringLiteral("FontBold"), QVariant::fromValue(FontBold)},
    };
}

QVariantMap ChimeiProperties::boardLayout()
{
    // 8438015 is 0x80C0FF, the colour that InitProperties also sets. Keys not listed get their
    // defaults in read. ReadProperties stores the Appearance of 0 without resizing the viewport.
    return {{QStringLiteral("ForeColor"), QVariant::fromValue(quint32(8438015))},
        {QStringLiteral("Appearance"), QVariant::fromValue(qint16(0))}};
}
