/*
 * Checks that a route's name is kept in a text file beside its fare file, and that a missing,
 * undecodable or overlong name file yields an empty or shortened name instead of an error.
 */
#include "faredata/RouteName.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

TEST(RouteName, IsKeptBesideTheFareFileAndReadBack)
{
    QTemporaryDir dir;
    const QString fare = dir.filePath(QStringLiteral("12.hy3"));
    EXPECT_EQ(RouteName::pathFor(fare), dir.filePath(QStringLiteral("12.name.txt")));
    EXPECT_EQ(RouteName::read(fare), QString());

    // The round trip drops the leading blanks and everything from the first line break on.
    ASSERT_TRUE(RouteName::write(fare, QStringLiteral("  七色温泉郷行き\r\n二行目")).ok);
    EXPECT_EQ(RouteName::read(fare), QStringLiteral("七色温泉郷行き"));

    // An empty name takes the file away.
    ASSERT_TRUE(RouteName::write(fare, QString()).ok);
    EXPECT_FALSE(QFile::exists(RouteName::pathFor(fare)));
}

TEST(RouteName, AFileThatIsNoNameReadsAsNone)
{
    QTemporaryDir dir;
    const QString fare = dir.filePath(QStringLiteral("3.hy3"));
    struct Case
    {
        const char *what;
        // 0x82 cannot begin a UTF-8 character, so the first case reads as no name; the 100000
        // letters are cut to MaxLength.
        QByteArray bytes;
        QString expected;
    } cases[] = {
        {"not UTF-8", QByteArray("\x82\xa0\x82\xa2"), QString()},
        {"with a byte order mark", QByteArray("\xEF\xBB\xBF") + QStringLiteral("港南町").toUtf8(),
            QStringLiteral("港南町")},
        {"far too long", QByteArray(100000, 'a'), QString(RouteName::MaxLength, QLatin1Char('a'))},
    };
    for (const Case &c : cases) {
        QFile file(RouteName::pathFor(fare));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(c.bytes);
        file.close();
        EXPECT_EQ(RouteName::read(fare), c.expected) << c.what;
    }

    // A folder of that name is not a name file.
    QFile::remove(RouteName::pathFor(fare));
    // mkdir needs the name to be free, so the file of the last case is removed first.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("3.name.txt")));
    EXPECT_EQ(RouteName::read(fare), QString());
}
