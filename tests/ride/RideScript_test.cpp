#include "ride/RideScript.h"

#include <gtest/gtest.h>

using Kind = RideScript::Kind;
using Action = RideScript::Action;

TEST(RideScriptTest, ReadsEveryActionWithItsLine)
{
    const RideScript::Result r = RideScript::parse("# 例\n"
                                                   "wait 2.5\n"
                                                   "\n"
                                                   "FORWARD   # a comment after an action\n"
                                                   "back\n"
                                                   "tape next\ntape back\ntape stop\n"
                                                   "wait speech\n"
                                                   "late-night on\nclear off\nbacklight on2\n");
    ASSERT_TRUE(r.ok()) << r.error.toStdString();
    const QList<Action> expected {{Kind::Wait, 2500, 0, 2}, {Kind::Forward, 0, 0, 4},
        {Kind::Back, 0, 0, 5}, {Kind::TapeNext, 0, 0, 6}, {Kind::TapeBack, 0, 0, 7},
        {Kind::TapeStop, 0, 0, 8}, {Kind::WaitSpeech, 0, 0, 9}, {Kind::LateNight, 0, 1, 10},
        {Kind::Clear, 0, 0, 11}, {Kind::Backlight, 0, 2, 12}};
    EXPECT_EQ(r.actions, expected);
    EXPECT_EQ(RideScript::plannedMs(r.actions), 2500);
}

TEST(RideScriptTest, AFaultNamesItsLineAndKeepsNoActions)
{
    const struct
    {
        const char *text;
        int line;
        const char *says;
    } cases[] = {
        {"forward\njump\n", 2, "\"jump\""},
        {"wait\n", 1, "wait"},
        {"wait -1\n", 1, "\"-1\""},
        {"wait nan\n", 1, "\"nan\""},
        {"wait 1 2\n", 1, "wait"},
        {"\n\nforward now\n", 3, "forward"},
        {"tape fast\n", 1, "tape"},
        {"late-night maybe\n", 1, "late-night"},
        {"backlight on3\n", 1, "backlight"},
        {"wait 86000\nwait 86000\n", 2, "24"},
    };
    for (const auto &c : cases) {
        const RideScript::Result r = RideScript::parse(c.text);
        EXPECT_EQ(r.errorLine, c.line) << c.text;
        EXPECT_TRUE(r.error.contains(QString::fromUtf8(c.says))) << c.text << r.error.toStdString();
        EXPECT_TRUE(r.actions.isEmpty()) << c.text;
    }
    EXPECT_FALSE(RideScript::parse(QByteArray(RideScript::MaxBytes + 1, ' ')).ok());
}

TEST(RideScriptTest, AMessageQuotesUnseenCharactersByTheirCodes)
{
    const struct
    {
        // A QByteArray with its length given, because a plain C string would end at the NUL after
        // "wa".
        QByteArray text;
        const char *says;
    } cases[] = {
        {QByteArray("wa\0it 1\n", 8), "\"wa\\x00it\""},
        {"wait 1\n\xEF\xBB\xBF"
         "forward\n",
            "\"\\uFEFFforward\""},
        {"wait \x1B[2J\n", "\"\\x1B[2j\""},
        {"jump\xE2\x80\xAEpmuj\n", "\"jump\\u202Epmuj\""},
    };
    for (const auto &c : cases) {
        const RideScript::Result r = RideScript::parse(c.text);
        ASSERT_FALSE(r.ok()) << c.text.toStdString();
        EXPECT_TRUE(r.error.contains(QString::fromUtf8(c.says))) << r.error.toStdString();
        for (const QChar ch : r.error)
            EXPECT_NE(ch.category(), QChar::Other_Control) << r.error.toStdString();
        // These two are format characters, not control characters, so the loop above would let
        // them through.
        EXPECT_FALSE(r.error.contains(QChar(0xFEFF))) << r.error.toStdString();
        EXPECT_FALSE(r.error.contains(QChar(0x202E))) << r.error.toStdString();
    }
    // The mark an editor puts before the first line is no part of it.
    const RideScript::Result marked = RideScript::parse("\xEF\xBB\xBFwait 1\nforward\n");
    ASSERT_TRUE(marked.ok()) << marked.error.toStdString();
    EXPECT_EQ(marked.actions, (QList<Action> {{Kind::Wait, 1000, 0, 1}, {Kind::Forward, 0, 0, 2}}));
}

TEST(RideScriptTest, TheAutomaticRideVisitsEachStopOrEachAnnouncement)
{
    const Action wait {Kind::Wait, 4000, 0, 0};
    const Action forward {Kind::Forward, 0, 0, 0};
    // Stops 2 to 4 give three waits with a forward between them.
    EXPECT_EQ(
        RideScript::automatic(4000, 2, 4, 0), (QList<Action> {wait, forward, wait, forward, wait}));
    EXPECT_EQ(RideScript::automatic(4000, 4, 4, 0), (QList<Action> {wait}));
    const Action next {Kind::TapeNext, 0, 0, 0};
    const Action speech {Kind::WaitSpeech, 0, 0, 0};
    // With two announcements the stops 1 to 9 no longer set the length.
    EXPECT_EQ(RideScript::automatic(4000, 1, 9, 2),
        (QList<Action> {wait, next, speech, wait, next, speech, wait}));
}
