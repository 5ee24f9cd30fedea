// The options are kept as values until the dialog is first needed. Whatever
// a settings file holds, those values must be what the dialog's controls
// would have made of it, and the dialog, once built, must show them.
#include "OptionsFixture.h"

#include "board/Form1.h"
#include "options/OptionValues.h"
#include "platform/RunTimeError.h"
#include "settings/IniRecords.h"

#include <QLabel>

#include <functional>

namespace {

IniRecords::Settings optionsOf(KirevoApp &app)
{
    IniRecords::Settings records;
    app.GetOptionInfo(records);
    return records;
}

void expectSameOptions(const IniRecords::Settings &a, const IniRecords::Settings &b)
{
    EXPECT_EQ(a.folder, b.folder);
    EXPECT_EQ(a.panel, b.panel);
    EXPECT_EQ(a.degit, b.degit);
    EXPECT_EQ(a.chimei, b.chimei);
    EXPECT_EQ(a.sound, b.sound);
    EXPECT_EQ(a.seiriken, b.seiriken);
}

// Settings that use every rule of the controls: option buttons of one group
// both set, a check box's grey state, lists with nothing chosen, and a text
// longer than a text box holds.
IniRecords::Settings unusual()
{
    IniRecords::Settings s;
    s.folder.Text2 = {QString(70000, u'x'), QStringLiteral("/運賃/")};
    s.panel.Check1 = 2;
    s.panel.Command5 = {0x00112233, 0x00445566, 0x00778899};
    s.panel.Combo2 = 11;
    s.panel.Check2 = 1;
    s.panel.Option3 = {-1, -1, -1, 0, 0, -1, -1, -1};
    s.panel.txtSelectPanel = {QStringLiteral("a.bmp"), QString(), QStringLiteral("c.jpg")};
    s.degit.Command8 = {0x00010203, 0x00040506, 0x00070809};
    s.degit.Check3 = {1, 2, 0, 1, 1};
    s.degit.Combo4 = {31, -1, 0, 5, 149};
    s.chimei.Command9 = {0x00ABCDEF, 0x00FEDCBA};
    s.chimei.Combo3 = 4;
    s.chimei.Check4 = 1;
    for (std::size_t i = 0; i < s.sound.txtSelectSound.size(); ++i)
        s.sound.txtSelectSound[i] = i == 2 ? QString() : QStringLiteral("s%1.wav").arg(i);
    s.sound.Option2 = {-1, -1, 0, 0};
    s.sound.Option6 = {0, 0};
    s.sound.Combo1 = -1;
    s.sound.Option7 = {-1, -1};
    s.seiriken.chkUseSeiriPrev = 1;
    s.seiriken.txtSeiriPlgDir = QStringLiteral("/nowhere/none.4SP");
    s.seiriken.Option4 = {0, -1, -1};
    s.seiriken.Label10 = QStringLiteral("2004/02/29");
    return s;
}

struct WriteCase
{
    const char *name;
    std::function<void(IniRecords::Settings &)> change;
};

void PrintTo(const WriteCase &c, std::ostream *os)
{
    *os << c.name;
}

class OptionValuesTest : public OptionsTest, public ::testing::WithParamInterface<WriteCase>
{ };

} // namespace

TEST_F(OptionsTest, StartUpLeavesTheDialogUnbuiltAndItOpensWithTheValuesOfAFreshDialog)
{
    app->start();
    EXPECT_FALSE(app->hasOptionsDialog());
    const IniRecords::Settings kept = optionsOf(*app);

    // A program whose dialog was built before start-up, as before.
    KirevoApp eager;
    eager.setExitHandler([] {});
    eager.options();
    eager.start();
    expectSameOptions(kept, optionsOf(eager));

    options();
    ASSERT_TRUE(app->hasOptionsDialog());
    expectSameOptions(kept, optionsOf(*app));
}

TEST_P(OptionValuesTest, WritingWithoutTheDialogEndsAsWritingThroughIt)
{
    IniRecords::Settings records = unusual();
    GetParam().change(records);

    app->start();
    const int keptCode = app->SetOptionInfo(records);
    ASSERT_FALSE(app->hasOptionsDialog());
    const IniRecords::Settings kept = optionsOf(*app);

    KirevoApp eager;
    eager.setExitHandler([] {});
    eager.options();
    eager.start();
    EXPECT_EQ(keptCode, eager.SetOptionInfo(records));
    expectSameOptions(kept, optionsOf(eager));
    // The labels took the colour of the backlight state in both.
    EXPECT_EQ(app->board().lblSeiriNum(1)->palette().color(QPalette::WindowText),
        eager.board().lblSeiriNum(1)->palette().color(QPalette::WindowText));

    // The dialog, built now, shows what was kept.
    options();
    expectSameOptions(kept, optionsOf(*app));
}

INSTANTIATE_TEST_SUITE_P(Settings, OptionValuesTest,
    ::testing::Values(WriteCase {"Unusual", [](IniRecords::Settings &) {}},
        WriteCase {"TicketStyleOutOfRange", [](IniRecords::Settings &s) { s.panel.Combo2 = 12; }},
        WriteCase {
            "FirstInfoListOutOfRange", [](IniRecords::Settings &s) { s.degit.Combo4[0] = 32; }},
        WriteCase {
            "ThirdInfoListBelowNone", [](IniRecords::Settings &s) { s.degit.Combo4[2] = -2; }},
        WriteCase {
            "ColumnListOutOfRange", [](IniRecords::Settings &s) { s.degit.Combo4[4] = 150; }},
        WriteCase {
            "FourthInfoListOutOfRange", [](IniRecords::Settings &s) { s.degit.Combo4[3] = 32; }},
        WriteCase {"FontModeOutOfRange", [](IniRecords::Settings &s) { s.chimei.Combo3 = 5; }},
        WriteCase {"SoundColumnOutOfRange", [](IniRecords::Settings &s) { s.sound.Combo1 = 150; }},
        WriteCase {"SecondChoiceClearsTheFirst",
            [](IniRecords::Settings &s) {
                s.panel.Option3 = {-1, 0, -1, -1, -1, 0, 0, 0};
                s.sound.Option2 = {0, -1, -1, -1};
                s.seiriken.Option4 = {-1, -1, 0};
            }}),
    [](const ::testing::TestParamInfo<WriteCase> &info) { return std::string(info.param.name); });

TEST_F(OptionsTest, AnInvalidListIndexKeepsWhatWasWrittenBeforeIt)
{
    IniRecords::Settings records = unusual();
    records.degit.Combo4[0] = 32;
    app->start();
    EXPECT_EQ(RunTimeError::InvalidPropertyValue, app->SetOptionInfo(records));
    const IniRecords::Settings kept = optionsOf(*app);
    EXPECT_EQ(records.panel.Command5, kept.panel.Command5);
    EXPECT_EQ(records.degit.Command8, kept.degit.Command8);
    EXPECT_EQ(0, kept.degit.Combo4[0]);
    EXPECT_EQ(0, kept.degit.Check3[4]); // written after the list, so never
    EXPECT_EQ(OptionValues::MaxTextLength, kept.folder.Text2[0].size());
}
