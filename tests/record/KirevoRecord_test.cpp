#include "FullDisk.h"
#include "MediaReadBack.h"
#include "RecordFixture.h"
#include "board/BuiltInPanel.h"
#include "platform/StreamedFile.h"
#include "record/RecordModule.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QSet>

#include <QTest>

#include <cmath>
#include <csignal>

#include <sys/stat.h>

#include <sys/types.h>
#include <unistd.h>

namespace {

// What an MP4's boxes say about how it plays: the order of the top-level
// boxes, the H.264 profile and the sound's format, read from the bytes.
struct Mp4Boxes
{
    QStringList topLevel;
    int profileIdc = -1;
    int channels = -1;
    int sampleRate = -1;
    int audioObjectType = -1; // 0x40: AAC
    quint32 audioAverageBitrate = 0;

    static quint32 be32(const QByteArray &b, qsizetype at)
    {
        return quint32(quint8(b[at])) << 24 | quint32(quint8(b[at + 1])) << 16
            | quint32(quint8(b[at + 2])) << 8 | quint32(quint8(b[at + 3]));
    }

    // Walks the boxes in [from, to); `depth` 0 is the file itself.
    void walk(const QByteArray &b, qsizetype from, qsizetype to, int depth)
    {
        static const QSet<QByteArray> containers {"moov", "trak", "mdia", "minf", "stbl"};
        qsizetype at = from;
        while (at + 8 <= to) {
            qsizetype size = be32(b, at);
            const QByteArray type = b.mid(at + 4, 4);
            qsizetype header = 8;
            if (size == 1 && at + 16 <= to) {
                size = qsizetype(quint64(be32(b, at + 8)) << 32 | be32(b, at + 12));
                header = 16;
            } else if (size == 0) {
                size = to - at;
            }
            if (size < header || at + size > to)
                return;
            if (depth == 0)
                topLevel.append(QString::fromLatin1(type));
            const qsizetype body = at + header;
            if (containers.contains(type))
                walk(b, body, at + size, depth + 1);
            else if (type == "stsd")
                walk(b, body + 8, at + size, depth + 1);
            else if (type == "avc1")
                walk(b, body + 78, at + size, depth + 1);
            else if (type == "avcC" && body + 2 <= at + size)
                profileIdc = quint8(b[body + 1]);
            else if (type == "mp4a" && body + 28 <= at + size) {
                channels = int(be32(b, body + 16) >> 16);
                sampleRate = int(be32(b, body + 24) >> 16);
                walk(b, body + 28, at + size, depth + 1);
            } else if (type == "esds") {
                // The decoder's descriptor (tag 4): its object type, then
                // the buffer size, the highest and the average rate.
                const qsizetype tag = b.indexOf(char(4), body + 4);
                qsizetype p = tag + 1;
                while (p < at + size && (quint8(b[p]) & 0x80))
                    ++p;
                ++p;
                if (tag >= 0 && p + 13 <= at + size) {
                    audioObjectType = quint8(b[p]);
                    audioAverageBitrate = be32(b, p + 9);
                }
            }
            at += size;
        }
    }

    static Mp4Boxes read(const QString &path)
    {
        Mp4Boxes boxes;
        QFile file(path);
        if (file.open(QIODevice::ReadOnly)) {
            const QByteArray bytes = file.readAll();
            boxes.walk(bytes, 0, bytes.size(), 0);
        }
        return boxes;
    }
};

class KirevoRecordTest : public RecordFixture
{
protected:
    struct Run
    {
        int exitCode = -1;
        QString out, err;
    };

