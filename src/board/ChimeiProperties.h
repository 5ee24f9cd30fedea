#pragma once

#include <QStringList>
#include <QVariantMap>

// The persisted property set of the stop-name column: the values its owner's
// layout stores, keyed by property name, read and written in this order. A
// key that is missing, or holds no number in the property's range, reads as
// the property's default.
struct ChimeiProperties
{
    quint32 BackColor = 0x808080; // COLORREF, 0x00BBGGRR
    quint32 ForeColor = 0x00BEFF;
    qint16 Speed = 5;
    qint32 ScrollStartWait = 1500;
    qint16 Mode = 2;
    qint16 Appearance = 1;
    qint16 FontMode = 0;
    bool FontBold = false;

    static QStringList keys();
    static ChimeiProperties read(const QVariantMap &bag);
    QVariantMap write() const;

    // The set the fare board stores for its column.
    static QVariantMap boardLayout();

    bool operator==(const ChimeiProperties &) const = default;
};
