#include <gtest/gtest.h>

#include "gtfs/GtfsRouteImport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

void touch(const QString &path)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
}

} // namespace

TEST(GtfsRouteImport, TheShortNameIsTheNumberWhenItIsFreeElseTheFirstFreeOne)
{
    const std::set<int> taken {1, 2, 10, 4};
    const struct
    {
        const char *shortName;
        int expected;
    } cases[] = {
        {"12", 12},
        {"０１２", 12},
        {" 7 ", 7},
        {"10", 3},
        {"急行", 3},
        {"", 3},
        {"0", 3},
        {"100000", 3},
        {"99999", 99999},
        {"12A", 3},
    };
    for (const auto &c : cases)
        EXPECT_EQ(GtfsRouteImport::proposeNumber(QString::fromUtf8(c.shortName), taken), c.expected)
            << c.shortName;
}

TEST(GtfsRouteImport, TakenNumbersAreTheFilesRouteSettingWouldFind)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const char *name :
        {"12.hy3", "5.HY3", "012.hy3", "7.name.txt", "8tp.csv", "x.hy3", "0.hy3"})
        touch(dir.filePath(QString::fromLatin1(name)));
    QDir(dir.path()).mkdir(QStringLiteral("9.hy3")); // a folder is no fare data
    EXPECT_EQ(GtfsRouteImport::takenNumbers(dir.path()), (std::set<int> {0, 5, 12}));
}

TEST(GtfsRouteImport, EachFileNameAloneTakesOnlyTheNumberRouteSettingAsksFor)
{
    // One file a folder, so that no other file hides a name read wrongly.
    const struct
    {
        const char *name;
        std::set<int> taken;
    } cases[] = {
        {"012.hy3", {}},
        {"00.hy3", {}},
        {"12.hy3", {12}},
        {"0.hy3", {0}},
        {"99999.hy3", {99999}},
        {"100000.hy3", {}},
        {"１２.hy3", {}},
        {"12.hy3.bak", {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        touch(dir.filePath(QString::fromUtf8(c.name)));
        EXPECT_EQ(GtfsRouteImport::takenNumbers(dir.path()), c.taken);
    }
}

TEST(GtfsRouteImport, TheRouteKeepsItsLongNameElseItsShortNameAndHeadsign)
{
    GtfsFeed::Route route;
    GtfsFeed::Pattern pattern;
    pattern.headsign = QStringLiteral("祝津行き");
    route.shortName = QStringLiteral("10");
    EXPECT_EQ(GtfsRouteImport::routeName(route, pattern), QStringLiteral("10 祝津行き"));
    route.longName = QStringLiteral("中央駅～祝津");
    EXPECT_EQ(GtfsRouteImport::routeName(route, pattern), QStringLiteral("中央駅～祝津"));
    route.longName.clear();
    pattern.headsign.clear();
    EXPECT_EQ(GtfsRouteImport::routeName(route, pattern), QStringLiteral("10"));
}