    // The tool as a shell starts it, with a home and a temporary folder of
    // the test's own.
    void prepare(QProcess &p, const QStringList &args) const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The user's own voice and folders stay out of reach.
        env.insert(QStringLiteral("HOME"), data.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), data.filePath(QStringLiteral("config")));
        env.insert(QStringLiteral("TMPDIR"), tmp());
        env.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
        p.setProcessEnvironment(env);
        p.setWorkingDirectory(data.path());
        p.setProgram(QStringLiteral(KIREVO_BINARY_DIR "/kirevo-record"));
        p.setArguments(args);
    }

    QString tmp() const
    {
        const QString folder = data.filePath(QStringLiteral("tmp"));
        QDir().mkpath(folder);
        return folder;
    }

    Run run(const QStringList &args, const QString &stdoutFile = {})
    {
        QProcess p;
        if (!stdoutFile.isEmpty())
            p.setStandardOutputFile(stdoutFile);
        prepare(p, args);
        p.start();
        Run r;
        if (!p.waitForFinished(240000)) {
            ADD_FAILURE() << "kirevo-record did not finish";
            p.kill();
            p.waitForFinished();
            return r;
        }
        r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -2;
        r.out = QString::fromUtf8(p.readAllStandardOutput());
        r.err = QString::fromUtf8(p.readAllStandardError());
        return r;
    }

    // Scale 1 keeps video pixels equal to board pixels, which boxLight relies on. Callers append
    // the output name, and further options before it.
    QStringList common(const QString &script) const
    {
        return {QStringLiteral("--settings"), settings(), QStringLiteral("--script"), script,
            QStringLiteral("--scale"), QStringLiteral("1"), QStringLiteral("7")};
    }

    // Every call overwrites the same ride.txt, so a script is valid until the next call.
    QString script(const QByteArray &text) const
    {
        write(QStringLiteral("ride.txt"), text);
        return data.filePath(QStringLiteral("ride.txt"));
    }

    // The mean brightness of each of the first eight fare boxes: what an
    // eye sees lit, which the encoder's colour loss leaves alone.
    static std::vector<double> boxLight(const QImage &image)
    {
        // Entry 0 belongs to box 1, as the boxes are numbered from 1. QRect's bottom and right are
        // still inside the box, hence the <= in the loops.
        std::vector<double> light;
        for (int i = 1; i <= 8; ++i) {
            const QRect box = BuiltInPanel::fareBoxRect(i);
            double sum = 0;
            for (int y = box.top(); y <= box.bottom(); ++y) {
                for (int x = box.left(); x <= box.right(); ++x)
                    sum += qGray(image.pixel(x, y));
            }
            light.push_back(sum / (box.width() * box.height()));
        }
        return light;
    }

    // The share, in percent, of the pixels of one of the first eight fare
    // boxes that are lit in one picture and not in the other, in the box
    // where most are: the digits' own shapes, where brightness alone tells
    // neither one row of fares from two nor three digits from four. A lit
    // segment is brighter than the dark ones and the box's ground.
    static double unlike(const QImage &a, const QImage &b)
    {
        const auto lit
            = [](const QImage &image, int x, int y) { return qGray(image.pixel(x, y)) > 140; };
        double most = 0;
        for (int i = 1; i <= 8; ++i) {
            const QRect box = BuiltInPanel::fareBoxRect(i);
            int differ = 0;
            for (int y = box.top(); y <= box.bottom(); ++y) {
                for (int x = box.left(); x <= box.right(); ++x)
                    differ += lit(a, x, y) != lit(b, x, y);
            }
            most = std::max(most, 100.0 * differ / (box.width() * box.height()));
        }
        return most;
    }

    // The largest difference of any one box. A mean over all eight would hide a single box that
    // shows the wrong thing.
    static double farthest(const QImage &a, const QImage &b)
    {
        const std::vector<double> p = boxLight(a), q = boxLight(b);
        double most = 0;
        for (std::size_t i = 0; i < p.size(); ++i)
            most = std::max(most, std::abs(p[i] - q[i]));
        return most;
    }

    // Root mean square of the left channel over frames [from, to).
    static double loudness(const std::vector<qint16> &audio, std::size_t from, std::size_t to)
    {
        double sum = 0;
        // Only even indices are read, which are the left samples. Audio that ends early counts as
        // silence, since the sum is divided by the full span asked for; to must not be below from,
        // as the difference is unsigned.
        for (std::size_t i = from; i < to && i * 2 < audio.size(); ++i)
            sum += double(audio[i * 2]) * audio[i * 2];
        return std::sqrt(sum / double(std::max<std::size_t>(to - from, 1)));
    }
};

} // namespace

