/*
 * Feeds tables of texts and UTF-8 byte arrays to TextExcerpt::cut and quoted and compares the
 * results with excerpts written out by hand. The expected values fix the cap at 60 characters,
 * counted by code point and not by UTF-16 unit, with an ellipsis added beyond the cap when
 * something was dropped. Some control and invisible characters come back as escape codes, and such
 * a code counts as one character however many letters it prints.
 */
#include <gtest/gtest.h>

#include "platform/TextExcerpt.h"

namespace {

QString repeated(const QString &piece, int times)
{
    QString out;
    for (int i = 0; i < times; ++i)
        out += piece;
    return out;
}

} // namespace

TEST(TextExcerpt, CutsByCharactersAndKeepsSurrogatePairs)
{
    const QString face = QString::fromUtf8("\xF0\x9F\x98\x80"); // one character, two UTF-16 units
    struct Case
    {
        const char *what;
        QString text;
        QString expected;
    };
    // In the split case an a and 60 faces are 121 UTF-16 units but 61 characters, so the a and 59
    // faces stay. Counted by units, a cut after 60 would fall inside the thirtieth face.
    const Case cases[] = {
        {"short stays whole", QStringLiteral("R1"), QStringLiteral("R1")},
        {"empty", QString(), QString()},
        {"exactly the cap", repeated(QStringLiteral("a"), 60), repeated(QStringLiteral("a"), 60)},
        {"one beyond", repeated(QStringLiteral("a"), 61), repeated(QStringLiteral("a"), 60) + u'…'},
        {"70 000 characters", repeated(QStringLiteral("0"), 70000),
            repeated(QStringLiteral("0"), 60) + u'…'},
        {"Japanese counts per character", repeated(QStringLiteral("停"), 61),
            repeated(QStringLiteral("停"), 60) + u'…'},
        {"pairs count once", repeated(face, 60), repeated(face, 60)},
        {"a pair is never split", QStringLiteral("a") + repeated(face, 60),
            QStringLiteral("a") + repeated(face, 59) + u'…'},
        {"line breaks and tabs become blanks", QStringLiteral("a\r\nb\tc"),
            QStringLiteral("a  b c")},
        {"a NUL byte by its code", QString(QChar(0)) + QStringLiteral("ab"),
            QStringLiteral("\\x00ab")},
        {"a byte-order mark and a direction override by their codes",
            QStringLiteral("\uFEFFa\u202Eb\u2028"), QStringLiteral("\\uFEFFa\\u202Eb\\u2028")},
        {"an escape and a delete", QStringLiteral("\x1B[0m\x7F"), QStringLiteral("\\x1B[0m\\x7F")},
        {"a tag beyond the BMP", QString::fromUtf8("\xF3\xA0\x80\x81x"),
            QStringLiteral("\\U000E0001x")},
        {"a code counts as one character", QString(QChar(0)).repeated(61),
            QStringLiteral("\\x00").repeated(60) + u'…'},
        {"a lone surrogate is one character", QString(QChar(0xD800)) + repeated("b", 60),
            QString(QChar(0xD800)) + repeated("b", 59) + u'…'},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(TextExcerpt::cut(c.text), c.expected);
        // A lone surrogate has no UTF-8 form.
        if (QString::fromUtf8(c.text.toUtf8()) == c.text) {
            EXPECT_EQ(TextExcerpt::cut(c.text.toUtf8()), c.expected);
        }
        // The quotation marks stand outside the cap, so a text of exactly 60 characters comes back
        // uncut with 62.
        EXPECT_EQ(TextExcerpt::quoted(c.text), u'"' + c.expected + u'"');
    }
}

TEST(TextExcerpt, DecodesOnlyTheHeadOfLongUtf8)
{
    struct Case
    {
        const char *what;
        QByteArray bytes;
        QString expected;
    };
    const QByteArray face("\xF0\x9F\x98\x80");
    // With the a in front, the faces start at bytes 1, 5, 9 and so on, so a head whose length is a
    // multiple of four ends inside one. No replacement character may show for it.
    const Case cases[] = {
        {"four-byte characters just past the cap", face.repeated(61),
            QString::fromUtf8(face.repeated(60)) + u'…'},
        {"a character cut at the head's end", QByteArray("a") + face.repeated(100),
            QStringLiteral("a") + QString::fromUtf8(face.repeated(59)) + u'…'},
        {"bytes that are no UTF-8", QByteArray("\xFF\xFE"), QStringLiteral("\uFFFD\uFFFD")},
        {"a gigabyte's worth is as short", QByteArray(1 << 20, '0'),
            repeated(QStringLiteral("0"), 60) + u'…'},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(TextExcerpt::cut(QByteArrayView(c.bytes)), c.expected);
    }
    // abcdef at a cap of 3 gives abc and the ellipsis, four characters in total.
    EXPECT_EQ(TextExcerpt::cut(QStringLiteral("abcdef"), 3), QStringLiteral("abc…"));
}
