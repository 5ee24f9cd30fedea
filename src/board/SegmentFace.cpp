/*
 * Builds seven-segment digits as lists of whole-pixel rectangles and paints text with them. The
 * constructor computes the geometry once: build() scales the face's proportions to device pixels,
 * forms one polygon per segment, and rasterize() turns each into rectangles. drawText() then looks
 * up each character's segment mask and fills the rectangles of the segments set in it. As every
 * glyph draws from the same seven rectangle lists, a digit lies exactly over an "8" drawn at the
 * same position. Style, size and scale are fixed for an object's life, so a change of any of them
 * needs a new one.
 */
#include "board/SegmentFace.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

// One bit per segment, in enum order: SegA is 1 and SegG is 64, so all seven together make 0x7F,
// the value of AllSegments.
constexpr quint8 bit(int segment)
{
    return quint8(1u << segment);
}

constexpr quint8 a = bit(SegmentFace::SegA), b = bit(SegmentFace::SegB), c = bit(SegmentFace::SegC),
                 d = bit(SegmentFace::SegD), e = bit(SegmentFace::SegE), f = bit(SegmentFace::SegF),
                 g = bit(SegmentFace::SegG);

struct Glyph
{
    char16_t ch;
    quint8 mask;
};

// Every glyph lights only segments of "8"; the faces differ in the tails of
// 6 and 9 (the narrow face leaves them off, as narrow LED digits often do).
constexpr Glyph Glyphs[] = {
    {u'0', a | b | c | d | e | f},
    {u'1', b | c},
    {u'2', a | b | d | e | g},
    {u'3', a | b | c | d | g},
    {u'4', b | c | f | g},
    {u'5', a | c | d | f | g},
    {u'6', a | c | d | e | f | g},
    {u'7', a | b | c},
    {u'8', a | b | c | d | e | f | g},
    {u'9', a | b | c | d | f | g},
    {u'-', g},
    {u'_', d},
    {u'=', d | g},
    {u'A', a | b | c | e | f | g},
    {u'a', a | b | c | e | f | g},
    {u'b', c | d | e | f | g},
    {u'B', c | d | e | f | g},
    {u'C', a | d | e | f},
    {u'c', d | e | g},
    {u'd', b | c | d | e | g},
    {u'D', b | c | d | e | g},
    {u'E', a | d | e | f | g},
    {u'e', a | d | e | f | g},
    {u'F', a | e | f | g},
    {u'f', a | e | f | g},
    {u'G', a | c | d | e | f},
    {u'H', b | c | e | f | g},
    {u'h', c | e | f | g},
    {u'J', b | c | d | e},
    {u'j', b | c | d | e},
    {u'L', d | e | f},
    {u'n', c | e | g},
    {u'N', c | e | g},
    {u'o', c | d | e | g},
    {u'P', a | b | e | f | g},
    {u'p', a | b | e | f | g},
    {u'r', e | g},
    {u'R', e | g},
    {u'S', a | c | d | f | g},
    {u's', a | c | d | f | g},
    {u't', d | e | f | g},
    {u'T', d | e | f | g},
    {u'U', b | c | d | e | f},
    {u'u', c | d | e},
    {u'y', b | c | d | f | g},
    {u'Y', b | c | d | f | g},
};

enum class Ends { Bevel, Square };

// The shape of a face as fractions of the glyph's cell (thickness of its
// width, gap of the thickness); the slant is the rightward shift per pixel
// of height.
struct FaceParams
{
    double left, right, top, bottom, thick, gap, slant;
    Ends ends;
};

// Indexed by faceIndex(), so the order must match the names in faceName() and the test for index 2
// in segmentMask().
constexpr FaceParams Faces[] = {
    {0.16, 0.06, 0.10, 0.10, 0.14, 0.22, 0.10, Ends::Bevel}, // M_DegitA: slanted classic
    {0.15, 0.15, 0.10, 0.10, 0.16, 0.30, 0.00, Ends::Bevel}, // M_DegitB: upright
    {0.26, 0.22, 0.10, 0.10, 0.13, 0.25, 0.00, Ends::Square}, // M_DegitC: narrow
};

