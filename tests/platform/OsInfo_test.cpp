/*
 * Checks how the Linux system is named, which version numbers that name carries and which font
 * rule follows from them. The first test reads the running system, so it compares the name with
 * the reported version rather than with fixed numbers; the second feeds sample release strings to
 * the parser.
 */
#include <gtest/gtest.h>

#include "board/DegitText.h"
#include "platform/OsInfo.h"

#include <QRegularExpression>

TEST(OsInfoTest, ThisSystemIsNamedWithItsVersionAndGetsTheModernFontRule)
{
    const QString name = GetOsInfo();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^Linux \\d+\\.\\d+$")).match(name).hasMatch())
        << name.toStdString();
    EXPECT_FALSE(name.contains(QStringLiteral("Windows")));
    const OsVersion os = GetOsVersion();
    EXPECT_GT(os.majorVersion, 0);
    EXPECT_TRUE(name.startsWith(QStringLiteral("Linux %1.").arg(os.majorVersion)));
    EXPECT_EQ(DegitText::charExtraFor(os.platformId, os.majorVersion), 0);
    EXPECT_TRUE(DegitText::degitBoldFor(os.platformId, os.majorVersion));
}

TEST(OsInfoTest, TheVersionIsTheFirstTwoNumbersOfTheRelease)
{
    const struct
    {
        const char *release;
        const char *version;
    } cases[] = {
        {"6.1.0-18-amd64", "6.1"},
        {"5.15.153.1-microsoft-standard-WSL2", "5.15"},
        {"6", "6"},
        {"6.", "6"},
        {"6-rc1", "6"},
        {"", ""},
        {"abc", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(osVersionText(c.release), QString::fromLatin1(c.version)) << c.release;
    // A null release gives an empty text, just as the empty string does.
    EXPECT_EQ(osVersionText(nullptr), QString());
}