TEST_F(KirevoRecordTest, TheVideoPlaysWithTheStopsFramesAndTheStepSound)
{
    const QString out = data.filePath(QStringLiteral("ride.webm"));
    const Run r = run(common(script("wait 1\nforward\nwait 1\n")) << out);
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    // The lamp test lasts until 3 s and the script steps forward at 4 s, so 3500 ms shows the
    // first stop and 4500 ms the second.
    const MediaReadBack video = MediaReadBack::read(out, {3500, 4500});
    ASSERT_TRUE(video.ok) << video.error.toStdString();
    // 3 s of lamp test and the script's 2 s at 30 frames a second.
    EXPECT_EQ(video.frames, 150);
    // Frame 150 starts after 149 others: 149 / 30 s = 4966.7 ms.
    EXPECT_NEAR(double(video.lastFramePtsMs), 4966.7, 1.0);
    ASSERT_EQ(video.at.size(), 2u);
    const QImage one = boardAt(1), two = boardAt(2);
    // Each box as bright as on the board at its stop, and a lit box where
    // the other stop has a dark one.
    ASSERT_GT(farthest(one, two), 10);
    // The encoder shifts brightness by about 3; a wrong stop is twice that.
    EXPECT_LT(farthest(video.at.at(3500), one), 5);
    EXPECT_GT(farthest(video.at.at(3500), two), 6);
    EXPECT_LT(farthest(video.at.at(4500), two), 5);
    EXPECT_GT(farthest(video.at.at(4500), one), 6);

    // The step sound at 4 s, silence before it and after it.
    const std::size_t step = 4 * 48000;
    // Two values a frame for 5 s, with up to 1000 frames allowed to be missing at the end.
    ASSERT_GE(video.audio.size(), std::size_t(5 * 48000 * 2 - 2000));
    // The quiet windows keep clear of the sound by 2400 frames (50 ms) before it and 4800 (100 ms)
    // after it, because lossy coding smears its edges.
    EXPECT_LT(loudness(video.audio, 0, step - 2400), 30);
    EXPECT_GT(loudness(video.audio, step, step + StepSoundFrames), 1500);
    EXPECT_LT(loudness(video.audio, step + StepSoundFrames + 4800, 5 * 48000 - 2400), 30);
}

TEST_F(KirevoRecordTest, AnMp4NameGivesAnMp4WhereItsEncodersAreInstalled)
{
    const QString out = data.filePath(QStringLiteral("ride.mp4"));
    const Run r = run(common(script("wait 1\nforward\nwait 1\n")) << out);
    // The run comes first, so that without the encoders the failure itself is tested too: it must
    // name the package to install and leave no file.
    if (!RecordModule::canEncode(MediaEncoder::Container::Mp4)) {
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_TRUE(r.err.contains(QStringLiteral("gstreamer1.0-plugins-ugly")))
            << r.err.toStdString();
        EXPECT_FALSE(QFile::exists(out));
        GTEST_SKIP() << "no H.264 and AAC encoders here";
    }
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    QFile file(out);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // An MP4 file begins with a four-byte box size followed by the type "ftyp".
    EXPECT_EQ(file.read(12).mid(4, 4), QByteArray("ftyp"));
    const MediaReadBack video = MediaReadBack::read(out, {4500});
    ASSERT_TRUE(video.ok) << video.error.toStdString();
    EXPECT_EQ(video.frames, 150);
    ASSERT_EQ(video.at.size(), 1u);
    EXPECT_LT(farthest(video.at.at(4500), boardAt(2)), 5);
    EXPECT_GT(loudness(video.audio, 4 * 48000, 4 * 48000 + StepSoundFrames), 1500);
}

