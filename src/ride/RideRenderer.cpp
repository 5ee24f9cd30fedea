#include "ride/RideRenderer.h"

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
#include "ride/RecordingSoundDevice.h"
#include "ride/RecordingSpeechEngine.h"
#include "ride/RideCaptionFiles.h"
#include "ride/RideTimeline.h"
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
    ~Seams()
    {
        SystemClock::setElapsedSource({});
        SystemClock::setSleepHandler({});
        SystemClock::setFixedNow(std::nullopt);
        SpeechEngine::setFactory({});
        MessageBox::setTestMode(false);
        SettingsLocation::setFolderOverride(QString());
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
    return QDir(QDir::tempPath())
        .filePath(QLatin1String(RideRenderer::FolderPrefix) + QString::number(::getpid())
            + QStringLiteral("-XXXXXX"));
}

using Options = RideRenderer::Options;

// Why a step of the ride could not be taken, and about what.
struct Failure
{
    QString place;
    QString message;
};
using Step = std::optional<Failure>;

RideRenderer::Outcome failed(RideRenderer::Outcome out, const Failure &failure)
{
    out.ok = false;
    out.place = failure.place;
    out.message = failure.message;
    return out;
}

Failure noTemporaryFolder()
{
    return {QDir::tempPath(),
        QStringLiteral("一時フォルダーを作れません (cannot make a temporary folder)")};
}

Failure noRecordingModule()
{
    return {QString::fromLatin1(RecordModule::fileName()),
        QStringLiteral("録画の部品を読み込めません (cannot load the recording module)")};
}

Failure boardTooLarge(const CanvasFrame::Style &canvas, QSize board)
{
    return {QStringLiteral("%1x%2").arg(canvas.size.width()).arg(canvas.size.height()),
        QStringLiteral("表示器 (%1×%2) が画面に入りません (the board does not fit the canvas)")
            .arg(board.width())
            .arg(board.height())};
}

// The program's settings, copied where this process reads its own.
Step copyProgramSettings(const Options &o, const QTemporaryDir &settingsDir)
{
    if (!settingsDir.isValid())
        return noTemporaryFolder();
    const QString settings = o.settingsPath.isEmpty() ? programSettings() : o.settingsPath;
    if (QFileInfo(settings).exists()) {
        if (!QFileInfo(settings).isFile())
            return Failure {
                settings, QStringLiteral("通常のファイルではありません (not a regular file)")};
        const QString copy = QDir(settingsDir.path())
                                 .filePath(AppInfo::executableBaseName() + QStringLiteral(".in4"));
        if (!QFile::copy(settings, copy))
            return Failure {settings, QStringLiteral("読み込めません (cannot read)")};
    } else if (!o.settingsPath.isEmpty()) {
        return Failure {settings, QStringLiteral("ありません (no such file)")};
    }
    SettingsLocation::setFolderOverride(settingsDir.path());
    return std::nullopt;
}

// The program's clock, pauses and speech run on the ride's timeline, and its
// message boxes are noted instead of waiting for a click.
void installClock(RideTimeline &timeline, const QDateTime &start)
{
    SystemClock::setElapsedSource([&timeline] { return timeline.nowMs(); });
    SystemClock::setFixedNow(start);
    SystemClock::setSleepHandler([&timeline](int ms) { timeline.wait(ms); });
    SpeechEngine::setFactory(
        [&timeline]() -> std::unique_ptr<SpeechEngine> {
            return RecordingSpeechEngine::create(timeline);
        },
        [] { return EspeakSpeechEngine::installed(); });
    MessageBox::setTestMode(true);
}

