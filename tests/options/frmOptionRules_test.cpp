#include "OptionsFixture.h"

#include "options/OptionCheck.h"
#include "options/OptionChoice.h"

#include <QComboBox>
#include <QGroupBox>
#include <QSignalSpy>

// Each rule follows its check box or option buttons, whether the user
// clicks, keys or toggles them through assistive technology, or the
// program sets them (the start-up defaults, the settings file).

TEST_F(OptionsTest, Check1EnablesFrame3HoweverItChanges)
{
    frmOption &o = openOn(1);
    ASSERT_EQ(o.Check1->value(), 1);
    for (Way way : AllWays) {
        work(o.Check1, way, false);
        EXPECT_EQ(o.Check1->value(), 0) << wayName(way);
        EXPECT_FALSE(o.Frame3->isEnabled()) << wayName(way);
        EXPECT_FALSE(o.Combo2->isEnabled()) << wayName(way);
        // Check1 is the frame's caption but not its child: it stays usable.
        EXPECT_TRUE(o.Check1->isEnabled()) << wayName(way);
        work(o.Check1, way, true);
        EXPECT_EQ(o.Check1->value(), 1) << wayName(way);
        EXPECT_TRUE(o.Frame3->isEnabled()) << wayName(way);
    }
    // A value a settings file may hold counts as on, as it does for the labels.
    o.Check1->setValue(0);
    o.Check1->setValue(2);
    EXPECT_TRUE(o.Frame3->isEnabled());
    o.Check1->setValue(0);
    EXPECT_FALSE(o.Frame3->isEnabled());
}

TEST_F(OptionsTest, EachCheck3EnablesItsOwnLists)
{
    frmOption &o = openOn(2);
    struct Rule
    {
        int check;
        std::vector<QWidget *> controlled;
    };
    const Rule rules[] = {
        {0, {o.Combo4[0], o.Check3[4]}},
        {1, {o.Combo4[1]}},
        {2, {o.Combo4[2]}},
        {3, {o.Combo4[3], o.Combo4[4]}},
        {4, {}},
    };
    const std::vector<QWidget *> all
        = {o.Combo4[0], o.Combo4[1], o.Combo4[2], o.Combo4[3], o.Combo4[4], o.Check3[4]};
    auto enabledOnlyBy = [&](const Rule &r, bool on, Way way) {
        for (QWidget *w : all) {
            const bool mine
                = std::find(r.controlled.begin(), r.controlled.end(), w) != r.controlled.end();
            EXPECT_EQ(w->isEnabled(), mine && on) << "Check3(" << r.check << ") " << wayName(way)
                                                  << " " << w->objectName().toStdString();
        }
    };
    for (Way way : AllWays) {
        for (const Rule &r : rules) {
            if (r.check == 4) {
                // Check3(4) is usable only while Check3(0) is on.
                work(o.Check3[0], way, true);
                work(o.Check3[4], way, true);
                EXPECT_EQ(o.Check3[4]->value(), 1) << wayName(way);
                work(o.Check3[4], way, false);
                work(o.Check3[0], way, false);
                enabledOnlyBy(rules[0], false, way);
                continue;
            }
            work(o.Check3[r.check], way, true);
            EXPECT_EQ(o.Check3[r.check]->value(), 1) << wayName(way);
            enabledOnlyBy(r, true, way);
            work(o.Check3[r.check], way, false);
            EXPECT_EQ(o.Check3[r.check]->value(), 0) << wayName(way);
            enabledOnlyBy(r, false, way);
        }
    }
}

TEST_F(OptionsTest, UncheckingCheck3ZeroKeepsTheValueOfCheck3Four)
{
    frmOption &o = openOn(2);
    QTest::mouseClick(o.Check3[0], Qt::LeftButton);
    QTest::mouseClick(o.Check3[4], Qt::LeftButton);
    ASSERT_EQ(o.Check3[4]->value(), 1);
    QTest::mouseClick(o.Check3[0], Qt::LeftButton);
    EXPECT_FALSE(o.Check3[4]->isEnabled());
    EXPECT_FALSE(o.Combo4[0]->isEnabled());
    EXPECT_EQ(o.Check3[4]->value(), 1);
    // A disabled check box takes no click.
    QTest::mouseClick(o.Check3[4], Qt::LeftButton);
    EXPECT_EQ(o.Check3[4]->value(), 1);
}