// The web preset is for video sites: High profile, the index before the
// pictures so that it plays while downloading, and 48 kHz stereo AAC at the
// rate the sites ask for. The plain MP4 stays baseline for old players.
TEST_F(KirevoRecordTest, TheWebPresetWritesHighProfileWithTheIndexFirstAndTheBaselineStays)
{
    struct Case
    {
        const char *name;
        QStringList options;
        MediaEncoder::Container container;
        int profileIdc;
        bool indexFirst;
        quint32 leastAudioRate;
    };
    const Case cases[] = {
        {"web.mp4", {QStringLiteral("--preset"), QStringLiteral("web")},
            MediaEncoder::Container::Mp4Web, 100, true, 300000},
        {"web-by-preset-alone.out", {QStringLiteral("--preset"), QStringLiteral("WEB")},
            MediaEncoder::Container::Mp4Web, 100, true, 300000},
        {"plain.mp4", {}, MediaEncoder::Container::Mp4, 66, false, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        if (!RecordModule::canEncode(c.container)) {
            ADD_FAILURE() << "no encoder for " << c.name << " here (deps/video.txt)";
            continue;
        }
        const QString folder = data.filePath(QStringLiteral("out-%1").arg(QLatin1String(c.name)));
        ASSERT_TRUE(QDir().mkpath(folder));
        const QString out = QDir(folder).filePath(QLatin1String(c.name));
        const Run r = run(QStringList(c.options) << common(script("wait 1\nforward\nwait 1\n")) << out);
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        // The muxer's scratch file went with the end of the writing.
        EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList {QLatin1String(c.name)});
        const Mp4Boxes boxes = Mp4Boxes::read(out);
        const qsizetype moov = boxes.topLevel.indexOf(QStringLiteral("moov"));
        const qsizetype mdat = boxes.topLevel.indexOf(QStringLiteral("mdat"));
        ASSERT_GE(moov, 0) << boxes.topLevel.join(QLatin1Char(' ')).toStdString();
        ASSERT_GE(mdat, 0) << boxes.topLevel.join(QLatin1Char(' ')).toStdString();
        EXPECT_EQ(boxes.topLevel.first(), QStringLiteral("ftyp"));
        if (c.indexFirst) {
            EXPECT_LT(moov, mdat) << boxes.topLevel.join(QLatin1Char(' ')).toStdString();
        }
        EXPECT_EQ(boxes.profileIdc, c.profileIdc);
        EXPECT_EQ(boxes.channels, 2);
        EXPECT_EQ(boxes.sampleRate, 48000);
        EXPECT_EQ(boxes.audioObjectType, 0x40);
        EXPECT_GE(boxes.audioAverageBitrate, c.leastAudioRate);
        // It plays: every frame, and the step sound where the press was.
        const MediaReadBack video = MediaReadBack::read(out);
        ASSERT_TRUE(video.ok) << video.error.toStdString();
        EXPECT_EQ(video.frames, 150);
        EXPECT_GT(loudness(video.audio, 4 * 48000, 4 * 48000 + StepSoundFrames), 1500);
    }
    // A preset is an MP4's: a WebM output with one is a usage error.
    const QString webm = data.filePath(QStringLiteral("ride.webm"));
    const Run clash = run(QStringList {QStringLiteral("--preset"), QStringLiteral("web"),
                              QStringLiteral("--format"), QStringLiteral("webm")}
        << common(script("wait 1\n")) << webm);
    EXPECT_EQ(clash.exitCode, 2);
    EXPECT_FALSE(QFile::exists(webm));
    const Run unknown = run(QStringList {QStringLiteral("--preset"), QStringLiteral("tiny")}
        << common(script("wait 1\n")) << data.filePath(QStringLiteral("tiny.mp4")));
    EXPECT_EQ(unknown.exitCode, 2);
    EXPECT_TRUE(unknown.err.contains(QStringLiteral("--preset"))) << unknown.err.toStdString();
}

TEST_F(KirevoRecordTest, StandardOutputIsWrittenStraightInto)
{
    const QString out = data.filePath(QStringLiteral("piped.webm"));
    const Run r = run(common(script("wait 1\n")) << QStringLiteral("-"), out);
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const MediaReadBack video = MediaReadBack::read(out);
    ASSERT_TRUE(video.ok) << video.error.toStdString();
    // 3 s of lamp test and 1 s of script at 30 frames a second.
    EXPECT_EQ(video.frames, 120);
    // Standard output is the process's own; nothing took its name's place.
    EXPECT_TRUE(QFileInfo(QStringLiteral("/dev/stdout")).isSymLink());
    // MP4 on standard output is refused as a usage error, before any recording.
    const Run mp4 = run(common(script("wait 1\n"))
            << QStringLiteral("--format") << QStringLiteral("mp4") << QStringLiteral("-"),
        data.filePath(QStringLiteral("piped.mp4")));
    EXPECT_EQ(mp4.exitCode, 2);
}

TEST_F(KirevoRecordTest, AFaultyScriptNamesItsLineAndWritesNothing)
{
    const QString ride = script("wait 1\nforward\nfly away\n");
    const QString out = data.filePath(QStringLiteral("bad.webm"));
    const Run r = run(common(ride) << out);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.startsWith(QStringLiteral("kirevo-record: ") + ride + QStringLiteral(":3: ")))
        << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(QStringLiteral("\"fly\""))) << r.err.toStdString();
    EXPECT_FALSE(QFile::exists(out));
}

