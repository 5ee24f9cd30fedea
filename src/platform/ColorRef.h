#pragma once

#include <QColor>
#include <QRgb>

// Colours are kept as COLORREF values (0x00BBGGRR), the form in which the
// settings file and the widgets' properties hold them.
namespace ColorRef {

constexpr QRgb toRgb(quint32 colorref)
{
    return qRgb(int(colorref & 0xFF), int((colorref >> 8) & 0xFF), int((colorref >> 16) & 0xFF));
}

inline QColor toQColor(quint32 colorref)
{
    return QColor(toRgb(colorref));
}

inline quint32 fromQColor(const QColor &colour)
{
    return quint32(colour.red()) | (quint32(colour.green()) << 8) | (quint32(colour.blue()) << 16);
}

} // namespace ColorRef
