#pragma once

#include <QRect>
#include <QSize>
#include <QString>

#include <optional>
#include <span>

// Where the board stands on a video site's frame: enlarged by the largest
// whole factor that fits, so that every LED dot stays a sharp square, and
// centred; the free band left beside it takes a line of text.
namespace CanvasLayout {

struct Preset
{
    QString name; // as the tool and the export dialog name it
    QSize size;
};
// 16:9 at 1080 and 2160 lines, and the upright frame of phone videos.
std::span<const Preset> presets();

// The largest frame an encoder is asked to take.
constexpr int MaxSide = 7680;

// A preset's name or WIDTHxHEIGHT (even sides, 16 to MaxSide); none for
// anything else.
std::optional<QSize> parse(const QString &text);

struct Placement
{
    int scale = 0; // 0: the board does not fit even at its own size
    QRect board; // the enlarged board on the frame
    QRect caption; // the larger free band, beside or below the board; may be empty
};
Placement place(QSize board, QSize canvas);

} // namespace CanvasLayout
