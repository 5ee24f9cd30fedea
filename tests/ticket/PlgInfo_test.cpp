/*
 * Checks that the last capability line follows the company count whether or not barcodes are
 * printed, with a negative count read as no company.
 */
#include <gtest/gtest.h>

#include "ticket/PlgInfo.h"

TEST(PlgInfo, TheCompanyLineSaysWhetherTheCompanyCanBeSwitched)
{
    struct Case
    {
        qint32 companies;
        bool barcode;
        const char *last;
    };
    const Case cases[] = {
        {0, false, "社名切り替え:---> 不可"},
        {1, false, "社名切り替え:---> 可能"},
        {2, false, "社名切り替え:---> 可能"},
        {1, true, "社名切り替え:---> 可能"},
        {-1, true, "社名切り替え:---> 不可"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.companies << " companies, barcode " << c.barcode);
        PlgInfo info;
        info.companyCount = c.companies;
        info.barcode = c.barcode ? 1 : 0;
        const QStringList lines = info.capabilityLines();
        // Barcodes add four lines to the six. A wrong size ends the test before back() could touch
        // an empty list.
        ASSERT_EQ(lines.size(), c.barcode ? 10 : 6);
        EXPECT_EQ(lines.back(), QString::fromUtf8(c.last));
    }
}