// A model chosen for the ride is applied to a copy of the user's choice,
// so that the program's next start shows what the user chose.
Step applyRideModel(const Options &o, Seams &seams, std::optional<QTemporaryDir> &modelDir)
{
    if (!o.model && !o.pageSeconds && !o.fares && !o.fareRows && !o.fourDigits)
        return std::nullopt;
    modelDir.emplace(folderTemplate());
    if (!modelDir->isValid())
        return noTemporaryFolder();
    BoardModelSettings ride = BoardModelSettings::load();
    seams.modelFile = BoardModelSettings::filePath();
    BoardModelSettings::setFileOverride(modelDir->filePath(QStringLiteral("boardmodel.conf")));
    if (o.model)
        ride.model = *o.model;
    if (o.pageSeconds) {
        ride.pages = true;
        ride.pageSeconds = *o.pageSeconds;
    }
    if (o.fares)
        ride.fares = *o.fares;
    if (o.fareRows)
        ride.fareRows = *o.fareRows;
    if (o.fourDigits)
        ride.fourDigits = *o.fourDigits;
    ride.save();
    return std::nullopt;
}

// Folders given for the ride stand in for the settings' own.
void applyFolders(KirevoApp &app, const Options &o)
{
    if (o.fareFolder.isEmpty() && o.tapeFolder.isEmpty())
        return;
    IniRecords::Settings records = app.optionValues();
    if (!o.fareFolder.isEmpty())
        records.folder.Text2[0] = o.fareFolder;
    if (!o.tapeFolder.isEmpty())
        records.folder.Text2[1] = o.tapeFolder;
    app.SetOptionInfo(records);
}

// The encoder and the file it writes, when the ride is written at all.
Step openOutput(const Options &o, QSize frameSize, std::unique_ptr<MediaEncoder> &encoder,
    std::optional<StreamedFile> &file)
{
    if (o.outputPath.isEmpty())
        return std::nullopt;
    encoder = o.encoderFactory ? o.encoderFactory() : RecordModule::makeEncoder();
    if (!encoder)
        return noRecordingModule();
    file.emplace(o.outputPath,
        o.outputIsStandardOutput ? StreamedFile::Mode::Straight : StreamedFile::Mode::Replace);
    QString reason;
    if (!file->open(&reason))
        return Failure {o.outputPath, reason};
    MediaEncoder::Settings es;
    es.path = file->writePath();
    es.width = frameSize.width();
    es.height = frameSize.height();
    es.fps = o.fps;
    es.container = o.container;
    if (!encoder->start(es, &reason))
        return Failure {o.outputPath, reason};
    return std::nullopt;
}

// The video's own clock: it takes a frame of the board whenever one falls
// due on the timeline, with the sound mixed up to it, and hands both to the
// hooks and the encoder.
class FrameClock
{
public:
    FrameClock(const Options &o, RideTimeline &timeline, Form1 &board, MediaEncoder *encoder,
        const QDateTime &start, const CanvasFrame *canvas)
        : m_o(o)
        , m_timeline(timeline)
        , m_board(board)
        , m_encoder(encoder)
        , m_canvas(canvas)
        , m_start(start)
    { }

    qint64 frameMs(qint64 i) const { return i * 1000 / m_o.fps; }
    qint64 frames() const { return m_frameIndex; }
    // True once the encoder refused something or the ride was cancelled.
    bool broken() const { return m_broken; }
    bool cancelled() const { return m_cancelled; }
    // The plan's waits, each StepParts of the whole.
    void setWaits(qint64 waits) { m_total = std::max<qint64>(waits, 1) * RideRenderer::StepParts; }
    // A wait of the plan of this length begins now; it is done at its end.
    void beginWait(qint64 lengthMs)
    {
        m_waitStart = m_timeline.nowMs();
        m_waitLength = lengthMs;
    }
    void endWait()
    {
        m_waitLength = -1;
        m_stepsDone = std::min(m_stepsDone + RideRenderer::StepParts, m_total);
    }
    // An action changed the board after the last frame that showed it.
    void boardChanged() { m_unseen = true; }
    // Told of each frame that shows the board as it stands.
    void setShownHook(std::function<void(qint64 index)> hook) { m_shown = std::move(hook); }

    // Asks whether the ride is to end now.
    void checkCancelled()
    {
        if (m_o.cancelled && m_o.cancelled()) {
            m_cancelled = true;
            m_broken = true;
        }
    }

