/*
 * Drives the tape player with a scripted speech engine and a sound device that only logs, then
 * compares what it did with what was expected. A test writes a small list file into a temporary
 * folder, loads it by its route number and steps through it. The results come back by three ways:
 * the engine's log of calls, the list of plays, and the plain values that the player's callbacks
 * set. In these tests InitTape runs before a list is loaded. The logs grow from call to call, so a
 * test clears them just before the step it wants to check.
 */
#include "FakeSpeech.h"
#include "TestSeams.h"

#include "platform/Cp932.h"
#include "sound/mdlSndAPI.h"
#include "speech/TapeFile.h"
#include "speech/mdlM_Tape.h"

#include <QFile>
#include <QTemporaryDir>

namespace {

// The player with a fake engine, a listening sound device and the frame's
// state as plain values.
class TapeTest : public SeamedTest
{
protected:
    // The fake engine is installed before the player is built, so the player meets no other one.
    // The sound device comes before the player too, which holds on to it by reference.
    void SetUp() override
    {
        SeamedTest::SetUp();
        // A failed ASSERT in SetUp makes googletest skip the test body, so no test runs without
        // its folder.
        ASSERT_TRUE(dir.isValid());
        // The closing slash is needed: file names are appended to this string as they are.
        folder = dir.path() + QLatin1Char('/');
        FakeSpeechEngine::install(script);
        sound = std::make_unique<mdlSndAPI>(std::make_unique<PlayLogDevice>(plays));
        tape = std::make_unique<mdlM_Tape>(*sound);
        // The three callbacks are, in order, the frame's enabling, its caption and the enabling of
        // the buttons. The last takes no value, so buttonsEnabled can go from false to true but
        // not back.
        tape->setControls({[this](bool on) { frameEnabled = on; },
            [this](const QString &caption) { this->caption = caption; },
            [this] { buttonsEnabled = true; }});
        // The options are handed out anew at each call, so a test may change them after the player
        // is set up and even after a list is loaded.
        tape->setSoundOptions([this] { return options; });
        for (int k = 0; k < 4; ++k)
            soundFiles[k] = touch(QStringLiteral("chime%1.wav").arg(k));
        options.alwaysSound = soundFiles[0];
        // The sound for flag n stands at index n - 1: flag 1 is chime1.wav, flag 3 is chime3.wav.
        // chime0.wav is kept for the option that plays the same sound regardless of the flag.
        options.flagSounds = {soundFiles[1], soundFiles[2], soundFiles[3]};
    }

    // Makes an empty file and returns its full path. It uses EXPECT because ASSERT returns without
    // a value and does not compile in a function that returns one.
    QString touch(const QString &name)
    {
        QFile f(folder + name);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        return folder + name;
    }

