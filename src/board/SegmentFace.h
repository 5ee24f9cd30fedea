#pragma once

#include <QImage>
#include <QList>
#include <QRect>
#include <QString>

#include <array>

// The seven-segment faces of the digit boxes: "M_DegitA" (slanted classic
// segments), "M_DegitB" (upright segments) and "M_DegitC" (a narrow face).
// A face at one size class and one device pixel ratio is a set of whole
// device-pixel rectangles per segment, so every glyph is crisp and a lit
// glyph covers exactly pixels of the unlit "8" in the same position.
class SegmentFace
{
public:
    // Segments in the usual lettering: a top, b upper right, c lower right,
    // d bottom, e lower left, f upper left, g middle.
    enum Segment { SegA, SegB, SegC, SegD, SegE, SegF, SegG, SegmentCount };
    static constexpr quint8 AllSegments = 0x7F;

    struct SizeClass
    {
        int cellWidth = 13; // logical pixels per digit position
        int height = 20; // logical pixels
        int pointSize = 18;
    };

    // The size of DegitSize (0 for any value other than 1, 2 or 3).
    static SizeClass sizeClass(qint16 degitSize);
    // The face name of DegitStyle ("M_DegitA" for any value other than 1 or 2).
    static QString faceName(qint16 degitStyle);
    // The face index 0 to 2 of DegitStyle.
    static int faceIndex(qint16 degitStyle);

    // The segments a character lights in the face; 0 for the blank and for
    // every character the face has no glyph for.
    static quint8 segmentMask(QChar c, qint16 degitStyle);
    // The characters that light segments; everything else shows as a blank.
    static QString glyphCharacters();
    // What the lit segments of a text read as: characters without a glyph
    // become blanks, and outer blanks are dropped.
    static QString visibleText(QStringView text, qint16 degitStyle);

    // charExtra is the spacing added after each character; the glyph's own
    // advance is the digit position less that spacing, so that the two
    // together step exactly one position. bold draws thicker segments.
    SegmentFace(qint16 degitStyle, qint16 degitSize, bool bold, int charExtra, qreal scale);

    qint16 style() const { return m_style; }
    qint16 size() const { return m_size; }
    bool bold() const { return m_bold; }
    int charExtra() const { return m_charExtra; }
    qreal scale() const { return m_scale; }

    // Logical pixels: the glyph's advance, and the width of a text drawn
    // with the spacing (one digit position per character).
    int advance() const;
    int textWidth(QStringView text) const;

    // Device-pixel rectangles of a segment, relative to the glyph's origin,
    // the top-left corner of its position (text drawn at y = -1 sits in the
    // widget as a font with one pixel of leading would).
    const QList<QRect> &segmentRects(int segment) const { return m_rects.at(segment); }

    // Draws the text's lit segments in the colour, the first character's
    // origin at logical (x, y); the image's device pixel ratio must be the
    // face's scale. Pixels outside the image are skipped.
    void drawText(QImage &image, int x, int y, QStringView text, QRgb colour) const;

private:
    void build();

    qint16 m_style;
    qint16 m_size;
    bool m_bold;
    int m_charExtra;
    qreal m_scale;
    std::array<QList<QRect>, SegmentCount> m_rects;
};
