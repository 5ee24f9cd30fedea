/*
 * Runs the kirevo-tape command-line tool on announcement CSVs and checks what it prints and the
 * sound files it writes. The check command lists each line with its two numbers, its text and its
 * katakana reading; the say command speaks the lines of a file, or one text, into WAV files. Sound
 * is judged by header fields and duration through readWav, or by comparing whole files. The
 * fixture gives the tool a private configuration folder, which the speed test fills with settings
 * of its own.
 */
#include <gtest/gtest.h>

#include "FullDisk.h"
#include "ToolFixture.h"

#include "platform/Cp932.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QtEndian>

namespace {

// Runs the tool in a folder of its own, with a configuration folder of its
// own, as a user would from a shell.
class KirevoTapeTest : public ToolFixture
{
protected:
    KirevoTapeTest()
        : ToolFixture(QStringLiteral("kirevo-tape"))
    { }

    // Speech settings are looked up below XDG_CONFIG_HOME. Pointing it into the test folder keeps
    // the settings of whoever runs the tests from changing the durations measured here.
    QProcessEnvironment environment() const override
    {
        QProcessEnvironment env = ToolFixture::environment();
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), path(QStringLiteral("config")));
        return env;
    }
};

// The fields of a WAV header, and how long its sound lasts.
struct Wav
{
    bool valid = false;
    int channels = 0;
    int rate = 0;
    int bits = 0;
    double seconds = 0;
};

// Accepts just the plain 44-byte header, with a 16-byte format block and the data block right
// behind it at offset 36. A file that cannot be opened or has another layout gives a Wav with
// valid false and zero seconds.
Wav readWav(const QString &path)
{
    QFile f(path);
    Wav w;
    if (!f.open(QIODevice::ReadOnly))
        return w;
    const QByteArray b = f.readAll();
    if (b.size() < 44 || !b.startsWith("RIFF") || b.mid(8, 8) != "WAVEfmt "
        || b.mid(36, 4) != "data")
        return w;
    const auto u16 = [&](int at) { return qFromLittleEndian<quint16>(b.constData() + at); };
    const auto u32 = [&](int at) { return qFromLittleEndian<quint32>(b.constData() + at); };
    // Format 1 is uncompressed PCM. Both stored sizes must agree with the real file size, so a
    // file cut short or with an unfinished header is not valid.
    w.valid = u16(20) == 1 && u32(40) == quint32(b.size() - 44) && u32(4) == quint32(b.size() - 8);
    w.channels = u16(22);
    w.rate = int(u32(24));
    w.bits = u16(34);
    // Two bytes per sample assumes 16-bit mono: 44100 data bytes at a rate of 22050 last one
    // second.
    w.seconds = w.rate > 0 ? double(u32(40)) / (w.rate * 2) : 0;
    return w;
}

} // namespace

TEST_F(KirevoTapeTest, CheckListsEveryLineWithItsFlagsAndReading)
{
    writeFile(QStringLiteral("1tp.csv"),
        Cp932::encode(QStringLiteral("\"次は、市役所前です\",1,2\r\n\r\n１２番です,0\r\n")));
    const ToolRun r = run({QStringLiteral("check"), QStringLiteral("1tp.csv")});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    // The blank line keeps a row of its own, so row numbers stay equal to line numbers in the
    // file. The readings follow pronunciation: the particle は becomes ワ, and the full-width １２ is
    // read as a number, ジュウニ.
    EXPECT_EQ(QString::fromUtf8(r.out),
        QStringLiteral("1\t1\t2\t次は、市役所前です\tツギワ、シヤクショマエデス\n"
                       "2\t0\t0\t\t\n"
                       "3\t0\t0\t１２番です\tジュウニバンデス\n"));
    EXPECT_TRUE(r.err.isEmpty());
}