// The ride's own choice of fares and digits: the boxes of the video show
// the cash and the IC fare in two rows of four digits, as the board does
// with that choice, while the user's own choice stays as it was, byte for
// byte. A wrong value of any of the three is a usage error.
TEST_F(KirevoRecordTest, TheRidesFaresAndDigitsAreItsOwn)
{
    // Fares of four digits, which three-digit boxes cannot show whole, and
    // IC fares a few yen under them, so that each row has digits of its own.
    const auto route = [](int less) {
        QByteArray bytes = Hy3Bytes::le16(4);
        for (int n = 1; n <= 4; ++n) {
            QByteArray rec = Hy3Bytes::record(Cp932::encode(stopName(n)), n, {});
            const qsizetype fares = rec.size() - 300;
            for (int k = 1; k <= n; ++k)
                rec.replace(fares + 2 * (k - 1), 2, Hy3Bytes::le16(1000 + fare(n, k) - less));
            bytes += rec;
        }
        return bytes;
    };
    write(QStringLiteral("7.hy3"), route(0));
    write(QStringLiteral("7.ic.hy3"), route(7));
    const QString userChoice = data.filePath(QStringLiteral("config/KirevoVoz4/boardmodel.conf"));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(userChoice).path()));
    const QByteArray userBytes = "[FareDisplay]\nfares=adult-child\nrows=turns\nfourDigits=false\n";
    {
        QFile f(userChoice);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_EQ(f.write(userBytes), userBytes.size());
    }

    const QString out = data.filePath(QStringLiteral("fares.webm"));
    const Run r = run(QStringList {QStringLiteral("--fares"), QStringLiteral("cash-ic"),
                          QStringLiteral("--fare-rows"), QStringLiteral("two"),
                          QStringLiteral("--digits"), QStringLiteral("4")}
        << common(script("wait 1\nforward\nforward\nforward\nwait 1\n")) << out);
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const MediaReadBack video = MediaReadBack::read(out, {4500});
    ASSERT_TRUE(video.ok) << video.error.toStdString();
    ASSERT_EQ(video.at.size(), 1u);
    const QImage &shown = video.at.at(4500);

    // The board of the program with the same choice made on its menu, and
    // with each part of it left out.
    const QImage chosen = boardAt(4,
        {QStringLiteral("actFares_cash-ic"), QStringLiteral("actFareRows_two"),
            QStringLiteral("actFourDigits")});
    EXPECT_LT(unlike(shown, chosen), 2);
    const struct
    {
        const char *name;
        QStringList entries;
    } others[] = {
        {"cash alone in three digits", {}},
        {"cash alone in four digits", {QStringLiteral("actFourDigits")}},
        {"two rows in three digits",
            {QStringLiteral("actFares_cash-ic"), QStringLiteral("actFareRows_two")}},
        {"the user's own choice",
            {QStringLiteral("actFares_adult-child"), QStringLiteral("actFareRows_turns")}},
    };
    for (const auto &other : others) {
        SCOPED_TRACE(other.name);
        EXPECT_GT(unlike(shown, boardAt(4, other.entries)), 4);
    }

    QFile after(userChoice);
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    EXPECT_EQ(after.readAll(), userBytes);
}

TEST_F(KirevoRecordTest, TheCommandLineIsCheckedBeforeAnythingRuns)
{
    const Run help = run({QStringLiteral("--help")});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_TRUE(help.out.contains(QStringLiteral("使い方")));
    EXPECT_TRUE(help.out.contains(QStringLiteral("Usage")));
    const QList<QStringList> wrong {{}, {QStringLiteral("7")},
        {QStringLiteral("--scale"), QStringLiteral("9"), QStringLiteral("7"),
            QStringLiteral("o.webm")},
        {QStringLiteral("--fps"), QStringLiteral("25"), QStringLiteral("7"),
            QStringLiteral("o.webm")},
        {QStringLiteral("--stop"), QStringLiteral("0"), QStringLiteral("7"),
            QStringLiteral("o.webm")},
        {QStringLiteral("12a"), QStringLiteral("o.webm")},
        {QStringLiteral("--fares"), QStringLiteral("ic"), QStringLiteral("7"),
            QStringLiteral("o.webm")},
        {QStringLiteral("--fare-rows"), QStringLiteral("three"), QStringLiteral("7"),
            QStringLiteral("o.webm")},
        {QStringLiteral("--digits"), QStringLiteral("5"), QStringLiteral("7"),
            QStringLiteral("o.webm")},
        {QStringLiteral("7"), QStringLiteral("o.webm"), QStringLiteral("--digits")},
        {QStringLiteral("--what"), QStringLiteral("7"), QStringLiteral("o.webm")}};
    for (const QStringList &args : wrong) {
        const Run r = run(args);
        EXPECT_EQ(r.exitCode, 2) << args.join(QLatin1Char(' ')).toStdString();
        EXPECT_TRUE(r.err.contains(QStringLiteral("Usage"))) << r.err.toStdString();
    }
    EXPECT_FALSE(QFile::exists(data.filePath(QStringLiteral("o.webm"))));
}

