// kirevo-record: renders a ride on the board into a video file.
//
// Exit codes: 0 done, 1 the input or output failed (one line on stderr),
// 2 the command line was wrong (usage on stderr).
#include "ToolOutput.h"
#include "board/BoardModel.h"
#include "board/PageTurner.h"
#include "platform/Fonts.h"
#include "platform/StreamedFile.h"
#include "platform/TextExcerpt.h"
#include "record/CanvasFrame.h"
#include "record/CanvasLayout.h"
#include "record/RecordModule.h"
#include "ride/RideRenderer.h"
#include "ride/RideScript.h"

#include <QApplication>
#include <QColor>
#include <QImage>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>

#include <csignal>
#include <cstdio>

#include <unistd.h>

namespace {

const char Usage[]
    = "使い方 / Usage:\n"
      "  kirevo-record [オプション] 系統番号 出力.webm|出力.mp4\n"
      "  kirevo-record [options] ROUTE OUT.webm|OUT.mp4\n"
      "\n"
      "本体と同じ運賃表示器・操作盤・サウンドで、系統の運行を動画に書きます。\n"
      "(renders a ride of the route with the program's own board, panel and sounds)\n"
      "\n"
      "  --stop N          始めの停留所 (starting stop; default 1)\n"
      "  --auto 秒         各停留所にその秒数、放送用データがあれば放送を順に (default 5)\n"
      "                    (that long at each stop; with the route's announcements,\n"
      "                    each one in turn with its chime, speech and step)\n"
      "  --script FILE     台本の動作を順に (timed actions from a script; docs/recording.md)\n"
      "  --settings FILE   設定ファイル (.in4; default: the one the program reads)\n"
      "  --fare-folder DIR 運賃データのフォルダー (the fare data folder)\n"
      "  --tape-folder DIR 放送用データのフォルダー (the announcement folder)\n"
      "  --scale K         倍率 1〜8 (whole scale; default 2)\n"
      "  --fps 30|60       毎秒のコマ数 (frames a second; default 30)\n"
      "  --model N         表示器のコマ数 32|40|60|80|100|150 (the board model;\n"
      "                    default: the one chosen in the program)\n"
      "  --pages 秒        ページ切り替えをその秒数ごとに (pages on, turning every\n"
      "                    that many seconds, 1 to 60)\n"
      "  --fares 種類      運賃の表示 cash|cash-ic|adult-child (the fares shown;\n"
      "                    default: the one chosen in the program)\n"
      "  --fare-rows 形    2 つの運賃を two (2 段) か turns (交互) で\n"
      "                    (two fares in two rows or in turns)\n"
      "  --digits 3|4      運賃のけた数 (digits of a fare box)\n"
      "  --format webm|mp4 形式 (default: from the output's name; WebM otherwise)\n"
      "  --preset web      動画サイト向けの MP4：H.264 High、索引を先頭に、AAC 48 kHz\n"
      "                    ステレオ 320 kb/s (MP4 for video sites: H.264 High, the index\n"
      "                    first so it plays while downloading, 48 kHz stereo AAC)\n"
      "  --preset baseline どの再生機でも再生できる MP4 (MP4 for old players; the default)\n"
      "  --start 日時      表示器の時計の始まり、例 2026-04-01T08:30\n"
      "                    (the board's clock at the start; default: now)\n"
      "  --subtitles[=vtt,srt]\n"
      "                    放送の字幕を 出力.vtt・出力.srt に (default: both)\n"
      "                    (subtitles of the announcements beside the output;\n"
      "                    WebVTT gives the readings as ruby, SRT plain text)\n"
      "  --stop-cues       字幕に各停留所の名前も (the stop's name as a cue at each step)\n"
      "  --chapters        停留所ごとのチャプターを動画 (WebM) と 出力.chapters.txt に\n"
      "                    (a chapter a stop, in the WebM file and listed beside it\n"
      "                    for video sites)\n"
      "  --canvas 大きさ    動画サイト向けの画面: 1080p (1920x1080)、2160p (3840x2160)、\n"
      "                    upright (1080x1920) か 幅x高さ。表示器は入る最大の整数倍で中央に\n"
      "                    (a frame for video sites: a preset or WIDTHxHEIGHT, even sides;\n"
      "                    the board at the largest whole scale that fits, centred;\n"
      "                    --scale is then not used)\n"
      "  --background 色|画像 画面の地: #203040 のような色か画像ファイル (default black)\n"
      "                    (the canvas's ground: a colour or a picture file)\n"
      "  --caption 文字    空いた所に一行 (a line of text in the free space: route,\n"
      "                    destination)\n"
      "  --progress        進み具合を「progress 済み 全体 動画ミリ秒」の行で標準エラーへ。\n"
      "                    済み÷全体が進んだ割合で、戻らず、終わったときだけ 1 になります\n"
      "                    (progress as lines \"progress DONE TOTAL VIDEO_MS\" on stderr:\n"
      "                    DONE/TOTAL is the share of the ride done, never going back and\n"
      "                    whole only at its end; VIDEO_MS the video so far)\n"
      "  --help            この説明 (this text)\n"
      "\n"
      "WebM (VP8 + Opus) はいつでも、MP4 (H.264 + AAC) は符号器があるとき書けます\n"
      "(gstreamer1.0-plugins-bad、x264enc は gstreamer1.0-plugins-ugly)。\n"
      "(WebM always; MP4 with gstreamer1.0-plugins-bad, or -ugly for x264enc)\n"
      "出力に - と書くと標準出力へ (WebM のみ)。(an output of - is standard output, WebM only)\n"
      "出力は全部書けたときだけ置かれます。(the output appears only when written whole)\n";

// A picture for the ground is a photo or a drawing, never near this size.
constexpr qint64 MaxPictureBytes = 64 * 1024 * 1024;

constexpr ToolOutput Tool(
    "kirevo-record", Usage, "読み込めません (cannot read)", "書き込めません (cannot write)");

// Writes value even when it returns false: text that isn't a number leaves 0 there, and one out of
// range leaves that number. Callers must therefore give up on false, as main does by returning the
// usage.
bool wholeNumber(const QString &text, int low, int high, int &value)
{
    bool ok = false;
    value = text.toInt(&ok);
    return ok && value >= low && value <= high;
}

// The subtitle files asked for: both without a list, else those listed.
bool subtitleFormats(const QString &list, bool listed, RideRenderer::Options &o)
{
    if (!listed) {
        o.webVtt = o.srt = true;
        return true;
    }
    // Empty parts are kept by split, so "--subtitles=" and "--subtitles=vtt," are refused. The
    // flags are only ever set, so giving the option twice adds up: vtt in one and srt in the other
    // asks for both.
    const QStringList names = list.toLower().split(QLatin1Char(','));
    for (const QString &name : names) {
        if (name == QLatin1String("vtt"))
            o.webVtt = true;
        else if (name == QLatin1String("srt"))
            o.srt = true;
        else
            return false;
    }
    return true;
}

// The progress bar, on a terminal only; or, for a program that runs the
// tool, a line a reader can take apart at each step of a thousandth.
class Progress
{
public:
    // The two forms exclude each other: asking for lines turns the bar off even on a terminal.
    // With neither, as when stderr goes to a file, show prints nothing.
    explicit Progress(bool lines)
        : m_lines(lines)
        , m_shown(!lines && ::isatty(STDERR_FILENO) == 1)
    { }
    void show(const RideRenderer::Progress &p)
    {
        // Both branches divide by the total, so a ride whose length isn't known yet is passed
        // over.
        if (p.total <= 0)
            return;
        if (m_lines) {
            // Of 50000, 1234 done is step 24, and the next line is due at 1250, step 25. This
            // keeps the output to about a thousand lines however many frames there are.
            const qint64 step = std::min<qint64>(1000, p.done * 1000 / p.total);
            if (step != m_lastStep) {
                m_lastStep = step;
                // The raw counts are printed, not the step, so the reader can work out a finer
                // share. The casts match %lld on platforms where qint64 is another type.
                std::fprintf(stderr, "progress %lld %lld %lld\n", static_cast<long long>(p.done),
                    static_cast<long long>(p.total), static_cast<long long>(p.videoMs));
                std::fflush(stderr);
            }
            return;
        }
        if (!m_shown)
            return;
        // Capped at 100 so that a count running past the total can't make the width of the empty
        // part below negative.
        const int percent = int(std::min<qint64>(100, p.done * 100 / p.total));
        if (percent == m_last)
            return;
        m_last = percent;
        // Rounds down over 30 places: 50% fills 15 and 99% fills 29, so the bar is full only at
        // 100%.
        const int filled = percent * 30 / 100;
        // The carriage return draws over the previous bar. The precision in %.*s prints only the
        // first part of each constant string, so hashes and blanks together always make 30 places.
        std::fprintf(stderr, "\r[%.*s%.*s] %3d%%", filled, "##############################",
            30 - filled, "                              ", percent);
        std::fflush(stderr);
    }
    // Moves off the bar's line, so that the messages after the ride start on a line of their own.
    // Does nothing when no bar was drawn.
    void end()
    {
        if (m_shown && m_last >= 0)
            std::fputs("\n", stderr);
    }

private:
    bool m_lines;
    bool m_shown;
    // -1 stands for nothing shown yet; it differs from 0, so the very first report is drawn even
    // at 0%. m_lastStep works the same way.
    int m_last = -1;
    qint64 m_lastStep = -1;
};

// The off-screen platform's notes (no window masks, no raising) say
// nothing to the user of a tool; only real failures are shown.
void quietMessages(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    // Debug, info and warning messages are dropped. After a fatal one Qt still ends the process
    // once this handler returns.
    if (type == QtCriticalMsg || type == QtFatalMsg)
        ToolOutput::printLine(stderr, message);
}

// The signal that asked the tool to stop; the handler can only set it.
volatile std::sig_atomic_t g_stopSignal = 0;

// Storing to a volatile sig_atomic_t is one of the few things allowed in a signal handler. The
// number is kept, not just a flag, so that main can name the signal in its message.
extern "C" void onStopSignal(int number)
{
    g_stopSignal = number;
}

// Ctrl+C, a termination or a closed terminal end the ride between two
// frames, so that the output and the temporary folders are taken away. The
// handler serves once: a second signal ends the tool at once, and what it
// leaves is removed by the next ride.
void catchStopSignals()
{
    for (const int number : {SIGINT, SIGTERM, SIGHUP}) {
        // Zeroed first, so that fields not set below hold no stray values.
        struct sigaction action = {};
        action.sa_handler = onStopSignal;
        sigemptyset(&action.sa_mask);
        // SA_RESETHAND puts back the default action of the signal once it has been delivered.
        // SA_RESTART lets an interrupted read or write carry on where the system supports it, so
        // the stop is noticed through the flag and not as a failed call.
        action.sa_flags = SA_RESETHAND | SA_RESTART;
        ::sigaction(number, &action, nullptr);
    }
}

// Used only for the message after a cancelled ride. Other numbers are printed as they are.
QString signalName(int number)
{
    switch (number) {
    case SIGINT: return QStringLiteral("SIGINT");
    case SIGTERM: return QStringLiteral("SIGTERM");
    case SIGHUP: return QStringLiteral("SIGHUP");
    default: return QStringLiteral("signal %1").arg(number);
    }
}

} // namespace

