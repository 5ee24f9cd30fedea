#pragma once

#include "board/BoardModel.h"
#include "board/FareDisplay.h"

#include "record/CanvasFrame.h"
#include "record/MediaEncoder.h"
#include "ride/RideCaptions.h"
#include "ride/RideScript.h"

#include <QDateTime>
#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <span>

class KirevoApp;

// A ride rendered into a video: the program's own board, panel and sound
// player, driven through the panel's controls by a plan, on the video's
// clock instead of real time, so that the same plan gives the same frames
// however fast the machine is.
class RideRenderer
{
public:
    // `done` of `total` parts of the plan: each wait of the plan is
    // StepParts, taken as the video passes through it (a wait for speech
    // knows its length once the speech has begun, never before), so that
    // the share never goes back; done reaches total only once the last
    // frame is written. videoMs: the video so far.
    struct Progress
    {
        qint64 done = 0;
        qint64 total = 0;
        qint64 videoMs = 0;
        bool operator==(const Progress &) const = default;
    };
    static constexpr qint64 StepParts = 1000;

    struct Options
    {
        QString settingsPath; // empty: the file the program reads
        QString fareFolder; // empty: the settings' own folders
        QString tapeFolder;
        QString route; // the route number, 1 to 5 digits
        int startStop = 1;
        int scale = 2; // 1 … 8
        // A frame of this size with the board on it; none: the board alone
        // at `scale`.
        std::optional<CanvasFrame::Style> canvas;
        int fps = 30; // 30 or 60
        MediaEncoder::Container container = MediaEncoder::Container::WebM;
        QString outputPath; // empty: frames and sound go to the hooks alone
        bool outputIsStandardOutput = false; // written straight into, never replaced
        std::optional<QList<RideScript::Action>> script; // none: the automatic ride
        qint64 autoStopMs = 5000;
        QDateTime startTime; // the board's clock at the first frame
        // The board model and its pages for this ride alone; none: the
        // user's own choice. The user's choice is never changed.
        std::optional<BoardModel::Id> model;
        std::optional<int> pageSeconds; // pages on, turning this often
        // The fares the boxes show, how two kinds show, and four digits,
        // for this ride alone in the same way.
        std::optional<FareDisplay::Choice> fares;
        std::optional<FareDisplay::Rows> fareRows;
        std::optional<bool> fourDigits;
        // Files published beside the output (OUT.vtt, OUT.srt,
        // OUT.chapters.txt), written with it, whole or not at all; the
        // chapters go into the video too where its container holds them,
        // and the announcements as a subtitle track with either subtitle file.
        bool webVtt = false;
        bool srt = false;
        bool stopCues = false; // the stop's name as a cue at each step
        bool chapters = false;
        // How far the ride has gone, told after every frame and once more
        // when the ride has ended whole.
        std::function<void(const Progress &)> progress;
        // Tests and benchmarks see every frame and every piece of sound.
        std::function<void(const QImage &frame, qint64 index)> frameHook;
        std::function<void(std::span<const qint16> samples)> audioHook;
        // Asked between frames: true ends the ride at once, and nothing is
        // written (a signal to stop the tool).
        std::function<bool()> cancelled;
        // Tests reach the program before the ride begins, and give an
        // encoder of their own; none: the recording module's.
        std::function<void(KirevoApp &app)> beforeRide;
        std::function<std::unique_ptr<MediaEncoder>()> encoderFactory;
    };

    struct Outcome
    {
        bool ok = false;
        QString place; // the file or script line the error is about
        QString message;
        qint64 frames = 0;
        qint64 durationMs = 0;
        QStringList warnings; // sounds that could not be decoded
        bool cancelled = false; // ended by Options::cancelled
        // The announcements and stops of the ride, in the video's frames,
        // the files written beside it and whether the video holds chapters
        // and a subtitle track.
        RideCaptions::Ride captions;
        QStringList sideFiles;
        bool chaptersInVideo = false;
        bool subtitlesInVideo = false;
    };

    static Outcome render(const Options &options);

    // The prefix of the temporary folders a ride makes, followed by the
    // process id; folders of processes that are gone are removed at the
    // next ride, so that even a killed ride leaves nothing for long.
    static constexpr char FolderPrefix[] = "kirevo-ride-";
    // Removes the abandoned folders of this user in the folder; returns how many.
    static int removeAbandonedFolders(const QString &folder);
};