TEST_F(KirevoRecordTest, AFailedWriteLeavesNoHalfFile)
{
    SmallTmpfs disk("size=256k,nr_inodes=64,mode=0777");
    if (!disk.mounted())
        GTEST_SKIP() << disk.skipReason.toStdString();
    const QString out = disk.filePath(QStringLiteral("ride.webm"));
    // Long enough to overflow the disk however well the still board packs.
    const Run r = run(common(script("wait 1\nforward\nwait 40\n")) << out);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.startsWith(QStringLiteral("kirevo-record: ") + out + QStringLiteral(": ")))
        << r.err.toStdString();
    EXPECT_EQ(disk.files(), QStringList {});
}

TEST_F(KirevoRecordTest, AStopSignalTakesAwayTheOutputAndTheTemporaryFolders)
{
    const QString out = data.filePath(QStringLiteral("out/ride.webm"));
    ASSERT_TRUE(QDir().mkpath(data.filePath(QStringLiteral("out"))));
    const QStringList args = common(script("wait 600\n")) << out;
    const struct
    {
        int number;
        const char *name;
    } stops[] = {{SIGINT, "SIGINT"}, {SIGTERM, "SIGTERM"}, {SIGHUP, "SIGHUP"}};
    for (const auto &c : stops) {
        SCOPED_TRACE(c.name);
        QProcess p;
        prepare(p, args);
        p.start();
        ASSERT_TRUE(p.waitForStarted());
        // Rendering has begun once the hidden output is there.
        QDir outDir(data.filePath(QStringLiteral("out")));
        for (int i = 0; i < 600 && outDir.entryList(QDir::Files | QDir::Hidden).isEmpty(); ++i)
            QTest::qWait(50);
        ASSERT_FALSE(outDir.entryList(QDir::Files | QDir::Hidden).isEmpty());
        ASSERT_FALSE(
            QDir(tmp()).entryList({QStringLiteral("kirevo-ride-*")}, QDir::Dirs).isEmpty());
        ::kill(pid_t(p.processId()), c.number);
        ASSERT_TRUE(p.waitForFinished(60000));
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p.exitCode(), 1);
        const QString err = QString::fromUtf8(p.readAllStandardError());
        EXPECT_TRUE(err.startsWith(QStringLiteral("kirevo-record: ") + out + QStringLiteral(": ")))
            << err.toStdString();
        EXPECT_TRUE(err.contains(QLatin1String(c.name))) << err.toStdString();
        EXPECT_EQ(err.count(QLatin1Char('\n')), 1) << err.toStdString();
        EXPECT_EQ(outDir.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            QStringList {});
        EXPECT_EQ(QDir(tmp())
                      .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)
                      .filter(QStringLiteral("kirevo-ride-")),
            QStringList {});
    }
}

TEST_F(KirevoRecordTest, TheNextRideRemovesWhatAKilledRideLeftAndNothingElse)
{
    const QString out = data.filePath(QStringLiteral("killed.webm"));
    QProcess p;
    prepare(p,
        QStringList {QStringLiteral("--model"), QStringLiteral("40")}
            << common(script("wait 600\n")) << out);
    p.start();
    ASSERT_TRUE(p.waitForStarted());
    const QDir folder(tmp());
    const auto rideFolders = [&] {
        return folder.entryList({QStringLiteral("kirevo-ride-*")}, QDir::Dirs | QDir::Hidden);
    };
    for (int i = 0; i < 600 && rideFolders().size() < 2; ++i)
        QTest::qWait(50);
    ::kill(pid_t(p.processId()), SIGKILL);
    ASSERT_TRUE(p.waitForFinished(60000));
    const QStringList killed = rideFolders();
    ASSERT_EQ(killed.size(), 2);

    // Folders that are not provably abandoned: this test lives, another
    // name is no ride's, and a folder holding a folder is no ride's making.
    const QString living = QStringLiteral("kirevo-ride-%1-abcdef").arg(::getpid());
    const QString stranger = QStringLiteral("kirevo-ride-x-abcdef");
    const QString nested = QStringLiteral("kirevo-ride-999999999-abcdef");
    for (const QString &name : {living, stranger, nested + QStringLiteral("/inner")})
        ASSERT_TRUE(QDir().mkpath(folder.filePath(name)));
    ASSERT_NE(::kill(999999999, 0), 0);

    const Run next
        = run(common(script("wait 0.1\n")) << data.filePath(QStringLiteral("next.webm")));
    ASSERT_EQ(next.exitCode, 0) << next.err.toStdString();
    QStringList left = rideFolders();
    left.sort();
    QStringList kept {living, nested, stranger};
    kept.sort();
    EXPECT_EQ(left, kept);
}

