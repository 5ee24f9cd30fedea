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

TEST(Cp932, LostCharactersAreThoseThatDoNotComeBackAsThemselves)
{
    struct Case
    {
        const char *what;
        QString text;
        QString lost;
    };
    const Case cases[] = {
        {"plain Japanese and ASCII come back", QStringLiteral("/データ/運賃①髙ｱ"), QString()},
        {"the full-width tilde comes back", QStringLiteral("～"), QString()},
        {"a letter Shift-JIS lacks", QStringLiteral("/home/jürgen/Fahrpreise"),
            QStringLiteral("ü")},
        // Stored, but read back as another character.
        {"the wave dash returns as the full-width tilde", QStringLiteral("東京〜大阪"),
            QStringLiteral("〜")},
        {"the minus sign returns as the full-width hyphen-minus", QStringLiteral("A−B"),
            QStringLiteral("−")},
        {"the yen sign returns as a backslash", QStringLiteral("¥100"), QStringLiteral("¥")},
        {"each character once, in order", QStringLiteral("é〜ü〜é"), QStringLiteral("é〜ü")},
        {"a character beyond the BMP is one character", QStringLiteral("x\U0001F68Cy"),
            QStringLiteral("\U0001F68C")},
        {"a replacement from damaged bytes", QStringLiteral("a\uFFFDb"), QStringLiteral("\uFFFD")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Cp932::lostCharacters(c.text), c.lost) << c.what;
}