    // Writes the text in code page 932. The file is closed when f goes out of scope, so the bytes
    // are on disk before the caller loads the list.
    void writeTape(const QString &name, const QString &text)
    {
        QFile f(folder + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(Cp932::encode(text));
    }

    QStringList spoken() const { return FakeSpeechEngine::spoken(script.log); }

    QTemporaryDir dir;
    QString folder;
    FakeSpeechEngine::Script script;
    QStringList plays;
    std::unique_ptr<mdlSndAPI> sound;
    std::unique_ptr<mdlM_Tape> tape;
    mdlM_Tape::SoundOptions options;
    QString soundFiles[4];
    bool frameEnabled = false;
    bool buttonsEnabled = false;
    QString caption;
};

} // namespace

TEST_F(TapeTest, StartsTheEngineAndShowsWhetherSpeechIsThere)
{
    tape->InitTape();
    EXPECT_TRUE(tape->SpeechAvailable());
    EXPECT_TRUE(frameEnabled);
    EXPECT_EQ(caption, QStringLiteral("音合使用可"));
    EXPECT_FALSE(buttonsEnabled); // only a loaded list enables them

    // A factory that returns null stands for an engine that cannot be made. The second player
    // writes to the same frame values as the first, so the checks below see its results.
    SpeechEngine::setFactory([] { return std::unique_ptr<SpeechEngine>(); });
    mdlM_Tape without(*sound);
    without.setControls({[this](bool on) { frameEnabled = on; },
        [this](const QString &c) { caption = c; }, [this] { buttonsEnabled = true; }});
    without.InitTape();
    EXPECT_FALSE(without.SpeechAvailable());
    EXPECT_FALSE(frameEnabled);
    EXPECT_EQ(caption, QStringLiteral("音合使用不可"));
    writeTape(QStringLiteral("1tp.csv"), QStringLiteral("a,0,0\n"));
    without.LoadTapeList(folder, QStringLiteral("1"));
    // The list is read even without an engine; only the buttons stay off.
    EXPECT_EQ(without.GetTapeCount(), 1);
    EXPECT_FALSE(buttonsEnabled);
    without.TapeNext(); // no engine: ends quietly
    EXPECT_EQ(without.GetTapePos(), 1);
}

// Positions count from 1, and 0 means that nothing has been played since the load. Forward at the
// last entry stays there silently, so FFFF on three entries says three texts and ends at 3. Back
// from 0 or 1 gives 1 and says nothing, which is why BF starts with the second entry.
TEST_F(TapeTest, StepsThroughTheListLikeATape)
{
    struct Case
    {
        const char *presses; // F forward, B back
        QStringList spoken;
        qint32 finalPos;
    } cases[] = {
        {"FFFF", {"一", "二", "三"}, 3},
        {"FFFFB", {"一", "二", "三", "二"}, 2},
        {"B", {}, 1},
        {"BF", {"二"}, 2},
        {"FB", {"一"}, 1},
        {"FFB", {"一", "二", "一"}, 1},
    };
    tape->InitTape();
    writeTape(QStringLiteral("7tp.csv"), QStringLiteral("一,0,0\r\n二,0,0\r\n三,0,0\r\n"));
    for (const Case &c : cases) {
        // Loading again puts the position back to 0, so no case depends on the one before it.
        tape->LoadTapeList(folder, QStringLiteral("7"));
        ASSERT_EQ(tape->GetTapePos(), 0);
        script.log.clear();
        for (const char *p = c.presses; *p; ++p)
            *p == 'F' ? tape->TapeNext() : tape->TapeBack();
        EXPECT_EQ(spoken(), c.spoken) << c.presses;
        EXPECT_EQ(tape->GetTapePos(), c.finalPos) << c.presses;
    }
}

// Checks the exact order of engine calls: stop, speak, then a look at the status. A status of -1
// brings a second stop, a status of 1 does not, and a speak that fails ends the sequence before
// the status is asked for.
TEST_F(TapeTest, EachSpeechStopsTheLastAndStopsAgainWhenTheStatusSaysSo)
{
    tape->InitTape();
    writeTape(QStringLiteral("1tp.csv"), QStringLiteral("\"次は、終点です\",0,0\n"));
    tape->LoadTapeList(folder, QStringLiteral("1"));

    script.status = 1;
    tape->TapeNext();
    EXPECT_EQ(script.log,
        QStringList({"stop", "speak 次は、終点です", "status"})); // the quotes stay in the file

    script.log.clear();
    script.status = -1;
    // SpeakTape takes the entry's number from 1 and says it without a step, so the one-line list
    // can be said again and again.
    tape->SpeakTape(1);
    EXPECT_EQ(script.log, QStringList({"stop", "speak 次は、終点です", "status", "stop"}));

    script.log.clear();
    script.speakSucceeds = false;
    tape->SpeakTape(1);
    EXPECT_EQ(script.log, QStringList({"stop", "speak 次は、終点です"}));

    script.log.clear();
    tape->StopTape();
    EXPECT_EQ(script.log, QStringList({"stop"}));
}

// Going forward plays in slot S3, going back in slot S2. The option for one constant sound counts
// only when going forward; back still goes by the entry's flag. Flags 0 and 4 have no sound, and a
// sync of -1 shows up as "wait" in the log.
TEST_F(TapeTest, ChoosesThePreAnnouncementSoundByOptionAndFlag)
{
    struct Case
    {
        const char *name;
        bool always;
        qint16 sync;
        bool forward;
        qint16 soundFlag;
        QString play; // "" for none
    } cases[] = {
        {"flag 1 forward", false, 0, true, 1, "S3 chime1.wav"},
        {"flag 3 forward, waiting", false, -1, true, 3, "S3 chime3.wav wait"},
        {"flag 0 forward", false, 0, true, 0, ""},
        {"flag 4 forward", false, 0, true, 4, ""},
        {"always, flag 0 forward", true, 0, true, 0, "S3 chime0.wav"},
        {"always, flag 2 forward", true, -1, true, 2, "S3 chime0.wav wait"},
        {"flag 2 back", false, 0, false, 2, "S2 chime2.wav"},
        {"always, flag 2 back uses the flag", true, -1, false, 2, "S2 chime2.wav wait"},
        {"always, flag 0 back plays nothing", true, 0, false, 0, ""},
    };
    tape->InitTape();
    for (const Case &c : cases) {
        // Back reaches the first entry from the second.
        writeTape(QStringLiteral("5tp.csv"), QStringLiteral("a,0,%1\nb,0,0\n").arg(c.soundFlag));
        tape->LoadTapeList(folder, QStringLiteral("5"));
        options.alwaysSameSound = c.always;
        options.sync = c.sync;
        // Two steps forward stand on the second entry, so the step back under test lands on the
        // first, the one with the flag. What those two steps played and said is cleared below.
        if (!c.forward) {
            tape->TapeNext();
            tape->TapeNext();
        }
        plays.clear();
        script.log.clear();
        c.forward ? tape->TapeNext() : tape->TapeBack();
        // The table holds bare file names, so the folder is put in: "S3 chime1.wav wait" becomes
        // "S3 ", the folder, then "chime1.wav wait".
        QStringList expected;
        if (!c.play.isEmpty())
            expected.append(QString(c.play).replace(
                QStringLiteral(" chime"), QLatin1Char(' ') + folder + QStringLiteral("chime")));
        EXPECT_EQ(plays, expected) << c.name;
        EXPECT_EQ(spoken(), QStringList {QStringLiteral("a")}) << c.name;
    }
}

TEST_F(TapeTest, AMissingFileKeepsThePreviousListWithTheFrameOff)
{
    tape->InitTape();
    writeTape(QStringLiteral("1tp.csv"), QStringLiteral("a,1,0\nb,0,2\n"));
    tape->LoadTapeList(folder, QStringLiteral("1"));
    EXPECT_TRUE(frameEnabled);
    EXPECT_TRUE(buttonsEnabled);
    // Moves off 0, so that the check for position 1 after the failed load can tell a kept position
    // from a reset one.
    tape->TapeNext();

    tape->LoadTapeList(folder, QStringLiteral("2"));
    EXPECT_FALSE(frameEnabled);
    EXPECT_TRUE(buttonsEnabled); // buttons stay as they were
    EXPECT_EQ(tape->GetTapeCount(), 2);
    EXPECT_EQ(tape->GetTapePos(), 1);
    EXPECT_EQ(tape->GetTapeStepFlag(1), 1);
    EXPECT_EQ(tape->GetTapeSoundFlag(2), 2);

    // A folder that does not exist is no different.
    tape->LoadTapeList(folder + QStringLiteral("nowhere/"), QStringLiteral("1"));
    EXPECT_FALSE(frameEnabled);
    EXPECT_EQ(tape->GetTapeCount(), 2);
}

// 40000 is above 32767, the largest signed 16-bit number, and the load stops at it. Unlike a
// missing file, this failure comes after the old list is gone.
TEST_F(TapeTest, ABadNumberFailsTheLoadWhereItStands)
{
    tape->InitTape();
    writeTape(QStringLiteral("1tp.csv"), QStringLiteral("a,0,0\n"));
    tape->LoadTapeList(folder, QStringLiteral("1"));
    ASSERT_TRUE(frameEnabled);

    writeTape(QStringLiteral("3tp.csv"), QStringLiteral("x,1,1\ny,0,40000\nz,1,1\n"));
    tape->LoadTapeList(folder, QStringLiteral("3"));
    EXPECT_FALSE(frameEnabled);
    // The count and list were already replaced; the entry before the bad
    // one was read, the rest are empty.
    EXPECT_EQ(tape->GetTapeCount(), 3);
    // The position is left on the entry that could not be read.
    EXPECT_EQ(tape->GetTapePos(), 2);
    ASSERT_EQ(tape->TapeList().size(), 3);
    EXPECT_EQ(tape->TapeList()[0], (TapeEntry {QStringLiteral("x"), 1, 1}));
    // The bad entry is dropped whole: neither its text y nor its valid first number is kept.
    EXPECT_EQ(tape->TapeList()[1], TapeEntry {});
    EXPECT_EQ(tape->TapeList()[2], TapeEntry {});
}

TEST_F(TapeTest, AnOversizedFileChangesNothing)
{
    tape->InitTape();
    writeTape(QStringLiteral("1tp.csv"), QStringLiteral("a,0,0\n"));
    tape->LoadTapeList(folder, QStringLiteral("1"));
    QFile big(folder + QStringLiteral("4tp.csv"));
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    big.write(QByteArray(TapeFile::MaxFileBytes + 10, '\n'));
    // Closing writes out what is still buffered, so the file has its full size when the player
    // looks at it.
    big.close();
    tape->LoadTapeList(folder, QStringLiteral("4"));
    EXPECT_FALSE(frameEnabled);
    // The one entry of the first list is still there; the line ends of the big file were not
    // counted.
    EXPECT_EQ(tape->GetTapeCount(), 1);
}

TEST_F(TapeTest, LoadingTheSameRouteTwiceCountsItsLinesEachTime)
{
    tape->InitTape();
    // The capital T is deliberate: the other lists are written with a small one, and both
    // spellings must be found.
    writeTape(QStringLiteral("12Tp.csv"), QStringLiteral("a,0,0\n\nc\n"));
    for (int round = 0; round < 2; ++round) {
        tape->LoadTapeList(folder, QStringLiteral("12"));
        EXPECT_EQ(tape->GetTapeCount(), 3) << round;
        EXPECT_EQ(tape->GetTapePos(), 0) << round;
        EXPECT_TRUE(frameEnabled) << round;
        // Leaves position 1 behind, so the second round shows that loading resets it to 0.
        tape->TapeNext();
    }
    // The blank line is an entry that says nothing and has no flags.
    script.log.clear();
    tape->TapeNext();
    EXPECT_EQ(spoken(), QStringList {QString()});
    EXPECT_EQ(tape->GetTapeStepFlag(2), 0);
    // Numbers outside the list, here 0 and 4 for three entries, give flag 0 instead of failing.
    EXPECT_EQ(tape->GetTapeStepFlag(0), 0);
    EXPECT_EQ(tape->GetTapeStepFlag(4), 0);
}

TEST_F(TapeTest, OnTheSystemWithoutTheSpeechControlNothingIsTouched)
{
    // The system's name has to be replaced before InitTape, whose outcome depends on it.
    tape->setOsName([] { return QStringLiteral("Windows Vista"); });
    tape->InitTape();
    EXPECT_FALSE(tape->SpeechAvailable());
    EXPECT_EQ(caption, QStringLiteral("音合使用不可"));
    EXPECT_FALSE(frameEnabled);
    writeTape(QStringLiteral("1tp.csv"), QStringLiteral("a,0,0\n"));
    frameEnabled = true; // a load must not even touch the frame
    tape->LoadTapeList(folder, QStringLiteral("1"));
    // The list file is there and well formed, so a count of 0 shows that the load did not take it
    // in.
    EXPECT_EQ(tape->GetTapeCount(), 0);
    EXPECT_TRUE(frameEnabled);
}
