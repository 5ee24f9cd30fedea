#include <gtest/gtest.h>

#include "platform/Cp932.h"

TEST(Cp932, RoundTripsJapaneseAndCountsBytes)
{
    const QString name = QStringLiteral("東京駅前ｱｲ(A)");
    bool ok = false;
    const QByteArray bytes = Cp932::encode(name, &ok);
    EXPECT_TRUE(ok);
    // Four full-width characters, two half-width katakana and three ASCII.
    EXPECT_EQ(bytes.size(), 4 * 2 + 2 + 3);
    EXPECT_EQ(Cp932::decode(bytes), name);
}

TEST(Cp932, RefusesWhatShiftJisCannotHold)
{
    bool ok = true;
    Cp932::encode(QStringLiteral("バス😀"), &ok);
    EXPECT_FALSE(ok);
}

TEST(Cp932, DamagedBytesDecodeToReplacementsWithoutOverrun)
{
    // A lead byte at the very end and a stray byte in the middle.
    const QByteArray damaged("\x82\xA0\xFF"
                             "A\x82",
        5);
    const QString text = Cp932::decode(damaged);
    EXPECT_TRUE(text.startsWith(QStringLiteral("あ")));
    EXPECT_TRUE(text.contains(QLatin1Char('A')));
    EXPECT_TRUE(text.endsWith(QChar(0xFFFD)));
}

TEST(Cp932, CharactersTypedOnLinuxMapToTheirShiftJisForms)
{
    // Input methods here give the wave dash and the minus sign; both must
    // reach a fare data file as the bytes a Shift-JIS editor writes.
    struct Case
    {
        QString text;
        QByteArray bytes;
    };
    const Case cases[] = {
        {QStringLiteral("〜"), QByteArray("\x81\x60")},
        {QStringLiteral("～"), QByteArray("\x81\x60")},
        {QStringLiteral("−"), QByteArray("\x81\x7C")},
        {QStringLiteral("髙"), QByteArray("\xFB\xFC")},
        {QStringLiteral("①"), QByteArray("\x87\x40")},
    };
    for (const Case &c : cases) {
        bool ok = false;
        EXPECT_EQ(Cp932::encode(c.text, &ok), c.bytes) << c.text.toStdString();
        EXPECT_TRUE(ok);
    }
}
