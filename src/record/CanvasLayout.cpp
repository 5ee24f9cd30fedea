/*
 * Reads a frame size from text and works out where the board and its caption go on a frame. parse
 * tries the presets before two numbers; place takes any pair of sizes.
 */
#include "record/CanvasLayout.h"

#include <QRegularExpression>

#include <algorithm>
#include <array>

namespace CanvasLayout {

std::span<const Preset> presets()
{
    static const std::array<Preset, 3> list {{
        {QStringLiteral("1080p"), QSize(1920, 1080)},
        {QStringLiteral("2160p"), QSize(3840, 2160)},
        {QStringLiteral("upright"), QSize(1080, 1920)},
    }};
    return list;
}

std::optional<QSize> parse(const QString &text)
{
    // Lower case lets "1080P" and "1280X720" match; a new preset's name must be lower case too.
    const QString key = text.trimmed().toLower();
    for (const Preset &p : presets()) {
        if (p.name == key)
            return p.size;
    }
    static const QRegularExpression sides(QStringLiteral("^([0-9]{1,5})[x×]([0-9]{1,5})$"));
    const QRegularExpressionMatch m = sides.match(key);
    if (!m.hasMatch())
        return std::nullopt;
    const int w = m.captured(1).toInt();
    const int h = m.captured(2).toInt();
    // The encoders take even sides only (4:2:0 colour halves them).
    const auto fits = [](int side) { return side >= 16 && side <= MaxSide && side % 2 == 0; };
    if (!fits(w) || !fits(h))
        return std::nullopt;
    return QSize(w, h);
}

Placement place(QSize board, QSize canvas)
{
    Placement p;
    if (board.isEmpty() || canvas.isEmpty())
        return p;
    // Integer division rounds down: a 500x200 board on 1920x1080 gives min(3, 5) = 3, shown as
    // 1500x600 at (210, 240).
    p.scale = std::min(canvas.width() / board.width(), canvas.height() / board.height());
    if (p.scale < 1) {
        p.scale = 0;
        return p;
    }
    const QSize shown = board * p.scale;
    p.board = QRect(QPoint((canvas.width() - shown.width()) / 2,
                        (canvas.height() - shown.height()) / 2),
        shown);
    // QRect's bottom() and right() are the last pixel inside, hence the ones. In that example 240
    // rows stay below and 210 columns at the right, so the caption goes below.
    const QRect below(0, p.board.bottom() + 1, canvas.width(), canvas.height() - p.board.bottom() - 1);
    const QRect right(p.board.right() + 1, 0, canvas.width() - p.board.right() - 1, canvas.height());
    // A line of text reads best under the board; it goes beside it only
    // where the band there is the wider of the two.
    p.caption = below.height() >= right.width() ? below : right;
    return p;
}

} // namespace CanvasLayout
