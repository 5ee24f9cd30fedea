#pragma once

#include <QImage>
#include <QRect>

// The pixels of the area darker than mid-grey: whether ink stands where a
// ticket should have it, and none where it should not.
inline int darkPixels(const QImage &image, const QRect &area)
{
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            count += qGray(image.pixel(x, y)) < 128 ? 1 : 0;
    return count;
}
