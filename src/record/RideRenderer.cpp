/*
 * Renders a whole ride of the board to a video without waiting for real time. The clock, the
 * sleeps, the speech and the settings folder are replaced by ones that follow a RideTimeline, and
 * a complete KirevoApp is started on them. A plan of panel actions is then worked through; its
 * waits move the timeline frame by frame, and each step draws the board and hands sound and
 * picture to the encoder. The output file is committed only after the encoder has finished, and
 * discarded otherwise. The replacements are set through static functions, so two rides must not
 * overlap in one process.
 */
#include "record/RideRenderer.h"

#include "app/KirevoApp.h"
#include "board/BoardModelSettings.h"
#include "board/ChimeiCtl_B.h"
#include "board/Form1.h"
#include "board/PageTurner.h"
#include "dialogs/MessageBox.h"
#include "faredata/DataIo.h"
#include "options/OptionValues.h"
#include "panel/PanelActions.h"
#include "panel/frmCtl.h"
#include "platform/AppInfo.h"
#include "platform/StreamedFile.h"
#include "platform/SystemClock.h"
#include "record/BoardFrame.h"
#include "record/RecordModule.h"
#include "record/RecordingSoundDevice.h"
#include "record/RecordingSpeechEngine.h"
#include "record/RideTimeline.h"
#include "settings/IniRecords.h"
#include "settings/SettingsLocation.h"
#include "sound/mdlSndAPI.h"
#include "speech/EspeakSpeechEngine.h"
#include "speech/mdlM_Tape.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <cerrno>
#include <limits>

#include <csignal>
#include <sys/types.h>
#include <unistd.h>

namespace {

using Kind = RideScript::Kind;

// Puts every seam back however the rendering ends.
struct Seams
{
    // render() declares its Seams before the timeline and the app, so this runs after both are
    // destroyed, and the app closes while the ride's clock is still the one in force.
    ~Seams()
    {
        SystemClock::setElapsedSource({});
        SystemClock::setSleepHandler({});
        SystemClock::setFixedNow(std::nullopt);
        SpeechEngine::setFactory({});
        MessageBox::setTestMode(false);
        SettingsLocation::setFolderOverride(QString());
        // Empty unless the ride used a board model file of its own; then there is nothing to put
        // back.
        if (!modelFile.isEmpty())
            BoardModelSettings::setFileOverride(modelFile);
    }
    QString modelFile; // the board model file in force before the ride
};

// The settings file the program itself reads.
QString programSettings()
{
    const QString name = QStringLiteral("KirevoVoz4.in4");
    const QString besideFolder = AppInfo::executableDir();
    const QString beside = QDir(besideFolder).filePath(name);
    const QString userFolder
        = QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
              .filePath(QStringLiteral("KirevoVoz4"));
    const QString user = QDir(userFolder).filePath(name);
    return SettingsLocation::choose(
        beside, QFileInfo(besideFolder).isWritable(), user, QFileInfo(user).isFile())
        .read;
}

// A temporary folder of this ride, named so that a later ride can tell
// that its owner is gone.
QString folderTemplate()
{
    // removeAbandonedFolders() reads the process id back from this name, so its pattern and this
    // template must change together. QTemporaryDir replaces the six X with random characters.
    return QDir(QDir::tempPath())
        .filePath(QLatin1String(RideRenderer::FolderPrefix) + QString::number(::getpid())
            + QStringLiteral("-XXXXXX"));
}

} // namespace

