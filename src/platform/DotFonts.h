#pragma once

#include <QFont>
#include <QHash>
#include <QImage>
#include <QPainterPath>
#include <QPoint>
#include <QRawFont>
#include <QString>
#include <QStringView>

// The two faces of the stop-name column's 16 × 16-dot characters, chosen
// here alone so that they can be changed in one place.
//
// Gothic is DotGothic16, a true 16-dot design, drawn from its outlines at the
// size and offsets in DotFonts.cpp so that every design dot covers exactly one
// pixel centre and lights exactly that pixel. Mincho is IPAMincho at 16 px
// without antialiasing. Both draw pure black on white, so the exact-black rule
// sees whole dots only.
class DotFonts
{
public:
    enum class Face { Gothic, Mincho };

    static constexpr int CellSize = 16;

    DotFonts();

    // Draws text in black on cell with the top-left of its character cell
    // at offset. Bold widens every stroke by one dot to the right, as the
    // simulated bold of a bitmap face does. Characters the Gothic face lacks
    // are drawn in a fallback Gothic face instead.
    void draw(QImage &cell, Face face, bool bold, QPoint offset, QStringView text);

    // The outline that draw() fills for the Gothic face, in cell pixels; empty
    // when the text goes to the fallback face. Used to check the grid.
    QPainterPath dotGothicOutline(QPoint offset, QStringView text) const;

    // The family used for a face, for captions and diagnostics.
    QString familyName(Face face) const;

    // Whether the Gothic face draws from the dot design rather than from the
    // fallback (false where DotGothic16 is not installed).
    bool hasDotGothic() const { return m_gothic.isValid(); }

private:
    QImage render(Face face, bool bold, QPoint offset, QStringView text) const;
    void drawWithFont(
        QImage &cell, const QFont &font, bool bold, QPoint offset, QStringView text) const;

    // Stop names repeat, so their drawn glyphs are kept; the cache is
    // bounded and simply starts again when full.
    static constexpr qsizetype CacheLimit = 1024;
    QHash<QString, QImage> m_cache;

    QRawFont m_gothic;
    QFont m_gothicFallback;
    QFont m_mincho;
};
