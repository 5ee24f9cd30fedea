#pragma once

#include <QRect>
#include <QSize>

// Where the board's picture goes in a larger view: scaled by a whole factor,
// so that every LED dot and segment becomes a square of whole pixels, and
// centred in the view with a black surround.
namespace BoardScale {

constexpr int MinFactor = 1;
constexpr int MaxFactor = 8;

// The largest whole factor at which picture fits area, at least MinFactor
// (a view smaller than the board shows it at its own size, cut off).
int fitFactor(QSize area, QSize picture);

// The picture scaled by factor, centred in area (it may stick out on both
// sides when it is the larger).
QRect placement(QSize area, QSize picture, int factor);

// The picture's pixels that cover the view rectangle viewRect, for a picture
// drawn at placed with factor: every pixel that is partly inside.
QRect sourceRect(const QRect &viewRect, const QRect &placed, int factor);

// The view rectangle that shows the picture's pixels in pictureRect.
QRect viewRect(const QRect &pictureRect, const QRect &placed, int factor);

} // namespace BoardScale