TEST_F(OptionsTest, TheInformationListsFollowAStoredValue)
{
    frmOption &o = options();
    // Only 1 shows an information number, so only 1 makes its lists usable.
    o.Check3[1]->setValue(1);
    EXPECT_TRUE(o.Combo4[1]->isEnabled());
    o.Check3[1]->setValue(2);
    EXPECT_FALSE(o.Combo4[1]->isEnabled());
    o.Check3[1]->setValue(0);
    EXPECT_FALSE(o.Combo4[1]->isEnabled());
}

TEST_F(OptionsTest, ThePreviewCheckShowsThePluginAndDateFrames)
{
    frmOption &o = openOn(5);
    for (Way way : AllWays) {
        work(o.chkUseSeiriPrev, way, true);
        EXPECT_EQ(o.chkUseSeiriPrev->value(), 1) << wayName(way);
        for (QGroupBox *f : {o.Frame10, o.Frame7}) {
            EXPECT_TRUE(f->isVisible()) << wayName(way);
            EXPECT_TRUE(f->isEnabled()) << wayName(way);
        }
        work(o.chkUseSeiriPrev, way, false);
        for (QGroupBox *f : {o.Frame10, o.Frame7}) {
            EXPECT_FALSE(f->isVisible()) << wayName(way);
            EXPECT_FALSE(f->isEnabled()) << wayName(way);
        }
    }
    // Any value but 0 counts as on.
    o.chkUseSeiriPrev->setValue(2);
    EXPECT_TRUE(o.Frame7->isVisible());
}

TEST_F(OptionsTest, ThePerStateFramesShowWhileTheBuiltInChoiceIsNotSet)
{
    frmOption &o = openOn(1);
    auto frames = [&](bool shown, const char *when) {
        for (QGroupBox *f : o.Frame6) {
            EXPECT_EQ(f->isVisible(), shown) << when << " " << f->objectName().toStdString();
            EXPECT_EQ(f->isEnabled(), shown) << when << " " << f->objectName().toStdString();
        }
    };
    frames(false, "first run");
    for (Way way : AllWays) {
        work(o.Option3[1], way, true);
        EXPECT_TRUE(o.Option3[1]->isSet()) << wayName(way);
        EXPECT_FALSE(o.Option3[0]->isSet()) << wayName(way);
        frames(true, wayName(way));
        work(o.Option3[0], way, true);
        EXPECT_TRUE(o.Option3[0]->isSet()) << wayName(way);
        EXPECT_FALSE(o.Option3[1]->isSet()) << wayName(way);
        frames(false, wayName(way));
    }
    // A settings file may set neither: the built-in choice is not set then.
    o.Option3[0]->setValue(0);
    o.Option3[1]->setValue(0);
    frames(true, "neither set");
    o.Option3[0]->setValue(-1);
    frames(false, "built-in set by the program");
}

TEST_F(OptionsTest, AnOptionButtonIsSetByEveryWayAndClearedOnlyByTheProgram)
{
    frmOption &o = openOn(4);
    OptionChoice *first = o.Option6[0], *second = o.Option6[1];
    QSignalSpy selected(first, &OptionChoice::selected);
    for (Way way : AllWays) {
        second->setValue(-1);
        selected.clear();
        work(first, way, true);
        EXPECT_TRUE(first->isSet()) << wayName(way);
        EXPECT_FALSE(second->isSet()) << wayName(way);
        EXPECT_EQ(selected.count(), 1) << wayName(way);
        // Working the set button again leaves it set and runs nothing.
        if (way != Way::Program) {
            work(first, way);
            EXPECT_TRUE(first->isSet()) << wayName(way);
            EXPECT_EQ(selected.count(), 1) << wayName(way);
        }
    }
    // The program can leave the whole group unset, as a settings file may.
    first->setValue(0);
    EXPECT_FALSE(first->isSet());
    EXPECT_FALSE(second->isSet());
    EXPECT_EQ(first->value(), 0);
}

TEST_F(OptionsTest, ACheckKeepsAStoredValueOtherThanZeroAndOne)
{
    frmOption &o = openOn(3);
    OptionCheck *check = o.Check4;
    QList<qint16> seen;
    QObject::connect(check, &OptionCheck::valueChanged, [&](qint16 v) { seen.append(v); });
    check->setValue(2);
    EXPECT_EQ(check->value(), 2);
    EXPECT_EQ(check->checkState(), Qt::PartiallyChecked);
    // The user's click always leaves a plain on or off.
    QTest::mouseClick(check, Qt::LeftButton);
    EXPECT_EQ(check->value(), 1);
    check->setValue(2);
    work(check, Way::Accessible);
    EXPECT_EQ(check->value(), 0);
    EXPECT_EQ(seen, (QList<qint16> {2, 1, 2, 0}));
}