int main(int argc, char **argv)
{
    // Done first, so a signal that arrives while the options are still being read is remembered,
    // and the ride finds it through o.cancelled.
    catchStopSignals();
    // Installed before the application object, because the platform plugin can already print while
    // that is being built.
    qInstallMessageHandler(quietMessages);
    // The board is drawn off screen: no window opens and no display is needed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The constructor picks the platform plugin, so the environment variable has to be set before
    // this line.
    QApplication app(argc, argv);
    // The program's own voice and view settings are read as it reads them.
    QApplication::setApplicationName(QStringLiteral("KirevoVoz4"));
    // By default Qt quits the application when its last visible window closes; here the end of the
    // ride decides that.
    QApplication::setQuitOnLastWindowClosed(false);
    const QStringList args = app.arguments().mid(1);
    if (ToolOutput::asksForHelp(args))
        return Tool.help();

    // Collects what the command line asks for. Options not given keep the defaults of
    // RideRenderer::Options.
    RideRenderer::Options o;
    // Kept as text until all arguments are read, because their meaning depends on one another and
    // on the output name. That way the order of the options doesn't matter.
    QString scriptPath, format, preset, canvasText, background, caption;
    bool progressLines = false;
    QStringList positional;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &a = args[i];
        const bool hasValue = i + 1 < args.size();
        // Moves i on to the value, so it may be called once per option at most, and only after
        // hasValue was checked. Branches that quote the value in an error keep it in a variable
        // first.
        const auto value = [&]() -> QString { return args[++i]; };
        int n = 0;
        // Options that take no value have to be handled above the hasValue check, or they would
        // fail as the last argument.
        if (a == QLatin1String("--progress")) {
            progressLines = true;
            continue;
        }
        // A single - doesn't start with two dashes, so it counts as a positional argument and can
        // name standard output.
        if (!a.startsWith(QLatin1String("--")) || a == QLatin1String("--")) {
            if (a != QLatin1String("--")) {
                positional.append(a);
            } else {
                // Everything after a bare -- is positional, even if it starts with dashes. Setting
                // i to the end stops the loop.
                positional.append(args.mid(i + 1));
                i = args.size();
            }
            continue;
        }
        if (a == QLatin1String("--subtitles") || a.startsWith(QLatin1String("--subtitles="))) {
            // For "--subtitles=vtt,srt" the sign is at 11 and the list starts at 12. Without one,
            // indexOf gives -1 and the whole argument is passed, but the second parameter is then
            // false and the list is ignored.
            if (!subtitleFormats(a.mid(a.indexOf(QLatin1Char('=')) + 1), a.contains(QLatin1Char('=')), o))
                return Tool.usage(QStringLiteral("--subtitles= は vtt、srt かその両方です "
                                                 "(--subtitles= takes vtt, srt or vtt,srt)"));
            continue;
        }
        if (a == QLatin1String("--stop-cues")) {
            o.stopCues = true;
            continue;
        }
        if (a == QLatin1String("--chapters")) {
            o.chapters = true;
            continue;
        }
        // Everything from here on takes the next argument as its value, whatever it looks like, so
        // a caption may begin with dashes.
        if (!hasValue)
            return Tool.usage(QStringLiteral("%1 の値がありません (%1 needs a value)").arg(a));
        if (a == QLatin1String("--stop")) {
            if (!wholeNumber(value(), 1, 300, o.startStop))
                return Tool.usage(QStringLiteral("--stop は 1〜300 です (--stop takes 1 to 300)"));
        } else if (a == QLatin1String("--auto")) {
            bool ok = false;
            const double seconds = value().toDouble(&ok);
            if (!ok || !(seconds > 0 && seconds <= 3600))
                return Tool.usage(QStringLiteral("--auto は 0 より大きく 3600 以下の秒数です "
                                                 "(--auto takes seconds, up to 3600)"));
            // Seconds become whole milliseconds, cut off and not rounded: 2.5 is 2500.
            o.autoStopMs = qint64(seconds * 1000);
        } else if (a == QLatin1String("--script")) {
            scriptPath = value();
        } else if (a == QLatin1String("--settings")) {
            o.settingsPath = value();
        } else if (a == QLatin1String("--fare-folder")) {
            o.fareFolder = value();
        } else if (a == QLatin1String("--tape-folder")) {
            o.tapeFolder = value();
        } else if (a == QLatin1String("--scale")) {
            if (!wholeNumber(value(), 1, 8, o.scale))
                return Tool.usage(QStringLiteral("--scale は 1〜8 です (--scale takes 1 to 8)"));
        } else if (a == QLatin1String("--fps")) {
            // The range check catches text that isn't a number; the two comparisons then rule out
            // the values in between.
            if (!wholeNumber(value(), 30, 60, n) || (n != 30 && n != 60))
                return Tool.usage(QStringLiteral("--fps は 30 か 60 です (--fps takes 30 or 60)"));
            o.fps = n;
        } else if (a == QLatin1String("--model")) {
            const QString text = value();
            // The keys carry a prefix the user doesn't type: 40 is looked up as led40.
            o.model = BoardModel::fromKey(QStringLiteral("led") + text);
            if (!o.model)
                return Tool.usage(QStringLiteral("--model は 32、40、60、80、100、150 のどれかです "
                                                 "(--model takes 32, 40, 60, 80, 100 or 150): %1")
                                      .arg(TextExcerpt::cut(text)));
        } else if (a == QLatin1String("--pages")) {
            // The bounds come from PageTurner, but the message spells out 1 to 60, so a change
            // there needs a change here.
            if (!wholeNumber(value(), PageTurner::MinSeconds, PageTurner::MaxSeconds, n))
                return Tool.usage(
                    QStringLiteral("--pages は 1〜60 の秒数です (--pages takes 1 to 60 seconds)"));
            o.pageSeconds = n;
        } else if (a == QLatin1String("--fares")) {
            const QString text = value();
            o.fares = FareDisplay::choiceFromKey(text);
            if (!o.fares)
                return Tool.usage(QStringLiteral("--fares は cash、cash-ic、adult-child のどれかです "
                                                 "(--fares takes cash, cash-ic or adult-child): %1")
                                      .arg(TextExcerpt::cut(text)));
        } else if (a == QLatin1String("--fare-rows")) {
            const QString text = value();
            o.fareRows = FareDisplay::rowsFromKey(text);
            if (!o.fareRows)
                return Tool.usage(QStringLiteral("--fare-rows は two か turns です "
                                                 "(--fare-rows takes two or turns): %1")
                                      .arg(TextExcerpt::cut(text)));
        } else if (a == QLatin1String("--digits")) {
            if (!wholeNumber(value(), 3, 4, n))
                return Tool.usage(
                    QStringLiteral("--digits は 3 か 4 です (--digits takes 3 or 4)"));
            // Set only when the option is given, so without it the choice is left to the
            // renderer's default.
            o.fourDigits = n == 4;
        } else if (a == QLatin1String("--format")) {
            format = value().toLower();
            if (format != QLatin1String("webm") && format != QLatin1String("mp4"))
                return Tool.usage(
                    QStringLiteral("--format は webm か mp4 です (--format takes webm or mp4)"));
        } else if (a == QLatin1String("--preset")) {
            preset = value().toLower();
            if (preset != QLatin1String("web") && preset != QLatin1String("baseline"))
                return Tool.usage(QStringLiteral(
                    "--preset は web か baseline です (--preset takes web or baseline)"));
        } else if (a == QLatin1String("--start")) {
            const QString text = value();
            // A time written without an offset is taken as local time.
            o.startTime = QDateTime::fromString(text, Qt::ISODate);
            if (!o.startTime.isValid())
                return Tool.usage(QStringLiteral("--start が読めません (--start takes a date and "
                                                 "time like 2026-04-01T08:30): %1")
                                      .arg(text));
        } else if (a == QLatin1String("--canvas")) {
            canvasText = value();
            // Parsed here only to refuse a bad size at once; the result is worked out again below,
            // when the canvas is put together.
            if (!CanvasLayout::parse(canvasText))
                return Tool.usage(QStringLiteral("--canvas は 1080p、2160p、upright か 偶数の幅x高さ "
                                                 "(16〜%1) です (--canvas takes a preset or even "
                                                 "WIDTHxHEIGHT): %2")
                                      .arg(CanvasLayout::MaxSide)
                                      .arg(TextExcerpt::cut(canvasText)));
        } else if (a == QLatin1String("--background")) {
            background = value();
        } else if (a == QLatin1String("--caption")) {
            caption = value();
        } else {
            return Tool.usage(QStringLiteral("知らないオプションです (unknown option): %1").arg(a));
        }
    }
    // Exactly two are needed, the route and then the output.
    if (positional.size() != 2)
        return Tool.usage();
    o.route = positional[0];
    o.outputIsStandardOutput = ToolOutput::isStandardOutput(positional[1]);
    // The encoder is given a path in either case: on Linux this one opens the process's own
    // standard output. Messages must use "-" instead, since the user never typed this path.
    o.outputPath = o.outputIsStandardOutput ? QStringLiteral("/proc/self/fd/1") : positional[1];
    // Only ASCII digits pass. The route stays text, so leading zeros are kept.
    static const QRegularExpression routeDigits(QStringLiteral("^[0-9]{1,5}$"));
    if (!routeDigits.match(o.route).hasMatch())
        return Tool.usage(
            QStringLiteral("系統番号は 1〜5 桁の数字です (the route is 1 to 5 digits): %1")
                .arg(o.route));
    // A preset is an MP4's: it chooses the format when nothing else does.
    if (format.isEmpty())
        format = !preset.isEmpty() || o.outputPath.endsWith(QLatin1String(".mp4"), Qt::CaseInsensitive)
            ? QStringLiteral("mp4")
            : QStringLiteral("webm");
    // Can only happen when --format webm was given as well, since a preset alone has already
    // chosen mp4.
    if (!preset.isEmpty() && format != QLatin1String("mp4"))
        return Tool.usage(QStringLiteral(
            "--preset は MP4 のものです (--preset is for MP4; the output is WebM)"));
    // No preset and --preset baseline end in the same container; only web chooses the other MP4
    // form.
    o.container = format != QLatin1String("mp4") ? MediaEncoder::Container::WebM
        : preset == QLatin1String("web")         ? MediaEncoder::Container::Mp4Web
                                                 : MediaEncoder::Container::Mp4;
    // MP4 writes its index over the file's start when it ends: only a file can take that.
    if (MediaEncoder::isMp4(o.container)
        && (o.outputIsStandardOutput
            || (QFileInfo::exists(o.outputPath) && !QFileInfo(o.outputPath).isFile())))
        return Tool.usage(QStringLiteral("MP4 は通常のファイルにだけ書けます。パイプには WebM を "
                                         "(MP4 needs a regular file; use WebM for a pipe)"));

    // These lists are named after the output file, and standard output has no name to put them
    // beside.
    if ((o.webVtt || o.srt || o.chapters) && o.outputIsStandardOutput)
        return Tool.usage(QStringLiteral("字幕とチャプターの一覧はファイルの出力の横に書きます "
                                         "(subtitles and chapter lists go beside an output "
                                         "file, not standard output)"));
    // The stop names are cues within the subtitles, so without a subtitle file they would have
    // nowhere to go.
    if (o.stopCues && !o.webVtt && !o.srt)
        return Tool.usage(QStringLiteral("--stop-cues は --subtitles と使います "
                                         "(--stop-cues needs --subtitles)"));

    // Refused, not ignored, so that a forgotten --canvas is noticed before a long ride is
    // rendered.
    if (canvasText.isEmpty() && (!background.isEmpty() || !caption.isEmpty()))
        return Tool.usage(QStringLiteral("--background と --caption は --canvas と使います "
                                         "(--background and --caption go with --canvas)"));
    if (!canvasText.isEmpty()) {
        CanvasFrame::Style style;
        // Can be dereferenced without a check because the same text was parsed successfully while
        // the options were read.
        style.size = *CanvasLayout::parse(canvasText);
        style.caption = caption;
        // A file is tried before a colour, so a file called red in the current folder wins over
        // the colour red. An empty background matches neither branch and leaves the style's own
        // default.
        if (QFileInfo(background).isFile()) {
            QByteArray bytes;
            if (const int status = Tool.readFile(background, bytes, MaxPictureBytes); status != 0)
                return status;
            // The picture's format is found from its content, and the image is null when no reader
            // can decode it.
            style.picture = QImage::fromData(bytes);
            if (style.picture.isNull())
                return Tool.fail(background,
                    QStringLiteral("画像として読めません (not a picture that can be read)"));
        } else if (!background.isEmpty()) {
            // Takes names such as red as well as #203040. A mistyped file name ends up here too,
            // which is why the message mentions both.
            style.colour = QColor::fromString(background);
            if (!style.colour.isValid())
                return Tool.usage(QStringLiteral("--background は色 (#203040 など) か画像ファイル"
                                                 "です (--background takes a colour or a picture "
                                                 "file): %1")
                                      .arg(TextExcerpt::cut(background)));
        }
        // Set only when --canvas was given.
        o.canvas = style;
    }
    if (!scriptPath.isEmpty()) {
        QByteArray bytes;
        if (const int status = Tool.readFile(scriptPath, bytes, RideScript::MaxBytes + 1);
            status != 0)
            return status;
        const RideScript::Result script = RideScript::parse(bytes);
        // An error without a line number concerns the script as a whole, so only the path is named
        // then.
        if (!script.ok())
            return Tool.fail(script.errorLine > 0
                    ? QStringLiteral("%1:%2").arg(scriptPath).arg(script.errorLine)
                    : scriptPath,
                script.error);
        o.script = script.actions;
    }
    // Stops before anything is written over a file the ride reads. The paths are made absolute
    // first: from /data, ride.txt and /data/ride.txt count as the same file.
    for (const QString &input : {scriptPath, o.settingsPath, background}) {
        if (!input.isEmpty()
            && QFileInfo(input).absoluteFilePath() == QFileInfo(o.outputPath).absoluteFilePath())
            return Tool.fail(o.outputPath,
                QStringLiteral("入力と同じファイルです (the output is one of the inputs)"));
    }
    // Asked before the ride starts, so a missing encoder is reported at once. The two MP4 forms
    // have separate messages because they need different packages.
    if (o.container == MediaEncoder::Container::Mp4Web && !RecordModule::canEncode(o.container))
        return Tool.fail(o.outputPath,
            QStringLiteral("動画サイト向け MP4 の符号器がありません。gstreamer1.0-plugins-ugly "
                           "(x264enc) と gstreamer1.0-plugins-bad (voaacenc) を入れてください "
                           "(no encoder for --preset web: install gstreamer1.0-plugins-ugly "
                           "and gstreamer1.0-plugins-bad)"));
    if (o.container == MediaEncoder::Container::Mp4 && !RecordModule::canEncode(o.container))
        return Tool.fail(o.outputPath,
            QStringLiteral(
                "MP4 の符号器がありません。gstreamer1.0-plugins-bad (openh264enc, voaacenc) "
                "と、あれば gstreamer1.0-plugins-ugly (x264enc) を入れてください "
                "(no H.264/AAC encoder: install gstreamer1.0-plugins-bad, and "
                "gstreamer1.0-plugins-ugly for x264enc)"));

    // What a killed ride of this output left beside it (SIGKILL gives the
    // tool no chance to take it away) goes before the new one is written.
    if (!o.outputIsStandardOutput)
        StreamedFile::removeAbandoned(o.outputPath);

    Fonts::installSubstitutions();
    // Declared outside the callback, which holds it by reference, so it must outlive the render
    // call below.
    Progress progress(progressLines);
    o.progress = [&progress](const RideRenderer::Progress &p) { progress.show(p); };
    // Only reads the flag set by onStopSignal, so the renderer can ask as often as it likes.
    o.cancelled = [] { return g_stopSignal != 0; };
    // Runs the whole ride and returns when it is finished, cancelled or failed.
    const RideRenderer::Outcome outcome = RideRenderer::render(o);
    progress.end();
    // Sounds that can't be decoded don't change the exit code. They are listed before the outcome
    // is looked at, so they also show for a ride that failed.
    for (const QString &warning : outcome.warnings)
        Tool.error(
            QStringLiteral("警告 (warning): 鳴らせない音 (a sound that cannot be decoded): %1")
                .arg(warning));
    // Tested before outcome.ok, so that a stopped ride is reported with its signal and not as a
    // failure of the encoder.
    if (outcome.cancelled)
        return Tool.fail(o.outputIsStandardOutput ? QStringLiteral("-") : o.outputPath,
            QStringLiteral(
                "%1 で中断しました。何も書いていません (stopped by %1; nothing was written)")
                .arg(signalName(int(g_stopSignal))));
    if (!outcome.ok)
        return Tool.fail(outcome.place, outcome.message);
    // When the video itself goes to standard output, a line of text there would end up in the
    // stream.
    if (!o.outputIsStandardOutput)
        ToolOutput::printLine(stdout,
            QStringLiteral("%1: %2 コマ、%3 秒 (%2 frames, %3 s)")
                .arg(o.outputPath)
                .arg(outcome.frames)
                .arg(double(outcome.durationMs) / 1000.0, 0, 'f', 2));
    // Standard output is free for these names: subtitles and chapters together with a video on
    // standard output were refused above.
    for (const QString &side : outcome.sideFiles)
        ToolOutput::printLine(stdout, side);
    // The ride still counts as done: the chapter list beside the video was written, so this is a
    // note on stdout and the exit code stays 0.
    if (o.chapters && !outcome.chaptersInVideo)
        ToolOutput::printLine(stdout,
            QStringLiteral("この形式の動画にはチャプターを入れられません。一覧だけ書きました "
                           "(this container holds no chapters; only the list was written)"));
    return 0;
}
