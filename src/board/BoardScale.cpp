#include "board/BoardScale.h"

#include <algorithm>

namespace {

// Division that rounds towards minus infinity, for view points left of or
// above the picture.
int floorDiv(int a, int b)
{
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}

} // namespace

namespace BoardScale {

int fitFactor(QSize area, QSize picture)
{
    if (picture.isEmpty() || area.isEmpty())
        return MinFactor;
    const int across = area.width() / picture.width();
    const int down = area.height() / picture.height();
    return std::clamp(std::min(across, down), MinFactor, MaxFactor);
}

QRect placement(QSize area, QSize picture, int factor)
{
    const QSize scaled = picture * std::max(factor, MinFactor);
    // Halves are rounded down on both axes, so the picture never shifts by
    // a fraction of a pixel.
    return {QPoint(floorDiv(area.width() - scaled.width(), 2),
                floorDiv(area.height() - scaled.height(), 2)),
        scaled};
}

QRect sourceRect(const QRect &viewRect, const QRect &placed, int factor)
{
    if (viewRect.isEmpty() || factor < 1)
        return {};
    const QPoint from = viewRect.topLeft() - placed.topLeft();
    const QPoint to = viewRect.bottomRight() - placed.topLeft();
    const QRect pixels(QPoint(floorDiv(from.x(), factor), floorDiv(from.y(), factor)),
        QPoint(floorDiv(to.x(), factor), floorDiv(to.y(), factor)));
    return pixels & QRect(QPoint(0, 0), placed.size() / factor);
}

QRect viewRect(const QRect &pictureRect, const QRect &placed, int factor)
{
    if (pictureRect.isEmpty())
        return {};
    return {placed.topLeft() + pictureRect.topLeft() * factor, pictureRect.size() * factor};
}

} // namespace BoardScale
