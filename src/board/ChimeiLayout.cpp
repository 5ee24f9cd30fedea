/*
 * Works out where each part of a stop name goes in the column and how it is drawn. layOut converts
 * the name to Shift-JIS, chooses position and pitch from the number of byte pairs, cuts the bytes
 * into pieces and has glyphFor settle text, offset, transposition and face for each. plotDots is a
 * separate last step, run once the caller has drawn a glyph on its surface. The functions keep no
 * state, so a result depends on the arguments alone.
 */
#include "board/ChimeiLayout.h"

#include "platform/ByteString.h"
#include "platform/Cp932.h"

#include <algorithm>
#include <climits>

namespace {

bool isLeadByte(quint8 b)
{
    return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

// Trail bytes overlap both ASCII and the lead bytes, so a byte's role cannot be told from its
// value alone; cutPieces therefore walks from the start of the name.
bool isTrailByte(quint8 b)
{
    return (b >= 0x40 && b <= 0x7E) || (b >= 0x80 && b <= 0xFC);
}

// The swap mirrors the character across its diagonal and is not a rotation: → ends up pointing
// down and ← up.
bool isTransposed(char32_t c)
{
    static constexpr char32_t turned[] = {
        0xFF08, 0xFF09, 0xFF3B, 0xFF3D, 0xFF1C, 0xFF1E, 0xFF5B, 0xFF5D, 0xFF1D,
        0xFF5E, // （）［］＜＞｛｝＝～
        0x300E, 0x300F, 0x3014, 0x3015, 0x300C, 0x300D, 0x3008, 0x3009, 0x300A, 0x300B, 0x3010,
        0x3011, // 『』〔〕「」〈〉《》【】
        0x2192, 0x2190, 0x21D2, 0x21D4, // →←⇒⇔
    };
    return std::find(std::begin(turned), std::end(turned), c) != std::end(turned);
}

// Length in UTF-16 units of the first character of text.
qsizetype firstCharLength(QStringView text)
{
    // Empty text also gives 1, so callers rule it out first.
    return (text.size() >= 2 && text[0].isHighSurrogate() && text[1].isLowSurrogate()) ? 2 : 1;
}

constexpr char32_t ProlongedMark = 0x30FC; // ー
constexpr char32_t VerticalStroke = 0x4E28; // 丨

} // namespace

ChimeiLayout::Placement ChimeiLayout::placement(qint32 pairs, qint16 mode)
{
    // A cell is 32 pixels high, and these positions leave equal space above and below. Two pairs
    // in mode 2 stand at 48 and 112 and end at 144, with 48 rows left; in other modes they stand
    // at 32 and 128, with 32 left.
    switch (pairs) {
    case 0: return {0, 0, ColumnHeight};
    case 1: return {80, 0, ColumnHeight};
    case 2: return mode == 2 ? Placement {48, 64, ColumnHeight} : Placement {32, 96, ColumnHeight};
    case 3: return {16, 64, ColumnHeight};
    case 4: return {8, 48, ColumnHeight};
    case 5: return {4, 38, ColumnHeight};
    case 6: return {0, 32, ColumnHeight};
    default: break;
    }
    const qint32 capped = std::clamp<qint32>(pairs, StillPairs + 1, MaxPairs);
    // Cells follow without a gap: seven pairs need 224 rows, and the cap stops the canvas at
    // 32768.
    return {0, PiecePitch, PiecePitch * capped};
}

QList<ChimeiLayout::CutPiece> ChimeiLayout::cutPieces(QByteArrayView bytes)
{
    // Where each character starts and how long it is, so that a piece knows
    // which of its bytes are halves of a character that the cut splits.
    const qsizetype n = bytes.size();
    QList<qsizetype> charStart(n);
    for (qsizetype i = 0; i < n;) {
        const bool pair
            = isLeadByte(quint8(bytes[i])) && i + 1 < n && isTrailByte(quint8(bytes[i + 1]));
        // Both bytes of a pair point to its lead byte. A lead byte without a valid trail byte
        // after it counts as a character of its own.
        charStart[i] = i;
        if (pair)
            charStart[i + 1] = i;
        i += pair ? 2 : 1;
    }
    auto charLength
        = [&](qsizetype start) { return (start + 1 < n && charStart[start + 1] == start) ? 2 : 1; };

    QList<CutPiece> pieces;
    pieces.reserve((n + 1) / 2);
    QByteArray whole;
    whole.reserve(n);
    QList<int> charsPerPiece;
    for (qsizetype begin = 0; begin < n; begin += 2) {
        QByteArray piece = ByteString::MidB_ASCII(bytes, qint32(begin + 1), 2);
        const qsizetype end = begin + piece.size();
        int chars = 0;
        for (qsizetype i = begin; i < end; ++i) {
            const qsizetype start = charStart[i];
            // True when the byte's character reaches outside this piece. For A, a two-byte
            // character and B, the cut falls inside the character, so the pieces become "A " and "
            // B".
            if (start < begin || start + charLength(start) > end)
                piece[i - begin] = ' ';
            // Counts the characters the piece will decode to. A trail byte normally adds nothing,
            // but one that was blanked above is now a space and must be counted, or the split of
            // the decoded text would drift.
            if (piece[i - begin] == ' ' || start == i)
                ++chars;
        }
        whole += piece;
        charsPerPiece.append(chars);
        pieces.append({piece, QString()});
    }

    // One conversion for the whole name: every piece now holds whole
    // characters, and each becomes one UTF-16 unit, so the text splits back
    // by the counts.
    const QString text = Cp932::decode(whole);
    qsizetype at = 0;
    for (qsizetype k = 0; k < pieces.size(); ++k) {
        pieces[k].text = text.mid(at, charsPerPiece[k]);
        at += charsPerPiece[k];
    }
    return pieces;
}

QList<QString> ChimeiLayout::cut(QByteArrayView bytes)
{
    QList<QString> texts;
    for (const CutPiece &piece : cutPieces(bytes))
        texts.append(piece.text);
    return texts;
}

qint16 ChimeiLayout::signedSjisCode(QByteArrayView bytes)
{
    if (bytes.isEmpty())
        return 0;
    const auto lead = quint8(bytes[0]);
    if (bytes.size() >= 2 && isLeadByte(lead) && isTrailByte(quint8(bytes[1])))
        return qint16(int(lead) * 256 + int(quint8(bytes[1])) - 65536);
    return qint16(lead);
}

qint16 ChimeiLayout::signedSjisCode(QStringView text)
{
    if (text.isEmpty())
        return 0;
    if (text[0].unicode() < 0x80)
        return qint16(text[0].unicode());
    return signedSjisCode(ByteString::toAnsi(text.first(firstCharLength(text))));
}

DotFonts::Face ChimeiLayout::faceFor(qint16 fontMode, qint16 code)
{
    using Face = DotFonts::Face;
    constexpr qint16 FirstKanji = -30561; // 0x889F
    constexpr qint16 FirstAlnum = -32177; // 0x824F "０"
    constexpr qint16 LastAlnum = -32102; // 0x829A "ｚ"
    // The comparisons rely on signed order. あ, 0x82A0, is -32096 and lies below FirstKanji, so
    // mode 2 draws it in Mincho and mode 3 in Gothic. Single-byte characters lie above it and are
    // treated like kanji.
    switch (fontMode) {
    case 1: return Face::Mincho;
    case 2: return code >= FirstKanji ? Face::Gothic : Face::Mincho;
    case 3: return code < FirstKanji ? Face::Gothic : Face::Mincho;
    case 4: return (code >= FirstAlnum && code <= LastAlnum) ? Face::Gothic : Face::Mincho;
    default: return Face::Gothic;
    }
}

ChimeiGlyph ChimeiLayout::glyphFor(QStringView piece, qint16 fontMode)
{
    return glyphFor(piece, fontMode, std::nullopt);
}

ChimeiGlyph ChimeiLayout::glyphFor(
    QStringView piece, qint16 fontMode, std::optional<qint16> pieceCode)
{
    ChimeiGlyph glyph {piece.toString(), QPoint(0, 0), false, DotFonts::Face::Gothic};
    const qsizetype length = piece.isEmpty() ? 0 : firstCharLength(piece);
    const char32_t c = length == 2 ? QChar::surrogateToUcs4(piece[0], piece[1])
        : length == 1              ? char32_t(piece[0].unicode())
                                   : 0;
    // The special cases apply to a piece of exactly one character; two half-width characters
    // sharing a piece are drawn as they are.
    const bool single = length > 0 && length == piece.size();
    bool replaced = false;
    if (single) {
        if (c == ProlongedMark) {
            glyph.text = QString(QChar(char16_t(VerticalStroke)));
            replaced = true;
        } else if (c == U'申' || c == U'山') {
            // Of modes 0 to 4, these are the two in which faceFor draws kanji in Gothic.
            if (fontMode == 0 || fontMode == 2)
                glyph.offset = QPoint(1, 0);
        } else if (isTransposed(c)) {
            glyph.transposed = true;
        } else if (c == U'。' || c == U'、') {
            // Moves the mark from the lower left of its cell to the upper right, where vertical
            // writing has it. Ten dots here are 20 canvas pixels.
            glyph.offset = QPoint(10, -10);
        }
    }
    // The face follows the code of what is drawn, after the replacement.
    const qint16 code
        = (pieceCode && !replaced) ? *pieceCode : signedSjisCode(QStringView(glyph.text));
    glyph.face = faceFor(fontMode, code);
    return glyph;
}

ChimeiNameLayout ChimeiLayout::layOut(QStringView name, qint16 mode, qint16 fontMode)
{
    ChimeiNameLayout layout;
    QByteArray bytes = ByteString::toAnsi(name);
    layout.byteCount = qint32(std::min<qsizetype>(bytes.size(), INT32_MAX));
    // byteCount and pairs keep the full length: 3000 bytes report 1500 pairs, while 1024 pieces
    // are laid out on a canvas capped to match.
    if (bytes.size() > 2 * MaxPairs)
        bytes.truncate(2 * MaxPairs);
    layout.pairs = layout.byteCount / 2;
    const Placement at = placement(layout.pairs, mode);
    layout.first = at.first;
    layout.step = at.step;
    layout.canvasHeight = at.canvasHeight;
    layout.scrolls = layout.pairs > StillPairs;

    const QList<CutPiece> pieces = cutPieces(bytes);
    layout.pieces.reserve(pieces.size());
    for (qsizetype k = 0; k < pieces.size(); ++k) {
        const int y = at.first + int(k) * at.step;
        const ChimeiGlyph glyph
            = glyphFor(pieces[k].text, fontMode, signedSjisCode(pieces[k].bytes));
        layout.pieces.append({pieces[k].text, PieceX, y, glyph});
    }
    return layout;
}

void ChimeiLayout::plotDots(
    const QImage &glyph, QImage &canvas, QPoint at, bool transposed, QRgb colour)
{
    if (glyph.isNull() || canvas.isNull())
        return;
    const QImage source = glyph.format() == QImage::Format_RGB32
        ? glyph
        : glyph.convertToFormat(QImage::Format_RGB32);
    const int w = std::min(source.width(), DotFonts::CellSize);
    const int h = std::min(source.height(), DotFonts::CellSize);
    for (int j = 0; j < h; ++j) {
        const auto *row = reinterpret_cast<const QRgb *>(source.constScanLine(j));
        for (int i = 0; i < w; ++i) {
            // The mask ignores the top byte, which carries no colour in RGB32. Any shade other
            // than pure black sets no dot.
            if ((row[i] & 0xFFFFFF) != 0)
                continue;
            // Doubling leaves one pixel between dots, so 16 dots span 31 pixels: from PieceX,
            // columns 2 to 32.
            const int x = at.x() + 2 * (transposed ? j : i);
            const int y = at.y() + 2 * (transposed ? i : j);
            // Positions outside the canvas are dropped, which lets DrawDot16 pass any coordinates.
            if (canvas.valid(x, y))
                reinterpret_cast<QRgb *>(canvas.scanLine(y))[x] = colour;
        }
    }
}