int RideRenderer::removeAbandonedFolders(const QString &folder)
{
    // The first digit cannot be 0, so a process id of 0, which kill() takes for the caller's whole
    // process group, never gets through.
    static const QRegularExpression name(
        QStringLiteral("^%1([1-9][0-9]{0,9})-[A-Za-z0-9]{6}$")
            .arg(QRegularExpression::escape(QLatin1String(FolderPrefix))));
    int removed = 0;
    const QFileInfoList entries
        = QDir(folder).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
    for (const QFileInfo &entry : entries) {
        const QRegularExpressionMatch match = name.match(entry.fileName());
        // A link, or another user's folder, is passed over even when its name fits.
        if (!match.hasMatch() || entry.isSymLink() || entry.ownerId() != ::getuid())
            continue;
        bool ok = false;
        // Ten digits can exceed pid_t, so the number is read as 64 bits and compared with the
        // limit before it is cast. Signal 0 sends nothing and only asks whether the process
        // exists; EPERM means that it does, so ESRCH alone counts as gone.
        const qint64 pid = match.captured(1).toLongLong(&ok);
        // Only a process that is gone for certain has abandoned its folder;
        // one that lives (or whose number another process now has) keeps it.
        if (!ok || pid > std::numeric_limits<pid_t>::max() || pid_t(pid) == ::getpid()
            || ::kill(pid_t(pid), 0) == 0 || errno != ESRCH)
            continue;
        // A ride puts files alone there; anything else is left as it is.
        QDir dir(entry.absoluteFilePath());
        const QFileInfoList inside = dir.entryInfoList(
            QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
        // isFile() follows links, so a link to a folder or to nothing needs the second test;
        // removing it below takes the link and not its target.
        const bool filesAlone = std::all_of(inside.begin(), inside.end(),
            [](const QFileInfo &f) { return f.isFile() || f.isSymLink(); });
        if (!filesAlone)
            continue;
        for (const QFileInfo &f : inside)
            dir.remove(f.fileName());
        // rmdir() takes only an empty folder, so one with a file that could not be removed stays
        // and is not counted.
        if (QDir(folder).rmdir(entry.fileName()))
            ++removed;
    }
    return removed;
}

// The order of the steps matters: the replaced clock, speech and settings must be in place before
// the app is built, and the route must be set before the automatic plan can be made. Each early
// return goes through fail() and leaves the cleaning up to the destructors of the locals.
RideRenderer::Outcome RideRenderer::render(const Options &o)
{
    Outcome out;
    // Returns a copy of out, so whatever was noted before, such as cancelled, goes out with the
    // failure.
    const auto fail = [&out](const QString &place, const QString &message) {
        out.ok = false;
        out.place = place;
        out.message = message;
        return out;
    };
    Seams seams;
    removeAbandonedFolders(QDir::tempPath());

    // The program's settings, copied where this process reads its own.
    QTemporaryDir settingsDir(folderTemplate());
    if (!settingsDir.isValid())
        return fail(QDir::tempPath(),
            QStringLiteral("一時フォルダーを作れません (cannot make a temporary folder)"));
    const QString settings = o.settingsPath.isEmpty() ? programSettings() : o.settingsPath;
    // Missing settings are an error only when the caller named the file; without the program's own
    // file the ride goes on with nothing copied.
    if (QFileInfo(settings).exists()) {
        if (!QFileInfo(settings).isFile())
            return fail(
                settings, QStringLiteral("通常のファイルではありません (not a regular file)"));
        // Named after the running executable, which need not be called KirevoVoz4 as the source
        // file is.
        const QString copy = QDir(settingsDir.path())
                                 .filePath(AppInfo::executableBaseName() + QStringLiteral(".in4"));
        if (!QFile::copy(settings, copy))
            return fail(settings, QStringLiteral("読み込めません (cannot read)"));
    } else if (!o.settingsPath.isEmpty()) {
        return fail(settings, QStringLiteral("ありません (no such file)"));
    }
    SettingsLocation::setFolderOverride(settingsDir.path());

    std::unique_ptr<SoundDecoder> decoder = RecordModule::makeDecoder();
    if (!decoder)
        return fail(QString::fromLatin1(RecordModule::fileName()),
            QStringLiteral("録画の部品を読み込めません (cannot load the recording module)"));

    // The functions set below refer to the timeline, so it is declared before the app, which is
    // then destroyed first.
    RideTimeline timeline;
    const QDateTime start = o.startTime.isValid() ? o.startTime : QDateTime::currentDateTime();
    SystemClock::setElapsedSource([&timeline] { return timeline.nowMs(); });
    SystemClock::setFixedNow(start);
    SystemClock::setSleepHandler([&timeline](int ms) { timeline.wait(ms); });
    SpeechEngine::setFactory(
        [&timeline]() -> std::unique_ptr<SpeechEngine> {
            return RecordingSpeechEngine::create(timeline);
        },
        [] { return EspeakSpeechEngine::installed(); });
    MessageBox::setTestMode(true);

    auto device = std::make_unique<RecordingSoundDevice>(timeline, *decoder);
    // The device moves into the app; this reference lets problems() be read at the end, while the
    // app still lives.
    RecordingSoundDevice &sounds = *device;
    // A model chosen for the ride is applied to a copy of the user's choice,
    // so that the program's next start shows what the user chose.
    std::optional<QTemporaryDir> modelDir;
    if (o.model || o.pageSeconds) {
        modelDir.emplace(folderTemplate());
        if (!modelDir->isValid())
            return fail(QDir::tempPath(),
                QStringLiteral("一時フォルダーを作れません (cannot make a temporary folder)"));
        // load() and filePath() must come before the override, so that they still refer to the
        // user's own file; save() comes after it and writes to the copy.
        BoardModelSettings ride = BoardModelSettings::load();
        seams.modelFile = BoardModelSettings::filePath();
        BoardModelSettings::setFileOverride(modelDir->filePath(QStringLiteral("boardmodel.conf")));
        if (o.model)
            ride.model = *o.model;
        // A page time also turns the pages on, whatever the user's choice was.
        if (o.pageSeconds) {
            ride.pages = true;
            ride.pageSeconds = *o.pageSeconds;
        }
        ride.save();
    }

    KirevoApp app(std::make_unique<mdlSndAPI>(std::move(device)));
    app.setExitHandler([] {});
    app.start();
    QCoreApplication::processEvents();

    if (!o.fareFolder.isEmpty() || !o.tapeFolder.isEmpty()) {
        // The whole record is read, changed and given back, so the options not named here keep
        // their values.
        IniRecords::Settings records = app.optionValues();
        if (!o.fareFolder.isEmpty())
            records.folder.Text2[0] = o.fareFolder;
        if (!o.tapeFolder.isEmpty())
            records.folder.Text2[1] = o.tapeFolder;
        app.SetOptionInfo(records);
    }

    // Called before the frame size is taken, so a board resized here is recorded at its new size.
    if (o.beforeRide)
        o.beforeRide(app);
    PanelActions &panel = app.panel().actions();
    Form1 &board = app.board();

    std::unique_ptr<MediaEncoder> encoder;
    std::optional<StreamedFile> file;
    // A board of 400 by 100 at scale 2 gives frames of 800 by 200, the size the encoder is told to
    // expect.
    const QSize frameSize = board.size() * o.scale;
    // Without an output path nothing is encoded, but the ride still runs and the hooks still get
    // frames and sound.
    if (!o.outputPath.isEmpty()) {
        encoder = o.encoderFactory ? o.encoderFactory() : RecordModule::makeEncoder();
        if (!encoder)
            return fail(QString::fromLatin1(RecordModule::fileName()),
                QStringLiteral("録画の部品を読み込めません (cannot load the recording module)"));
        file.emplace(o.outputPath,
            o.outputIsStandardOutput ? StreamedFile::Mode::Straight : StreamedFile::Mode::Replace);
        QString reason;
        if (!file->open(&reason))
            return fail(o.outputPath, reason);
        MediaEncoder::Settings es;
        es.path = file->writePath();
        es.width = frameSize.width();
        es.height = frameSize.height();
        es.fps = o.fps;
        es.container = o.container;
        if (!encoder->start(es, &reason))
            return fail(o.outputPath, reason);
    }

    qint64 frameIndex = 0;
    qint64 audioDone = 0; // sample frames handed on
    // A first guess for progress() while the route is being set; the plan's real length replaces
    // it.
    qint64 planned = 3000;
    bool broken = false;
    // Whether the board changed after the last frame that showed it: the
    // route setting, or actions after the plan's last wait.
    bool unseen = true;
    std::vector<qint16> pcm;
    // Worked out from the index and not by adding up steps, so rounding does not build up: at 30
    // fps frames 1, 2 and 3 are due at 33, 66 and 100 ms.
    const auto frameMs = [&o](qint64 i) { return i * 1000 / o.fps; };
    // Mixes the sound from where the last call stopped up to until, so the pieces join without a
    // gap or an overlap. A position already reached adds nothing.
    const auto pushAudio = [&](qint64 until) {
        if (until <= audioDone)
            return;
        timeline.mix().render(audioDone, until - audioDone, pcm);
        audioDone = until;
        // Positions only grow, so what was just rendered is not asked for again.
        timeline.mix().forget(audioDone);
        if (o.audioHook)
            o.audioHook(pcm);
        // Once broken is set the encoder gets no more data, while the hook above still gets its
        // sound.
        if (encoder && !broken && !encoder->addAudio(pcm))
            broken = true;
    };
    // While the panel holds the GUI thread (a pause, a sound played to its
    // end) the board is not repainted: frames go on showing it as it stood.
    const auto advance = [&](qint64 target, bool held) {
        // The target itself is excluded: at 30 fps a move from 0 to 100 ms draws the frames at 0,
        // 33 and 66, and leaves the one at 100 to the next call.
        while (!broken && frameMs(frameIndex) < target) {
            if (o.cancelled && o.cancelled()) {
                out.cancelled = true;
                broken = true;
                break;
            }
            const qint64 t = frameMs(frameIndex);
            timeline.setNowMs(t);
            if (!held) {
                SystemClock::setFixedNow(start.addMSecs(t));
                // Real timers know nothing of the timeline, so the columns, the pages and the
                // board's timer are stepped by hand, once for each frame.
                for (ChimeiCtl_B *column : board.findChildren<ChimeiCtl_B *>())
                    column->frame();
                board.pages().advance();
                if (board.Timer1()->isActive())
                    board.Timer1_Timer();
            }
            const QImage frame = BoardFrame::render(board, o.scale);
            // The sound before this frame goes first; the sound during it follows with the next
            // frame or with the last push after the plan.
            pushAudio(AudioMix::frameAt(t));
            // A held frame does not count as showing a change.
            if (!held)
                unseen = false;
            if (o.frameHook)
                o.frameHook(frame, frameIndex);
            if (encoder && !broken && !encoder->addFrame(frame, frameIndex))
                broken = true;
            ++frameIndex;
            if (o.progress)
                o.progress(t, planned);
        }
        // Time ends on the target and not on the last frame: after a wait to 50 ms the next wait
        // counts from 50, though the last frame was at 33.
        timeline.setNowMs(target);
    };
    // Waits made inside the program's own code arrive here and count as held; the plan's waits
    // call advance() directly.
    timeline.setAdvancer([&](qint64 target) { advance(target, true); });

    timeline.setRecording(true);
    // The route and the starting stop go on the keypad's displays, and its
    // reset sets them, as the route list does.
    PanelActions::Result set;
    panel.setRoute(o.route, o.startStop, [&set](const PanelActions::Result &r) { set = r; });
    QCoreApplication::processEvents();
    if (!set.message.isEmpty())
        return fail(QStringLiteral("系統 %1").arg(o.route), set.message);
    // An empty message is no proof, since set is also empty when no result has come yet.
    if (!panel.state().routeSet)
        return fail(QStringLiteral("系統 %1").arg(o.route),
            QStringLiteral("系統を設定できません (the route could not be set)"));

    const QList<RideScript::Action> plan = o.script
        ? *o.script
        : RideScript::automatic(o.autoStopMs, app.dataIo().CurStopIndex + 1, app.dataIo().StopCount,
            app.tape().GetTapeCount());
    // The time already spent on setting the route is part of the total.
    planned = timeline.nowMs() + RideScript::plannedMs(plan);

    for (const RideScript::Action &a : plan) {
        if (broken)
            break;
        switch (a.kind) {
        case Kind::Wait: advance(timeline.nowMs() + a.ms, false); break;
        case Kind::WaitSpeech:
            // Lasts as long as the speech still has to run; with none left the target is the
            // present moment.
            advance(timeline.nowMs() + timeline.remainingMs(AudioMix::SpeechLane), false);
            break;
        case Kind::Forward: panel.forward(); break;
        case Kind::Back: panel.back(); break;
        case Kind::TapeNext: panel.announcementNext(); break;
        case Kind::TapeBack: panel.announcementBack(); break;
        case Kind::TapeStop: panel.announcementStop(); break;
        case Kind::LateNight: panel.setLateNight(a.value != 0); break;
        case Kind::Clear: panel.setCleared(a.value != 0); break;
        case Kind::Backlight: panel.setBacklight(a.value); break;
        }
        if (a.kind != Kind::Wait && a.kind != Kind::WaitSpeech)
            unseen = true;
        // Whatever the action queued is delivered before the next wait draws the board.
        QCoreApplication::processEvents();
        if (o.cancelled && o.cancelled()) {
            out.cancelled = true;
            broken = true;
        }
    }
    // The last frame is the one due before the end; a board that changed
    // after the last frame showed it (a plan of no time, actions after the
    // last wait) still gets one frame showing it.
    advance(std::max(timeline.nowMs(), frameMs(frameIndex + (unseen ? 1 : 0))), false);
    // The sound is filled up to the end of the last frame, so both streams end together: 90 frames
    // at 30 fps make 3000 ms.
    pushAudio(AudioMix::frameAt(frameMs(frameIndex)));
    out.frames = frameIndex;
    out.durationMs = frameMs(frameIndex);
    out.warnings = sounds.problems();
    // The advancer refers to locals that are destroyed before the app, so a wait while the app
    // closes must not reach it.
    timeline.setAdvancer({});

    if (out.cancelled) {
        // The pipeline is dropped unfinished, with what it wrote.
        encoder.reset();
        if (file)
            file->discard();
        return fail(o.outputPath,
            QStringLiteral("中断しました。何も書いていません (interrupted; nothing was written)"));
    }
    if (encoder) {
        QString reason;
        // Asked even when broken is set, because the reason comes from here. The file needs no
        // test below, as it is opened wherever an encoder is made.
        const bool finished = encoder->finish(&reason);
        if (!finished || broken) {
            if (reason.isEmpty())
                reason = QStringLiteral("書き込めません (cannot write)");
            file->discard();
            return fail(o.outputPath, reason);
        }
        if (!file->commit(&reason))
            return fail(o.outputPath, reason);
    }
    out.ok = true;
    return out;
}