    // Takes the frames due before target. While the panel holds the GUI
    // thread (a pause, a sound played to its end) the board is not
    // repainted: frames go on showing it as it stood.
    void advance(qint64 target, bool held)
    {
        while (!m_broken && frameMs(m_frameIndex) < target) {
            checkCancelled();
            if (m_cancelled)
                break;
            const qint64 t = frameMs(m_frameIndex);
            m_timeline.setNowMs(t);
            if (!held) {
                turnBoard(t);
                if (m_shown)
                    m_shown(m_frameIndex);
            }
            const QImage frame = m_canvas ? m_canvas->compose(BoardFrame::render(m_board, 1))
                                          : BoardFrame::render(m_board, m_o.scale);
            pushAudio(AudioMix::frameAt(t));
            if (!held)
                m_unseen = false;
            if (m_o.frameHook)
                m_o.frameHook(frame, m_frameIndex);
            if (m_encoder && !m_broken && !m_encoder->addFrame(frame, m_frameIndex))
                m_broken = true;
            ++m_frameIndex;
            tellProgress();
        }
        m_timeline.setNowMs(target);
    }

    // After the last frame, when the ride has ended whole.
    void tellEnd()
    {
        if (!m_broken && m_o.progress)
            m_o.progress({m_total, m_total, frameMs(m_frameIndex)});
    }

    // The last frame is the one due before the end; a board that changed
    // after the last frame showed it (a plan of no time, actions after the
    // last wait) still gets one frame showing it.
    void finish()
    {
        advance(std::max(m_timeline.nowMs(), frameMs(m_frameIndex + (m_unseen ? 1 : 0))), false);
        pushAudio(AudioMix::frameAt(frameMs(m_frameIndex)));
    }

private:
    // The share of the wait under way that the video has passed, short of
    // the whole until the ride has ended: a frame is never the last for sure.
    void tellProgress()
    {
        if (!m_o.progress)
            return;
        const qint64 videoMs = frameMs(m_frameIndex);
        qint64 part = 0;
        if (m_waitLength > 0)
            part = std::clamp<qint64>(
                (videoMs - m_waitStart) * RideRenderer::StepParts / m_waitLength, 0,
                RideRenderer::StepParts);
        m_told = std::max(m_told, std::min(m_stepsDone + part, m_total - 1));
        m_o.progress({m_told, m_total, videoMs});
    }

    // What the board's own timers would have done by t.
    void turnBoard(qint64 t)
    {
        SystemClock::setFixedNow(m_start.addMSecs(t));
        for (ChimeiCtl_B *column : m_board.findChildren<ChimeiCtl_B *>())
            column->frame();
        m_board.pages().advance();
        m_board.advanceFareTurn();
        if (m_board.Timer1()->isActive())
            m_board.Timer1_Timer();
    }

    void pushAudio(qint64 until)
    {
        if (until <= m_audioDone)
            return;
        m_timeline.mix().render(m_audioDone, until - m_audioDone, m_pcm);
        m_audioDone = until;
        m_timeline.mix().forget(m_audioDone);
        if (m_o.audioHook)
            m_o.audioHook(m_pcm);
        if (m_encoder && !m_broken && !m_encoder->addAudio(m_pcm))
            m_broken = true;
    }

    const Options &m_o;
    RideTimeline &m_timeline;
    Form1 &m_board;
    MediaEncoder *m_encoder;
    const CanvasFrame *m_canvas;
    const QDateTime m_start;
    qint64 m_frameIndex = 0;
    qint64 m_audioDone = 0; // sample frames handed on
    qint64 m_total = RideRenderer::StepParts;
    qint64 m_stepsDone = 0; // the waits ended, in parts
    qint64 m_waitStart = 0;
    qint64 m_waitLength = -1; // none under way
    qint64 m_told = 0;
    bool m_broken = false;
    bool m_cancelled = false;
    // Whether the board changed after the last frame that showed it: the
    // route setting, or actions after the plan's last wait.
    bool m_unseen = true;
    std::vector<qint16> m_pcm;
    std::function<void(qint64)> m_shown;
};

