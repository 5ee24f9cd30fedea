/*
 * Checks the functions that a route setting is built from: reading the section text, naming the
 * fare file, judging the stop count and wording a refusal. Tables hold inputs beside the expected
 * result, and a failure prints the inputs with it.
 */
#include <gtest/gtest.h>

#include "fare/RouteSetting.h"

using namespace RouteSetting;

// The digits at the front count and what follows them is dropped, so "12abc" gives 12. The result
// is held within 1 to 300: text without a number gives 1, and a number too long for any integer
// still gives 300.
TEST(RouteSetting, SectionTextsAreClampedToTheTable)
{
    struct Case
    {
        const char *text;
        qint16 section;
    } cases[] = {
        {"", 1},
        {"0", 1},
        {"1", 1},
        {"9", 9},
        {"300", 300},
        {"301", 300},
        {"999", 300},
        {"12abc", 12},
        {"abc", 1},
        {" 7", 7},
        {"-5", 1},
        {"99999999999999999999999", 300},
    };
    for (const Case &c : cases)
        EXPECT_EQ(startSectionFrom(QString::fromUtf8(c.text)), c.section) << c.text;
}

TEST(RouteSetting, RouteNumbersNameTheFileWithoutLeadingZeros)
{
    struct Case
    {
        const char *route;
        const char *folder;
        const char *path;
    } cases[] = {
        {"00012", "/data", "/data/12.hy3"},
        {"12", "/data/", "/data/12.hy3"},
        {"", "/data", "/data/0.hy3"},
        {"7", "", "7.hy3"},
    };
    // An empty route becomes 0, and a slash is added only after a folder that is not empty and
    // lacks one.
    for (const Case &c : cases) {
        EXPECT_EQ(fareFilePath(
                      QString::fromUtf8(c.folder), routeNumberString(QString::fromUtf8(c.route))),
            QString::fromUtf8(c.path))
            << c.route << " in " << c.folder;
    }
}

// Zero is tested first, then section against count, then the upper limit: 302 stops with section
// 302 report the section, with section 300 the excess. The section must stay below the count, so
// 10 of 10 is refused and a count of -3 fails here too.
TEST(RouteSetting, CountChecksComeInTheirOrder)
{
    struct Case
    {
        qint16 count;
        qint16 section;
        Refusal refusal;
    } cases[] = {
        {0, 1, Refusal::ZeroCount},
        {10, 9, Refusal::None},
        {10, 10, Refusal::SectionTooHigh},
        {-3, 1, Refusal::SectionTooHigh},
        {301, 1, Refusal::None},
        {302, 1, Refusal::TooManyStops},
        {302, 300, Refusal::TooManyStops},
        {302, 302, Refusal::SectionTooHigh},
    };
    for (const Case &c : cases)
        EXPECT_EQ(checkCount(c.count, c.section), c.refusal) << c.count << "/" << c.section;
}

TEST(RouteSetting, SectionMessageEndsWithItsRemedyOnASecondLine)
{
    EXPECT_EQ(refusalMessage(Refusal::SectionTooHigh),
        QStringLiteral(
            "指定した区間はデータの数よりも多いです...\r\n  解決法：正しい区間を入力して下さい."));
    EXPECT_EQ(refusalMessage(Refusal::ZeroCount),
        QStringLiteral("指定した系統はデータの数が0(未登録)の可能性があります..."));
    EXPECT_FALSE(refusalMessage(Refusal::TooManyStops).isEmpty());
}
