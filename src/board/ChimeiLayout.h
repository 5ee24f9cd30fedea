#pragma once

#include "platform/DotFonts.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QImage>
#include <QList>
#include <QPoint>
#include <QRgb>
#include <QString>
#include <QStringView>

#include <optional>

// What one piece of a stop name is drawn as in its 16 × 16 cell.
struct ChimeiGlyph
{
    QString text; // the text drawn on the glyph surface
    QPoint offset; // its top-left on the glyph surface
    bool transposed; // rows and columns swapped when the dots are set
    DotFonts::Face face;
};

// One two-byte piece of a stop name and where its cell goes on the canvas.
struct ChimeiPiece
{
    QString piece; // the piece as cut, halves of split characters as spaces
    int x;
    int y;
    ChimeiGlyph glyph;
};

// The layout of a whole name on the canvas.
struct ChimeiNameLayout
{
    qint32 byteCount = 0; // n: bytes of the Shift-JIS form
    qint32 pairs = 0; // b: n / 2 rounded down
    int first = 0; // s: y of the first piece
    int step = 0; // d: y from one piece to the next
    int canvasHeight = 192;
    bool scrolls = false; // seven or more pairs: the name does not fit
    QList<ChimeiPiece> pieces;
};

// The rules of the stop-name column: the cut of a name into two-byte pieces,
// where each piece goes, which face draws it, the vertical-writing stand-ins,
// and how the glyph surface becomes dots.
class ChimeiLayout
{
public:
    static constexpr int ColumnHeight = 192;
    static constexpr int PieceX = 2;
    static constexpr int PiecePitch = 32;
    static constexpr int StillPairs = 6;
    // Longer names are cut here: the canvas of a name far beyond any stop
    // name would take more memory than the column is worth.
    static constexpr int MaxPairs = 1024;

    static ChimeiNameLayout layOut(QStringView name, qint16 mode, qint16 fontMode);

    // First position s, step d and canvas height for b byte pairs.
    struct Placement
    {
        int first;
        int step;
        int canvasHeight;
    };
    static Placement placement(qint32 pairs, qint16 mode);

    // The pieces of bytes cut at even positions. A character split by the cut
    // leaves a half-width space in each piece instead of its half, so no
    // stray byte turns into a wrong character.
    static QList<QString> cut(QByteArrayView bytes);

    // The special-piece stand-in, offset and transposition, and the face.
    static ChimeiGlyph glyphFor(QStringView piece, qint16 fontMode);

    // Shift-JIS code of the first character of text as a signed 16-bit
    // number: a single byte gives 0–255, a pair lead × 256 + trail − 65536.
    static qint16 signedSjisCode(QStringView text);
    static qint16 signedSjisCode(QByteArrayView bytes);

    static DotFonts::Face faceFor(qint16 fontMode, qint16 code);

    // Sets canvas pixel (at.x + 2i, at.y + 2j), or (at.x + 2j, at.y + 2i)
    // when transposed, to colour for every exactly black pixel (i, j) of glyph.
    static void plotDots(
        const QImage &glyph, QImage &canvas, QPoint at, bool transposed, QRgb colour);

private:
    struct CutPiece
    {
        QByteArray bytes;
        QString text;
    };
    static QList<CutPiece> cutPieces(QByteArrayView bytes);
    static ChimeiGlyph glyphFor(
        QStringView piece, qint16 fontMode, std::optional<qint16> pieceCode);
};