// Sets the route and the starting stop as the route list does; a route the
// program refuses ends the ride with the panel's own words.
Step setRoute(PanelActions &panel, const Options &o)
{
    PanelActions::Result set;
    panel.setRoute(o.route, o.startStop, [&set](const PanelActions::Result &r) { set = r; });
    QCoreApplication::processEvents();
    if (!set.message.isEmpty())
        return Failure {QStringLiteral("系統 %1").arg(o.route), set.message};
    if (!panel.state().routeSet)
        return Failure {QStringLiteral("系統 %1").arg(o.route),
            QStringLiteral("系統を設定できません (the route could not be set)")};
    return std::nullopt;
}

// The script given, else a stop after stop ride through the route.
QList<RideScript::Action> ridePlan(const Options &o, KirevoApp &app)
{
    return o.script ? *o.script
                    : RideScript::automatic(o.autoStopMs, app.dataIo().CurStopIndex + 1,
                        app.dataIo().StopCount, app.tape().GetTapeCount());
}

// One action of the plan, through the panel's one way in; a wait lets the
// video run on.
void perform(PanelActions &panel, const RideScript::Action &a, FrameClock &clock, RideTimeline &timeline)
{
    switch (a.kind) {
    case Kind::Wait:
    case Kind::WaitSpeech: {
        const qint64 length
            = a.kind == Kind::Wait ? a.ms : timeline.remainingMs(AudioMix::SpeechLane);
        clock.beginWait(length);
        clock.advance(timeline.nowMs() + length, false);
        clock.endWait();
        return;
    }
    case Kind::Forward: panel.forward(); break;
    case Kind::Back: panel.back(); break;
    case Kind::TapeNext: panel.announcementNext(); break;
    case Kind::TapeBack: panel.announcementBack(); break;
    case Kind::TapeStop: panel.announcementStop(); break;
    case Kind::LateNight: panel.setLateNight(a.value != 0); break;
    case Kind::Clear: panel.setCleared(a.value != 0); break;
    case Kind::Backlight: panel.setBacklight(a.value); break;
    }
    clock.boardChanged();
}

// Ends the file: a cancelled ride or one the encoder could not take writes
// nothing, else the file is finished and put in place.
Step finishOutput(const Options &o, const FrameClock &clock, std::unique_ptr<MediaEncoder> &encoder,
    std::optional<StreamedFile> &file)
{
    if (clock.cancelled()) {
        // The pipeline is dropped unfinished, with what it wrote.
        encoder.reset();
        if (file)
            file->discard();
        return Failure {o.outputPath,
            QStringLiteral("中断しました。何も書いていません (interrupted; nothing was written)")};
    }
    if (!encoder)
        return std::nullopt;
    QString reason;
    const bool finished = encoder->finish(&reason);
    if (!finished || clock.broken()) {
        if (reason.isEmpty())
            reason = QStringLiteral("書き込めません (cannot write)");
        file->discard();
        return Failure {o.outputPath, reason};
    }
    if (!file->commit(&reason))
        return Failure {o.outputPath, reason};
    return std::nullopt;
}

} // namespace

int RideRenderer::removeAbandonedFolders(const QString &folder)
{
    static const QRegularExpression name(
        QStringLiteral("^%1([1-9][0-9]{0,9})-[A-Za-z0-9]{6}$")
            .arg(QRegularExpression::escape(QLatin1String(FolderPrefix))));
    int removed = 0;
    const QFileInfoList entries
        = QDir(folder).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
    for (const QFileInfo &entry : entries) {
        const QRegularExpressionMatch match = name.match(entry.fileName());
        if (!match.hasMatch() || entry.isSymLink() || entry.ownerId() != ::getuid())
            continue;
        bool ok = false;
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
        const bool filesAlone = std::all_of(inside.begin(), inside.end(),
            [](const QFileInfo &f) { return f.isFile() || f.isSymLink(); });
        if (!filesAlone)
            continue;
        for (const QFileInfo &f : inside)
            dir.remove(f.fileName());
        if (QDir(folder).rmdir(entry.fileName()))
            ++removed;
    }
    return removed;
}