TEST_F(KirevoRecordTest, TheNextRideOfAnOutputRemovesTheHiddenFileAKilledOneLeftAndNothingElse)
{
    const QString outName = QStringLiteral("killed.webm");
    const QString out = data.filePath(QStringLiteral("out/") + outName);
    QDir outDir(data.filePath(QStringLiteral("out")));
    ASSERT_TRUE(outDir.mkpath(QStringLiteral(".")));
    const auto hidden = [&] {
        QStringList names = outDir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System
            | QDir::NoDotAndDotDot);
        names.removeAll(outName);
        names.sort();
        return names;
    };
    QProcess p;
    prepare(p, common(script("wait 600\n")) << out);
    p.start();
    ASSERT_TRUE(p.waitForStarted());
    for (int i = 0; i < 600 && hidden().isEmpty(); ++i)
        QTest::qWait(50);
    ::kill(pid_t(p.processId()), SIGKILL);
    ASSERT_TRUE(p.waitForFinished(60000));
    const QStringList killed = hidden();
    ASSERT_EQ(killed.size(), 1);
    ASSERT_TRUE(StreamedFile::isTemporaryName(killed[0], outName)) << killed[0].toStdString();

    // A ride of the same output still being written: this test holds it.
    StreamedFile inUse(out);
    QString why;
    ASSERT_TRUE(inUse.open(&why)) << why.toStdString();
    const QString locked = QFileInfo(inUse.writePath()).fileName();
    // Names that look alike but are no temporary of this output's, a link
    // and a folder of the very pattern, and a file of another user's.
    const QStringList alike {QStringLiteral(".killed.webm.abc12"),
        QStringLiteral(".killed.webm.abc1234"), QStringLiteral(".killed.webm.abc-12"),
        QStringLiteral(".killed.webm.abc123.bak"), QStringLiteral("killed.webm.abc123"),
        QStringLiteral(".xkilled.webm.abc123"), QStringLiteral(".killed.webmx.abc123"),
        QStringLiteral(".other.webm.abc123"), QStringLiteral(".killed.mp4.abc123")};
    for (const QString &name : alike)
        write(QStringLiteral("out/") + name, "keep");
    write(QStringLiteral("target.webm"), "the link's target");
    ASSERT_TRUE(QFile::link(data.filePath(QStringLiteral("target.webm")),
        outDir.filePath(QStringLiteral(".killed.webm.link12"))));
    ASSERT_TRUE(outDir.mkdir(QStringLiteral(".killed.webm.dir123")));
    QStringList keep = alike;
    keep << locked << QStringLiteral(".killed.webm.link12") << QStringLiteral(".killed.webm.dir123");
    if (::getuid() == 0) {
        write(QStringLiteral("out/.killed.webm.nobody"), "keep");
        ASSERT_EQ(::chown(QFile::encodeName(outDir.filePath(QStringLiteral(".killed.webm.nobody")))
                              .constData(),
                      65534, 65534),
            0);
        keep << QStringLiteral(".killed.webm.nobody");
    }
    keep.sort();

    const Run next = run(common(script("wait 0.1\n")) << out);
    ASSERT_EQ(next.exitCode, 0) << next.err.toStdString();
    EXPECT_TRUE(QFileInfo(out).isFile());
    EXPECT_EQ(hidden().join(QLatin1Char(' ')).toStdString(), keep.join(QLatin1Char(' ')).toStdString());
    QFile target(data.filePath(QStringLiteral("target.webm")));
    ASSERT_TRUE(target.open(QIODevice::ReadOnly));
    EXPECT_EQ(target.readAll(), QByteArray("the link's target"));
}
