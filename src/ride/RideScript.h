#pragma once

#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QtGlobal>

// A ride plan: timed actions on the control panel, as a small text script
// of one action a line, or made by the plan of the automatic ride.
//
//   # a comment; blank lines are skipped
//   wait 2.5          seconds on the video's clock
//   wait speech       until the announcement being said has ended
//   forward / back    data forward / back
//   tape next / tape back / tape stop
//   late-night on|off, clear on|off, backlight off|on1|on2
class RideScript
{
public:
    enum class Kind {
        Wait,
        WaitSpeech,
        Forward,
        Back,
        TapeNext,
        TapeBack,
        TapeStop,
        LateNight,
        Clear,
        Backlight
    };

    struct Action
    {
        Kind kind = Kind::Wait;
        qint64 ms = 0; // Wait
        int value = 0; // LateNight, Clear: 0 or 1; Backlight: 0 OFF, 1 ON1, 2 ON2
        int line = 0; // the script line, 0 for a made plan
        bool operator==(const Action &) const = default;
    };

    struct Result
    {
        QList<Action> actions;
        int errorLine = 0; // 0 when the script was read whole
        QString error;
        bool ok() const { return errorLine == 0 && error.isEmpty(); }
    };

    // The longest a script may be, and the longest ride it may ask for.
    static constexpr qsizetype MaxBytes = 1 << 20;
    static constexpr qint64 MaxWaitMs = 24ll * 3600 * 1000;

    // UTF-8 text.
    static Result parse(QByteArrayView text);

    // The automatic ride: seconds at each stop from the starting stop to
    // the last; with announcements, each one in turn (its chime, its speech
    // and the step it asks for), each followed by seconds.
    static QList<Action> automatic(qint64 secondsMs, int startStop, int stopCount, int tapeCount);

    // The video's length for a plan, without the time its sounds hold it.
    static qint64 plannedMs(const QList<Action> &actions);
};