TEST_F(KirevoTapeTest, ErrorsNameTheFileAndLineInOneLine)
{
    writeFile(QStringLiteral("2tp.csv"), "a,0,0\nb,0,99999\n");
    const struct
    {
        QStringList args;
        int exitCode;
        QString err;
    } cases[] = {
        {{"check", "2tp.csv"}, 1, "kirevo-tape: 2tp.csv:2: "},
        {{"check", "missing.csv"}, 1, "kirevo-tape: missing.csv: "},
        {{"say", "2tp.csv", "out"}, 1, "kirevo-tape: 2tp.csv:2: "},
        {{"check"}, 2, "使い方 / Usage:"},
        {{"say", "--text", "a"}, 2, "使い方 / Usage:"},
        {{"play", "x"}, 2, "使い方 / Usage:"},
    };
    for (const auto &c : cases) {
        const ToolRun r = run(c.args);
        EXPECT_EQ(r.exitCode, c.exitCode) << c.args.join(' ').toStdString();
        EXPECT_TRUE(QString::fromUtf8(r.err).startsWith(c.err)) << r.err.toStdString();
        // The single-line rule holds for errors in files; a wrong command line is answered with
        // the usage text instead.
        if (c.exitCode == 1) {
            EXPECT_EQ(r.err.count('\n'), 1) << r.err.toStdString();
            EXPECT_TRUE(r.out.isEmpty());
        }
    }
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("out"))));
}

TEST_F(KirevoTapeTest, HelpIsInJapaneseAndEnglish)
{
    const ToolRun r = run({QStringLiteral("--help")});
    EXPECT_EQ(r.exitCode, 0);
    const QString text = QString::fromUtf8(r.out);
    EXPECT_TRUE(text.contains(QStringLiteral("行番号"))) << r.out.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("write each line's speech as DIR/N.wav")));
}

TEST_F(KirevoTapeTest, SayWritesOneWavPerSpokenLine)
{
    writeFile(QStringLiteral("3tp.csv"),
        Cp932::encode(QStringLiteral("発車します,0,0\n\n次は終点、中央駅前です,1,1\n")));
    const ToolRun r
        = run({QStringLiteral("say"), QStringLiteral("3tp.csv"), QStringLiteral("wav")});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("wav/2.wav")))); // the blank line
    const Wav first = readWav(path(QStringLiteral("wav/1.wav")));
    const Wav third = readWav(path(QStringLiteral("wav/3.wav")));
    for (const Wav &w : {first, third}) {
        EXPECT_TRUE(w.valid);
        EXPECT_EQ(w.channels, 1);
        EXPECT_EQ(w.bits, 16);
        EXPECT_GT(w.rate, 8000);
    }
    // The bounds are wide on purpose, as exact durations depend on the voice. They catch silence,
    // cut-off speech and a wrong sample rate.
    EXPECT_GT(first.seconds, 0.5);
    EXPECT_GT(third.seconds, first.seconds); // the longer sentence
    EXPECT_LT(third.seconds, 6.0);
}

TEST_F(KirevoTapeTest, SayTextUsesTheSavedSpeed)
{
    const QStringList args = {QStringLiteral("say"), QStringLiteral("--text"),
        QStringLiteral("次は市役所前です"), QStringLiteral("normal.wav")};
    ASSERT_EQ(run(args).exitCode, 0);
    const Wav normal = readWav(path(QStringLiteral("normal.wav")));
    EXPECT_TRUE(normal.valid);
    EXPECT_GT(normal.seconds, 0.7);
    EXPECT_LT(normal.seconds, 4.0);

    // The engine's own settings file, as the panel's 調整 dialog saves it.
    ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("config/KirevoVoz4"))));
    writeFile(QStringLiteral("config/KirevoVoz4/speech.conf"), "[voice]\nrate=350\n");
    QStringList fast = args;
    fast.last() = QStringLiteral("fast.wav");
    ASSERT_EQ(run(fast).exitCode, 0);
    // Compared with the first run instead of a fixed time: if that took 2 seconds, this one must
    // stay below 1.5.
    EXPECT_LT(readWav(path(QStringLiteral("fast.wav"))).seconds, normal.seconds * 0.75);

    // A lone symbol gives the voice nothing to say. That must be an error without a file, not an
    // empty WAV.
    QStringList nothing = args;
    nothing[2] = QStringLiteral("★");
    nothing.last() = QStringLiteral("none.wav");
    const ToolRun r = run(nothing);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("none.wav"))));
}

