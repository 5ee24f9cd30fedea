#include <gtest/gtest.h>

#include "display/DegitText.h"
#include "platform/OsInfo.h"

TEST(OsInfoTest, ThisSystemIsNamedAndGetsTheModernFontRule)
{
    EXPECT_EQ(GetOsInfo(), QStringLiteral("Linux"));
    const OsVersion os = GetOsVersion();
    EXPECT_GT(os.majorVersion, 0);
    EXPECT_EQ(DegitText::charExtraFor(os.platformId, os.majorVersion), 0);
    EXPECT_TRUE(DegitText::degitBoldFor(os.platformId, os.majorVersion));
}
