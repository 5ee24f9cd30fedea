/*
 * Runs the kirevo-record program as a separate process and judges it by its exit code, its
 * messages and the file it leaves. Finished recordings are decoded again and compared with board
 * images and with the loudness expected at given times. Exit code 0 means success, 1 a failure
 * with the script, the encoders or the output, and 2 a faulty command line.
 */
#include "FullDisk.h"
#include "MediaReadBack.h"
#include "RecordFixture.h"
#include "board/BuiltInPanel.h"
#include "record/RecordModule.h"

#include <QProcess>
#include <QProcessEnvironment>

#include <cmath>

namespace {

class KirevoRecordTest : public RecordFixture
{
protected:
    struct Run
    {
        int exitCode = -1;
        QString out, err;
    };

    // Starts the program and waits for it to end. If a file is given for standard output, the
    // bytes go there and the returned out stays empty.
    Run run(const QStringList &args, const QString &stdoutFile = {})
    {
        QProcess p;
        if (!stdoutFile.isEmpty())
            p.setStandardOutputFile(stdoutFile);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The user's own voice and folders stay out of reach.
        env.insert(QStringLiteral("HOME"), data.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), data.filePath(QStringLiteral("config")));
        env.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
        p.setProcessEnvironment(env);
        p.setWorkingDirectory(data.path());
        p.start(QStringLiteral(KIREVO_BINARY_DIR "/kirevo-record"), args);
        Run r;
        // On a timeout the process is killed and reaped, and the exit code stays at -1; a crash
        // gives -2. Neither can be mistaken for a code the tests expect.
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

TEST_F(KirevoRecordTest, TheCommandLineIsCheckedBeforeAnythingRuns)
{
    const Run help = run({QStringLiteral("--help")});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_TRUE(help.out.contains(QStringLiteral("使い方")));
    EXPECT_TRUE(help.out.contains(QStringLiteral("Usage")));
    // In turn: no arguments, no output name, a scale above the limit, a frame rate that is not
    // offered, a stop below 1, a number with a letter in it, and an unknown option.
    const QList<QStringList> wrong {{}, {QStringLiteral("7")},
        {QStringLiteral("--scale"), QStringLiteral("9"), QStringLiteral("7"),
            QStringLiteral("o.webm")},
        {QStringLiteral("--fps"), QStringLiteral("25"), QStringLiteral("7"),
            QStringLiteral("o.webm")},
        {QStringLiteral("--stop"), QStringLiteral("0"), QStringLiteral("7"),
            QStringLiteral("o.webm")},
        {QStringLiteral("12a"), QStringLiteral("o.webm")},
        {QStringLiteral("--what"), QStringLiteral("7"), QStringLiteral("o.webm")}};
    for (const QStringList &args : wrong) {
        const Run r = run(args);
        EXPECT_EQ(r.exitCode, 2) << args.join(QLatin1Char(' ')).toStdString();
        EXPECT_TRUE(r.err.contains(QStringLiteral("Usage"))) << r.err.toStdString();
    }
    // The relative name would land in the data folder, which is the program's working directory.
    EXPECT_FALSE(QFile::exists(data.filePath(QStringLiteral("o.webm"))));
}

TEST_F(KirevoRecordTest, AFailedWriteLeavesNoHalfFile)
{
    SmallTmpfs disk("size=256k,nr_inodes=64,mode=0777");
    if (!disk.mounted())
        GTEST_SKIP() << disk.skipReason.toStdString();
    const QString out = disk.filePath(QStringLiteral("ride.webm"));
    // The recording lasts 3 + 1 + 4 = 8 s and has to outgrow the 256 KiB disk; a shorter script
    // might fit and succeed. The script itself lies in the data folder and takes no room there.
    const Run r = run(common(script("wait 1\nforward\nwait 4\n")) << out);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.startsWith(QStringLiteral("kirevo-record: ") + out + QStringLiteral(": ")))
        << r.err.toStdString();
    EXPECT_EQ(disk.files(), QStringList {});
}