// A polygon corner in device pixels, with y growing downwards; pixel n covers n to n + 1 and has
// its centre at n + 0.5.
struct Point
{
    double x, y;
};

// The pixels whose centres lie in a convex polygon (sheared by the slant
// about the row `base`), as rectangles of equal consecutive rows.
QList<QRect> rasterize(const QList<Point> &poly, double slant, double base)
{
    constexpr double eps = 1e-6;
    double minY = poly.front().y, maxY = poly.front().y;
    for (const Point &p : poly) {
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    QList<QRect> rects;
    const int firstRow = int(std::floor(minY));
    const int lastRow = int(std::ceil(maxY));
    for (int row = firstRow; row <= lastRow; ++row) {
        const double yc = row + 0.5;
        double xl = 0, xr = 0;
        bool hit = false;
        for (qsizetype i = 0; i < poly.size(); ++i) {
            const Point &p = poly[i];
            const Point &q = poly[(i + 1) % poly.size()];
            if (yc < std::min(p.y, q.y) - eps || yc > std::max(p.y, q.y) + eps)
                continue;
            double xs[2] = {p.x, q.x};
            int n = 2;
            // A level edge has no single crossing and would divide by zero, so both of its ends
            // count instead.
            if (std::abs(q.y - p.y) > eps) {
                const double t = std::clamp((yc - p.y) / (q.y - p.y), 0.0, 1.0);
                xs[0] = p.x + t * (q.x - p.x);
                n = 1;
            }
            for (int k = 0; k < n; ++k) {
                xl = hit ? std::min(xl, xs[k]) : xs[k];
                xr = hit ? std::max(xr, xs[k]) : xs[k];
                hit = true;
            }
        }
        if (!hit)
            continue;
        // Rows above the base move right, and those further up move more: with slant 0.10 and base
        // 19, row 3 has its centre at 3.5 and shifts by 1.55 pixels.
        const double shift = slant * (base - yc);
        // Keeps the columns whose centres lie inside: edges at 4 and 8 without shift give columns
        // 4 to 7. The small tolerance counts a centre lying exactly on an edge as inside, whatever
        // the rounding error.
        const int c0 = int(std::ceil(xl + shift - 0.5 - eps));
        const int c1 = int(std::floor(xr + shift - 0.5 + eps));
        if (c1 < c0)
            continue;
        // An upright bar thus collapses into one rectangle, while a slanted one starts a new
        // rectangle wherever the shift moves it to another column.
        if (!rects.isEmpty()) {
            QRect &last = rects.last();
            if (last.bottom() == row - 1 && last.left() == c0 && last.right() == c1) {
                last.setBottom(row);
                continue;
            }
        }
        rects.append(QRect(c0, row, c1 - c0 + 1, 1));
    }
    return rects;
}

bool isDirect32(QImage::Format format)
{
    return format == QImage::Format_RGB32 || format == QImage::Format_ARGB32
        || format == QImage::Format_ARGB32_Premultiplied;
}

} // namespace

// The numbering does not follow the size: 3 is the smallest class and 2 the largest.
SegmentFace::SizeClass SegmentFace::sizeClass(qint16 degitSize)
{
    switch (degitSize) {
    case 1: return {17, 26, 24};
    case 2: return {19, 29, 27};
    case 3: return {11, 15, 14};
    default: return {13, 20, 18};
    }
}

int SegmentFace::faceIndex(qint16 degitStyle)
{
    return (degitStyle == 1 || degitStyle == 2) ? degitStyle : 0;
}

QString SegmentFace::faceName(qint16 degitStyle)
{
    static constexpr const char *names[] = {"M_DegitA", "M_DegitB", "M_DegitC"};
    return QString::fromLatin1(names[faceIndex(degitStyle)]);
}

quint8 SegmentFace::segmentMask(QChar ch, qint16 degitStyle)
{
    // The narrow face's shorter 6 and 9 must be caught before the table search, which would return
    // the forms with tails.
    const bool narrow = faceIndex(degitStyle) == 2;
    if (narrow && ch == QLatin1Char('6'))
        return c | d | e | f | g;
    if (narrow && ch == QLatin1Char('9'))
        return a | b | c | f | g;
    for (const Glyph &glyph : Glyphs) {
        if (glyph.ch == ch.unicode())
            return glyph.mask;
    }
    return 0;
}