TEST_F(KirevoTapeTest, CheckShowsTheRubyReadingAndSaySpeaksIt)
{
    // Three forms of ruby: ｜ marks where the word begins, without it the reading belongs to the
    // kanji just before 《, and a 《 that is never closed is no ruby. In the last form the word and
    // the kana are both read, as ハハコイボコイ.
    writeFile(QStringLiteral("4tp.csv"),
        Cp932::encode(QStringLiteral("\"次は、｜母恋駅前《ぼこいえきまえ》です。\",1,1\r\n"
                                     "祝津《しゅくづ》行きです,1,2\r\n"
                                     "母恋《ぼこい,0,0\r\n")));
    const ToolRun check = run({QStringLiteral("check"), QStringLiteral("4tp.csv")});
    EXPECT_EQ(check.exitCode, 0) << check.err.toStdString();
    EXPECT_EQ(QString::fromUtf8(check.out),
        QStringLiteral(
            "1\t1\t1\t次は、｜母恋駅前《ぼこいえきまえ》です。\tツギワ、ボコイエキマエデス。\n"
            "2\t1\t2\t祝津《しゅくづ》行きです\tシュクヅユキデス\n"
            "3\t0\t0\t母恋《ぼこい\tハハコイボコイ\n"));

    // The voice is given the same katakana whether the reading comes from
    // a ruby or is written out, and not the dictionary's reading of the word.
    const auto say = [this](const QString &text, const QString &out) {
        EXPECT_EQ(run({QStringLiteral("say"), QStringLiteral("--text"), text, out}).exitCode, 0)
            << text.toStdString();
        return readFile(out);
    };
    const QByteArray ruby = say(QStringLiteral("｜母恋《ぼこい》"), QStringLiteral("ruby.wav"));
    const QByteArray written = say(QStringLiteral("ボコイ"), QStringLiteral("written.wav"));
    const QByteArray dictionary = say(QStringLiteral("母恋"), QStringLiteral("dictionary.wav"));
    EXPECT_TRUE(readWav(path(QStringLiteral("ruby.wav"))).valid);
    // Comparing whole files works only while the voice gives identical bytes for identical input.
    EXPECT_EQ(ruby, written);
    EXPECT_NE(ruby, dictionary);
}

TEST_F(KirevoTapeTest, SayOnAFullDiskTakesAwayWhatItMade)
{
    writeFile(QStringLiteral("5tp.csv"),
        Cp932::encode(QStringLiteral("発車します,0,0\n次は終点、中央駅前です,1,1\n")));
    // A tiny file system of its own can be filled up without touching the real disk. Where it
    // cannot be mounted the test is skipped, not failed.
    SmallTmpfs disk("size=256k,nr_inodes=64,mode=0777");
    if (!disk.mounted())
        GTEST_SKIP() << disk.skipReason.toStdString();
    // A file of the user's own stays; the first WAV fits, the second does not.
    ASSERT_TRUE(QDir().mkpath(disk.filePath(QStringLiteral("kept"))));
    QFile own(disk.filePath(QStringLiteral("kept/own.txt")));
    ASSERT_TRUE(own.open(QIODevice::WriteOnly));
    ASSERT_EQ(own.write("mine\n"), 5);
    own.close();
    QFile filler(disk.filePath(QStringLiteral(".filler")));
    // Unbuffered, so that the byte count returned by write reflects what the disk took. The filler
    // is 176 KiB of the 256, which leaves at most 80 KiB for speech.
    ASSERT_TRUE(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
    ASSERT_EQ(filler.write(QByteArray(256 * 1024 - 80 * 1024, 'x')), 256 * 1024 - 80 * 1024);
    filler.close();

    const struct
    {
        const char *what;
        QString out;
        QStringList left;
    } cases[] = {
        {"a folder made in a folder made", disk.filePath(QStringLiteral("new/wav")),
            {QStringLiteral("kept")}},
        {"a folder that was there", disk.filePath(QStringLiteral("kept")),
            {QStringLiteral("kept")}},
    };
    // The tool must remove both folder levels it created, new and new/wav, but never a folder that
    // already existed.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const ToolRun r = run({QStringLiteral("say"), QStringLiteral("5tp.csv"), c.out});
        EXPECT_EQ(r.exitCode, 1) << r.err.toStdString();
        EXPECT_TRUE(QString::fromUtf8(r.err).startsWith(QStringLiteral("kirevo-tape: ")))
            << r.err.toStdString();
        EXPECT_EQ(r.err.count('\n'), 1) << r.err.toStdString();
        // The filler does not show up in this listing because its name starts with a dot and
        // hidden entries are not asked for.
        EXPECT_EQ(QDir(disk.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), c.left);
        EXPECT_EQ(QDir(disk.filePath(QStringLiteral("kept"))).entryList(QDir::Files),
            QStringList {QStringLiteral("own.txt")});
    }
}
