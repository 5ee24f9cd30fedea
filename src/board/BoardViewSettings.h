#pragma once

#include <QString>

class QSettings;

// How the large board view was left: its whole factor or fit to the window,
// full screen or not, and the screen it goes full screen on. It is our own
// state, kept in the user's configuration folder, never in the settings
// file, whose layout is fixed.
struct BoardViewSettings
{
    static constexpr int DefaultFactor = 2;

    int factor = DefaultFactor;
    bool fitWindow = false;
    bool fullScreen = false;
    // The screen's name; empty or unknown picks the screen the board is not on.
    QString screen;

    bool operator==(const BoardViewSettings &) const = default;

    // The file in the user's configuration folder.
    static QString filePath();
    // What the file holds; a missing file, or a value out of range, gives
    // the default of that value.
    static BoardViewSettings load();
    // Writes the whole state; false when the file could not be written.
    bool save() const;

    static BoardViewSettings read(const QSettings &settings);
    void write(QSettings &settings) const;
};