QString SegmentFace::glyphCharacters()
{
    QString chars;
    for (const Glyph &glyph : Glyphs)
        chars.append(QChar(glyph.ch));
    return chars;
}

// Blanks between lit characters stay, so " 1.5" reads as "1 5": the point has no glyph and becomes
// a blank, and the leading blank is trimmed.
QString SegmentFace::visibleText(QStringView text, qint16 degitStyle)
{
    QString shown;
    shown.reserve(text.size());
    for (QChar ch : text)
        shown.append(segmentMask(ch, degitStyle) ? ch : QLatin1Char(' '));
    return shown.trimmed();
}

// A scale that is zero, negative, infinite or not a number becomes 1. The members must be set
// before build(), which reads them.
SegmentFace::SegmentFace(qint16 degitStyle, qint16 degitSize, bool bold, int charExtra, qreal scale)
    : m_style(degitStyle)
    , m_size(degitSize)
    , m_bold(bold)
    , m_charExtra(charExtra)
    , m_scale(scale > 0 && std::isfinite(scale) ? scale : 1.0)
{
    build();
}

// With a cell of 13 and a spacing of 2 the glyph gets 11, and the step is 13 again. A spacing as
// wide as the cell or wider leaves an advance of 1, and the step then exceeds the cell.
int SegmentFace::advance() const
{
    return std::max(1, sizeClass(m_size).cellWidth - m_charExtra);
}

int SegmentFace::textWidth(QStringView text) const
{
    return int(text.size()) * (advance() + m_charExtra);
}

// For the default size in style 0, bold, with no spacing at scale 1, the glyph is 13 by 20 pixels:
// top 3, bottom 19, left 2, right 10, stroke 2 and middle bar from row 10. The right and bottom
// values are exclusive edges.
void SegmentFace::build()
{
    const FaceParams &p = Faces[faceIndex(m_style)];
    const SizeClass sc = sizeClass(m_size);
    const double s = m_scale;
    const int w = std::max(1, int(std::lround(advance() * s)));
    const int h = std::max(1, int(std::lround(sc.height * s)));
    const int leading = int(std::lround(s));

    const int top = leading + int(std::lround(p.top * h));
    const int bottom = std::max(top + 8, leading + h - int(std::lround(p.bottom * h)));
    // The slant pushes the top of the digit to the right, so this many pixels are taken off the
    // right side to keep the sheared top within the cell.
    const int slantRun = int(std::ceil(p.slant * (bottom - top)));
    const int left = int(std::lround(p.left * w));
    const int right = std::max(left + 5, w - int(std::lround(p.right * w)) - slantRun);
    // Thick strokes must still leave a visible hole in small digits.
    int t = std::max(1, int(std::lround(p.thick * w * (m_bold ? 1.0 : 0.7))));
    // Leaves at least 3 pixels between the two columns and 5 rows to share between the upper and
    // lower holes. The minimum width of 5 and height of 8 set above still allow a stroke of 1.
    t = std::clamp(t, 1, std::max(1, std::min((right - left - 3) / 2, (bottom - top - 5) / 3)));
    const int midTop = top + (bottom - top - t) / 2;

    // Bevelled ends need room; a short segment keeps square ends and only
    // the empty corner pixels between segments, as small LED digits do.
    const bool bevel = p.ends == Ends::Bevel && (right - left) - 2 * t >= 6;
    // In the default size of style 0 the inner width is 8 - 2 * 2 = 4, below 6, so the ends become
    // square and the gap 0. A face that is square by design keeps its gap.
    const Ends ends = bevel ? Ends::Bevel : Ends::Square;
    const double half = t / 2.0;
    const double gap = (bevel || p.ends == Ends::Square) ? p.gap * t : 0.0;
    const double base = bottom;

    // Square bars run between the two columns and leave the corners empty. Bevelled bars reach out
    // to a point near the column's centre line, where the tip of the vertical segment also ends,
    // each held back by the gap.
    auto horizontal = [&](int rowTop) {
        const double y0 = rowTop, y1 = rowTop + t, yc = rowTop + half;
        if (ends == Ends::Square)
            return QList<Point> {{left + t + gap, y0}, {right - t - gap, y0}, {right - t - gap, y1},
                {left + t + gap, y1}};
        return QList<Point> {{left + half + gap, yc}, {left + t + gap, y0}, {right - t - gap, y0},
            {right - half - gap, yc}, {right - t - gap, y1}, {left + t + gap, y1}};
    };
    // A vertical segment in the column starting at x, between the centre
    // lines of two horizontal segments.
    auto vertical = [&](int x, double fromCentre, double toCentre) {
        const double x0 = x, x1 = x + t, xc = x + half;
        if (ends == Ends::Square)
            return QList<Point> {{x0, fromCentre + half + gap}, {x1, fromCentre + half + gap},
                {x1, toCentre - half - gap}, {x0, toCentre - half - gap}};
        return QList<Point> {{xc, fromCentre + gap}, {x1, fromCentre + half + gap},
            {x1, toCentre - half - gap}, {xc, toCentre - gap}, {x0, toCentre - half - gap},
            {x0, fromCentre + half + gap}};
    };

    // Both verticals of a side end at the middle bar's centre line, so the upper and lower
    // segments keep the same distance from it.
    const double topCentre = top + half, midCentre = midTop + half, bottomCentre = bottom - half;
    m_rects[SegA] = rasterize(horizontal(top), p.slant, base);
    m_rects[SegG] = rasterize(horizontal(midTop), p.slant, base);
    m_rects[SegD] = rasterize(horizontal(bottom - t), p.slant, base);
    m_rects[SegF] = rasterize(vertical(left, topCentre, midCentre), p.slant, base);
    m_rects[SegB] = rasterize(vertical(right - t, topCentre, midCentre), p.slant, base);
    m_rects[SegE] = rasterize(vertical(left, midCentre, bottomCentre), p.slant, base);
    m_rects[SegC] = rasterize(vertical(right - t, midCentre, bottomCentre), p.slant, base);
}

