/*
 * Checks the rules for choosing a route as tables of input and expected result: text becomes a
 * section within bounds, route digits become a fare file path, and a stop count is weighed against
 * a section and yields a refusal with its message. The first four tests call functions on plain
 * values. The last one fills a temporary folder with files, a directory and FIFOs and looks routes
 * up in it. It also changes the process's working folder for a moment.
 */
#include <gtest/gtest.h>

#include "faredata/RouteFiles.h"
#include "panel/RouteSetting.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sys/stat.h>

using namespace RouteSetting;

TEST(RouteSetting, SectionTextsAreClampedToTheTable)
{
    // Leading digits count and the rest is dropped, so 12abc gives 12. Text without a number, or a
    // number below 1, gives 1. The long run of nines does not fit in 64 bits and must still end at
    // 300 rather than wrap round.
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
    // An empty route becomes 0, and an empty folder adds no slash, which keeps the path relative.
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
    for (const Case &c : cases) {
        EXPECT_EQ(RouteFiles::fareFilePath(
                      QString::fromUtf8(c.folder), routeNumberString(QString::fromUtf8(c.route))),
            QString::fromUtf8(c.path))
            << c.route << " in " << c.folder;
    }
}

TEST(RouteSetting, CountChecksComeInTheirOrder)
{
    // The zero check comes first, or 0 with section 1 would be SectionTooHigh. A section must be
    // below the count, so 10 stops allow 9 and refuse 10. The limit of 301 comes last: 302 with
    // section 302 is still SectionTooHigh.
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

TEST(RouteSetting, TheFareFileIsARegularFileFoundWhateverTheCase)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    auto touch = [&](const QString &name) {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    };
    touch(QStringLiteral("1.hy3"));
    touch(QStringLiteral("2.HY3"));
    touch(QStringLiteral("3.Hy3"));
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("4.hy3")));
    ASSERT_EQ(
        ::mkfifo(QFile::encodeName(dir.filePath(QStringLiteral("5.hy3"))).constData(), 0600), 0);
    // A FIFO of the exact name does not hide a regular file of another case.
    ASSERT_EQ(
        ::mkfifo(QFile::encodeName(dir.filePath(QStringLiteral("6.hy3"))).constData(), 0600), 0);
    touch(QStringLiteral("6.HY3"));
    touch(QStringLiteral("17.hy3")); // not route 7's

    struct Case
    {
        const char *route;
        const char *found; // file name, or nullptr
    } cases[] = {
        {"1", "1.hy3"},
        {"2", "2.HY3"},
        {"3", "3.Hy3"},
        {"4", nullptr},
        {"5", nullptr},
        {"6", "6.HY3"},
        {"7", nullptr},
        {"9", nullptr},
    };
    const QString folder = dir.path();
    // Both spellings of the folder must give the same path, with a single slash before the file
    // name.
    for (const QString &given : {folder, folder + QLatin1Char('/')}) {
        for (const Case &c : cases) {
            SCOPED_TRACE(c.route);
            const QString path = RouteFiles::findFareFile(given, QString::fromLatin1(c.route));
            if (c.found)
                EXPECT_EQ(path, folder + QLatin1Char('/') + QString::fromLatin1(c.found));
            else
                EXPECT_EQ(path, QString());
        }
    }

    // An empty folder is the working folder, and the path stays relative.
    const QString here = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(folder));
    EXPECT_EQ(RouteFiles::findFareFile(QString(), QStringLiteral("2")), QStringLiteral("2.HY3"));
    EXPECT_EQ(RouteFiles::findFareFile(QString(), QStringLiteral("1")), QStringLiteral("1.hy3"));
    // The working folder belongs to the whole process, so later tests would inherit it. The two
    // checks above are EXPECTs, so this line is reached even when one fails.
    QDir::setCurrent(here);
}
