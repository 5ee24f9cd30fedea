#include "platform/DotFonts.h"

#include <QFontMetrics>
#include <QPainter>
#include <QTransform>

#include <algorithm>
#include <cmath>

namespace {

const QString DotGothicFamily = QStringLiteral("DotGothic16");
const QString GothicFallbackFamily = QStringLiteral("IPAGothic");
const QString MinchoFamily = QStringLiteral("IPAMincho");

// DotGothic16 places its dots 61.8 units apart at 1000 units to the em, so one
// dot is one pixel at 16.18 px to the em, not at 16. Its strokes are 1.17 dots
// wide and start on whole dots or, in glyphs centred on a half dot, half a dot
// off. With the offsets below (or half a pixel less for a glyph of the second
// kind, chosen per glyph and axis) every stroke edge stays more than 0.3 px
// from the nearest pixel centre, so aliased filling lights one pixel a dot.
// The kanji then take columns 0–14 and rows 0–14: the last column and row are
// the gap between cells, and "。" sits in rows 10–14 as a 16-dot face has it.
constexpr double DotGothicUnitsPerDot = 61.8 / 1000.0; // of the em
constexpr double DotGothicShiftX = -0.08;
constexpr double DotGothicBaseline = 13.67;

QFont monoFont(const QString &family)
{
    QFont font(family);
    font.setPixelSize(DotFonts::CellSize);
    font.setStyleStrategy(QFont::StyleStrategy(QFont::NoAntialias | QFont::NoSubpixelAntialias));
    return font;
}

// Distance from the nearest pixel centre to the nearest edge coordinate of
// one axis when the outline is shifted by shift pixels.
double centreMargin(const QPainterPath &path, bool vertical, double scale, double shift)
{
    double margin = 0.5;
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        const double t = (vertical ? e.y : e.x) * scale + shift;
        margin = std::min(margin, std::abs(t - std::floor(t) - 0.5));
    }
    return margin;
}

// The one of the two shifts, whole dot or half dot, that keeps the glyph's
// edges farther from the pixel centres.
double bestShift(const QPainterPath &path, bool vertical, double scale, double shift)
{
    const double half = shift - 0.5;
    return centreMargin(path, vertical, scale, half) > centreMargin(path, vertical, scale, shift)
        ? half
        : shift;
}

} // namespace

DotFonts::DotFonts()
    : m_gothicFallback(monoFont(GothicFallbackFamily))
    , m_mincho(monoFont(MinchoFamily))
{
    QRawFont raw = QRawFont::fromFont(QFont(DotGothicFamily));
    // fromFont substitutes another family when the face is missing; only the
    // dot design itself has the grid the offsets above are made for.
    if (raw.isValid() && raw.familyName() == DotGothicFamily) {
        // Outlines in design units, scaled to the grid when placed.
        raw.setPixelSize(raw.unitsPerEm());
        m_gothic = raw;
    }
}

QString DotFonts::familyName(Face face) const
{
    if (face == Face::Mincho)
        return MinchoFamily;
    return hasDotGothic() ? DotGothicFamily : GothicFallbackFamily;
}

QPainterPath DotFonts::dotGothicOutline(QPoint offset, QStringView text) const
{
    if (!m_gothic.isValid() || text.isEmpty())
        return {};
    const QList<quint32> glyphs = m_gothic.glyphIndexesForString(text.toString());
    if (glyphs.isEmpty() || std::find(glyphs.begin(), glyphs.end(), 0u) != glyphs.end())
        return {};
    const QList<QPointF> advances = m_gothic.advancesForGlyphIndexes(glyphs);

    const double unitsPerDot = m_gothic.unitsPerEm() * DotGothicUnitsPerDot;
    const double scale = 1.0 / unitsPerDot;
    QPainterPath placed;
    int pen = 0; // whole pixels, so that two half-width letters take 8 dots each
    for (qsizetype i = 0; i < glyphs.size(); ++i) {
        const QPainterPath glyph = m_gothic.pathForGlyph(glyphs[i]);
        const double dx = bestShift(glyph, false, scale, DotGothicShiftX);
        const double dy = bestShift(glyph, true, scale, DotGothicBaseline);
        QTransform place;
        place.translate(offset.x() + pen + dx, offset.y() + dy);
        place.scale(scale, scale);
        placed.addPath(place.map(glyph));
        const double advance = i < advances.size() ? advances[i].x() : unitsPerDot * CellSize;
        pen += int(std::lround(advance * scale));
    }
    return placed;
}

void DotFonts::draw(QImage &cell, Face face, bool bold, QPoint offset, QStringView text)
{
    if (cell.isNull() || text.isEmpty())
        return;
    const QString key = QString::number(int(face)) + QLatin1Char(bold ? 'b' : 'r')
        + QString::number(offset.x()) + QLatin1Char(',') + QString::number(offset.y())
        + QLatin1Char(':') + text.toString();
    auto it = m_cache.constFind(key);
    if (it == m_cache.constEnd()) {
        if (m_cache.size() >= CacheLimit)
            m_cache.clear();
        it = m_cache.insert(key, render(face, bold, offset, text));
    }
    // Ink only: what is on the cell already stays, as when drawing on it.
    const QImage &glyph = *it;
    if (cell.format() != QImage::Format_RGB32 && cell.format() != QImage::Format_ARGB32) {
        QPainter painter(&cell);
        painter.setCompositionMode(QPainter::CompositionMode_Multiply);
        painter.drawImage(0, 0, glyph);
        return;
    }
    const int w = std::min(cell.width(), glyph.width());
    const int h = std::min(cell.height(), glyph.height());
    for (int y = 0; y < h; ++y) {
        const auto *from = reinterpret_cast<const QRgb *>(glyph.constScanLine(y));
        auto *to = reinterpret_cast<QRgb *>(cell.scanLine(y));
        for (int x = 0; x < w; ++x) {
            if ((from[x] & 0xFFFFFF) == 0)
                to[x] = 0xFF000000;
        }
    }
}

QImage DotFonts::render(Face face, bool bold, QPoint offset, QStringView text) const
{
    QImage cell(CellSize, CellSize, QImage::Format_RGB32);
    cell.fill(Qt::white);
    const QPainterPath outline
        = face == Face::Gothic ? dotGothicOutline(offset, text) : QPainterPath();
    if (!outline.isEmpty()) {
        // Aliased filling lights a pixel when its centre is inside, and
        // every pixel centre lies well inside a dot or well outside.
        QPainter painter(&cell);
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.fillPath(outline, Qt::black);
        if (bold)
            painter.fillPath(outline.translated(1, 0), Qt::black);
    } else {
        drawWithFont(cell, face == Face::Gothic ? m_gothicFallback : m_mincho, bold, offset, text);
    }
    // An image that has been painted on keeps its paint engine, several
    // times the size of its 16 x 16 pixels; the cache keeps the pixels only.
    return cell.copy();
}

void DotFonts::drawWithFont(
    QImage &cell, const QFont &font, bool bold, QPoint offset, QStringView text) const
{
    QPainter painter(&cell);
    painter.setRenderHint(QPainter::TextAntialiasing, false);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setFont(font);
    painter.setPen(Qt::black);
    // Top-left placement: the cell's top is the font's ascent above the baseline.
    const int baseline = offset.y() + QFontMetrics(font).ascent();
    const QString str = text.toString();
    painter.drawText(QPoint(offset.x(), baseline), str);
    if (bold)
        painter.drawText(QPoint(offset.x() + 1, baseline), str);
}
