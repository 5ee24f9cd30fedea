#include <gtest/gtest.h>

#include "platform/ByteString.h"

#include <QString>

namespace {

TEST(ByteString, LenBCountsShiftJisBytes)
{
    struct Case
    {
        QString text;
        qint32 bytes;
    };
    const Case cases[] = {
        {QString(), 0},
        {QStringLiteral("A"), 1},
        {QStringLiteral("東京駅前"), 8},
        {QStringLiteral("ｱｲ(A)"), 5},
        {QStringLiteral("市役所前ABC"), 11},
        // A character Shift-JIS lacks still takes one byte, as "?".
        {QStringLiteral("バス😀"), 5},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ByteString::LenB_ASCII(c.text), c.bytes) << c.text.toStdString();
}

TEST(ByteString, MidBCutsPlainBytesWithoutRegardToCharacters)
{
    // "A東B": 41 93 8C 42. Pieces at even positions split the kanji.
    const QString text = QStringLiteral("A東B");
    struct Case
    {
        qint32 first;
        qint32 count;
        QByteArray bytes;
    };
    const Case cases[] = {
        {1, 2, QByteArray("\x41\x93", 2)},
        {3, 2, QByteArray("\x8C\x42", 2)},
        {2, 2, QByteArray("\x93\x8C", 2)},
        {4, 2, QByteArray("\x42", 1)}, // clipped at the end
        {5, 2, QByteArray()}, // past the end
        {0, 2, QByteArray("\x41", 1)}, // position 0 is before the first byte
        {-5, 3, QByteArray()},
        {1, 0, QByteArray()},
        {1, -1, QByteArray()},
        {1, INT32_MAX, QByteArray("\x41\x93\x8C\x42", 4)}, // no overflow
        {INT32_MAX, INT32_MAX, QByteArray()},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(ByteString::MidB_ASCII(text, c.first, c.count), c.bytes)
            << "first " << c.first << " count " << c.count;
    }
}

TEST(ByteString, AnsiFormReplacesOnlyWhatShiftJisLacks)
{
    EXPECT_EQ(ByteString::toAnsi(QStringLiteral("あ😀A")), QByteArray("\x82\xA0?A", 4));
    EXPECT_EQ(ByteString::toAnsi(QStringLiteral("東")), QByteArray("\x93\x8C", 2));
}

} // namespace
