#pragma once

#include <QList>
#include <QString>
#include <QStringView>

// NW-7 (Codabar): sixteen data characters between a start and a stop
// character A to D. Each character is seven elements, bar and space by
// turns from a bar, each narrow or wide; a narrow space parts characters.
class Nw7
{
public:
    static bool isDataCharacter(QChar c);
    static bool isStartStop(QChar c);

    // The elements of a whole symbol as 'n' (narrow) and 'w' (wide), bar
    // first, the narrow gaps between characters included; empty when the
    // text is not a start character, data characters and a stop character.
    static QString pattern(QStringView text);

    // The elements' widths in pixels for a given narrow and wide width.
    static QList<int> elementWidths(QStringView pattern, int narrow, int wide);
};
