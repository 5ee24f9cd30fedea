#pragma once

#include <QString>

class QSettings;

// The live recording's scale and frame rate as the user chose them in the
// board's menu, kept in the user's configuration folder. Scale 0 is the
// automatic one: the large view's factor when the recording starts from it.
struct RecordingChoice
{
    static constexpr int AutomaticScale = 0;
    static constexpr int MaxScale = 4;
    static constexpr int DefaultScale = 2; // automatic, from the board itself

    int scale = AutomaticScale;
    int fps = 30;

    bool operator==(const RecordingChoice &) const = default;

    // The scale of a recording started now: from the large view when it is
    // where the recording is started (its factor, 0 when it is not), else
    // from the board.
    int scaleFor(int viewFactor) const;

    static QString filePath();
    // A missing file, or a value out of range, gives that value's default.
    static RecordingChoice load();
    bool save() const;
    static RecordingChoice read(const QSettings &settings);
    void write(QSettings &settings) const;
};