RideRenderer::Outcome RideRenderer::render(const Options &o)
{
    Outcome out;
    Seams seams;
    removeAbandonedFolders(QDir::tempPath());

    QTemporaryDir settingsDir(folderTemplate());
    if (auto failure = copyProgramSettings(o, settingsDir))
        return failed(out, *failure);
    std::unique_ptr<SoundDecoder> decoder = RecordModule::makeDecoder();
    if (!decoder)
        return failed(out, noRecordingModule());
    RideTimeline timeline;
    const QDateTime start = o.startTime.isValid() ? o.startTime : QDateTime::currentDateTime();
    installClock(timeline, start);
    auto device = std::make_unique<RecordingSoundDevice>(timeline, *decoder);
    RecordingSoundDevice &sounds = *device;
    std::optional<QTemporaryDir> modelDir;
    if (auto failure = applyRideModel(o, seams, modelDir))
        return failed(out, *failure);

    KirevoApp app(std::make_unique<mdlSndAPI>(std::move(device)));
    app.setExitHandler([] {});
    app.start();
    QCoreApplication::processEvents();
    applyFolders(app, o);
    if (o.beforeRide)
        o.beforeRide(app);
    PanelActions &panel = app.panel().actions();
    Form1 &board = app.board();

    std::optional<CanvasFrame> canvas;
    if (o.canvas) {
        canvas.emplace(*o.canvas, board.size());
        if (!canvas->fits())
            return failed(out, boardTooLarge(*o.canvas, board.size()));
    }
    std::unique_ptr<MediaEncoder> encoder;
    std::optional<StreamedFile> file;
    if (auto failure
        = openOutput(o, canvas ? canvas->size() : board.size() * o.scale, encoder, file))
        return failed(out, *failure);
    FrameClock clock(o, timeline, board, encoder.get(), start, canvas ? &*canvas : nullptr);
    RideCaptionFiles captions(o.fps);
    clock.setShownHook([&captions, &app](qint64 index) {
        const int stop = app.dataIo().CurStopIndex + 1;
        captions.seeStop(index, stop, app.dataIo().row(stop).StopName);
    });
    timeline.setAdvancer([&clock](qint64 target) { clock.advance(target, true); });

    timeline.setRecording(true);
    if (auto failure = setRoute(panel, o)) {
        out.cancelled = clock.cancelled();
        return failed(out, *failure);
    }
    const QList<RideScript::Action> plan = ridePlan(o, app);
    clock.setWaits(std::count_if(plan.begin(), plan.end(), [](const RideScript::Action &a) {
        return a.kind == Kind::Wait || a.kind == Kind::WaitSpeech;
    }));
    for (const RideScript::Action &a : plan) {
        if (clock.broken())
            break;
        perform(panel, a, clock, timeline);
        QCoreApplication::processEvents();
        clock.checkCancelled();
    }
    clock.finish();
    clock.tellEnd();
    out.frames = clock.frames();
    out.durationMs = clock.frameMs(clock.frames());
    out.warnings = sounds.problems();
    out.cancelled = clock.cancelled();
    timeline.setAdvancer({});
    out.captions = captions.ride(timeline.speeches(), out.frames);
    if (encoder && o.chapters && !clock.cancelled())
        out.chaptersInVideo = encoder->setChapters(RideCaptionFiles::chaptersFor(out.captions));
    if (encoder && (o.webVtt || o.srt) && !clock.cancelled())
        out.subtitlesInVideo = encoder->setSubtitles(RideCaptionFiles::subtitlesFor(out.captions));

    if (auto failure = finishOutput(o, clock, encoder, file))
        return failed(out, *failure);
    if (!o.outputPath.isEmpty() && !o.outputIsStandardOutput) {
        const RideCaptionFiles::Written side = RideCaptionFiles::write(out.captions,
            file->finalPath(), {o.webVtt, o.srt, o.stopCues, o.chapters});
        if (!side.ok) {
            // The video goes with them: the ride is published whole or not at all.
            QFile::remove(file->finalPath());
            return failed(out, {side.place, side.message});
        }
        out.sideFiles = side.paths;
    }
    out.ok = true;
    return out;
}