void SegmentFace::drawText(QImage &image, int x, int y, QStringView text, QRgb colour) const
{
    if (image.isNull() || text.isEmpty())
        return;
    const QRect bounds = image.rect();
    const int step = advance() + m_charExtra;
    const int originY = int(std::lround(y * m_scale));
    // Colours such as 0x969696 carry no alpha and would be written as transparent pixels. At full
    // alpha, plain and premultiplied values are equal, so the direct path serves both ARGB
    // formats.
    const QRgb opaque = colour | 0xFF000000u;
    const bool direct = isDirect32(image.format());

    // Other formats go through a painter on device pixels.
    const qreal dpr = image.devicePixelRatio();
    std::optional<QPainter> painter;
    if (!direct) {
        // The rectangles are already in device pixels; with the ratio left in place the painter
        // would scale them a second time.
        image.setDevicePixelRatio(1);
        painter.emplace(&image);
    }

    for (qsizetype k = 0; k < text.size(); ++k) {
        const quint8 mask = segmentMask(text[k], m_style);
        if (!mask)
            continue;
        // Rounds the whole offset instead of adding up rounded steps, so errors do not build up:
        // at scale 1.25 and step 13 the origins are 0, 16, 33 and 49.
        const int originX = int(std::lround((x + double(k) * step) * m_scale));
        for (int segment = 0; segment < SegmentCount; ++segment) {
            if (!(mask & bit(segment)))
                continue;
            for (const QRect &r : m_rects[segment]) {
                // Clipping to the image comes before the direct writes, which have no bounds check
                // of their own.
                const QRect clipped = r.translated(originX, originY) & bounds;
                if (clipped.isEmpty())
                    continue;
                if (painter) {
                    painter->fillRect(clipped, QColor::fromRgb(opaque));
                    continue;
                }
                for (int row = clipped.top(); row <= clipped.bottom(); ++row) {
                    auto *line = reinterpret_cast<QRgb *>(image.scanLine(row));
                    std::fill(line + clipped.left(), line + clipped.right() + 1, opaque);
                }
            }
        }
    }

    if (painter) {
        // The painter has to end before the image it paints on gets its own pixel ratio back.
        painter.reset();
        image.setDevicePixelRatio(dpr);
    }
}
