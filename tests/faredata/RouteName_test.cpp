/*
 * Checks how a route's name is kept in a small UTF-8 text file beside its fare file. Names go in
 * through RouteName::write and come back through read, while raw bytes go straight to parse and
 * also through a file to read, so both ways in must agree. Each test works in its own temporary
 * folder, and the tables of cases reuse one path there, so what a case leaves must be something
 * the next one can overwrite or remove.
 */
#include "faredata/RouteName.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Returns void because gtest's fatal assertions need that. A failed ASSERT ends only this helper,
// and the calling test goes on. The file is closed when it goes out of scope, so the bytes are
// there for the read that follows.
void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    ASSERT_EQ(file.write(bytes), bytes.size());
}

QString repeated(const QString &piece, qsizetype times)
{
    QString out;
    for (qsizetype i = 0; i < times; ++i)
        out += piece;
    return out;
}

const QByteArray Bom("\xEF\xBB\xBF");

} // namespace

TEST(RouteName, IsKeptBesideTheFareFileAndReadBack)
{
    QTemporaryDir dir;
    const QString fare = dir.filePath(QStringLiteral("12.hy3"));
    EXPECT_EQ(RouteName::pathFor(fare), dir.filePath(QStringLiteral("12.name.txt")));
    EXPECT_EQ(RouteName::pathFor(dir.filePath(QStringLiteral("12.HY3"))),
        dir.filePath(QStringLiteral("12.name.txt")));
    // No name has been written yet: a missing file reads as an empty name.
    EXPECT_EQ(RouteName::read(fare), QString());

    // One write shows the cleaning: the blanks in front go, the text stops at the CR LF, and the
    // file ends the line with a single LF.
    ASSERT_TRUE(RouteName::write(fare, QStringLiteral("  七色温泉郷行き\r\n二行目")).ok);
    QFile file(RouteName::pathFor(fare));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QStringLiteral("七色温泉郷行き\n").toUtf8());
    EXPECT_EQ(RouteName::read(fare), QStringLiteral("七色温泉郷行き"));

    // An empty name takes the file away.
    ASSERT_TRUE(RouteName::write(fare, QString()).ok);
    EXPECT_FALSE(QFile::exists(RouteName::pathFor(fare)));
}

TEST(RouteName, TheFirstLineIsTheNameWhateverFollowsIt)
{
    const QString name = QStringLiteral("港南町循環");
    const QByteArray line = name.toUtf8();
    // Japanese text, three bytes a character, long enough to pass the bytes read.
    const QByteArray kana = repeated(QStringLiteral("あ"), 5000).toUtf8();
    const QString emoji = QString::fromUcs4(U"\U0001F68C");
    // MaxLength counts code points, so 300 emoji of two UTF-16 units each are cut to MaxLength
    // whole emoji. Blanks are trimmed after the cut as well: with 199 letters, 50 blanks and a d,
    // the cut drops the d and the blanks left at the end then go too. Bad UTF-8 in the first line
    // gives an empty name, while damage after its end changes nothing.
    struct Case
    {
        const char *what;
        QByteArray bytes;
        QString expected;
    } cases[] = {
        {"one line", line, name},
        {"ending in LF", line + "\n", name},
        {"ending in CR LF", line + "\r\n二行目", name},
        {"ending in CR alone", line + "\r二行目", name},
        {"blanks around it", " \t" + line + "　 \n", name},
        {"with a byte order mark", Bom + line, name},
        {"a bad byte after the first line", line + "\n\xff\xfe", name},
        {"a damaged second line of any length", line + "\n" + QByteArray(9000, '\x80'), name},
        {"byte 4096 inside a character of a later line", line + "\n" + kana, name},
        {"not UTF-8", QByteArray("\x82\xa0\x82\xa2"), QString()},
        {"a bad byte in the first line", "港南\xff町\n" + line, QString()},
        {"an encoded surrogate", QByteArray("\xED\xA0\x80"), QString()},
        {"an overlong slash", QByteArray("\xC0\xAF"), QString()},
        {"a file that ends inside a character", line.chopped(1), QString()},
        {"an empty first line", "\n" + line, QString()},
        {"a byte order mark only", Bom, QString()},
        {"a name of only U+FEFF after the mark", Bom + Bom, QString(QChar(0xFEFF))},
        {"far too long, one byte a character", QByteArray(100000, 'a'),
            QString(RouteName::MaxLength, QLatin1Char('a'))},
        {"5000 characters, byte 4096 inside one", kana,
            repeated(QStringLiteral("あ"), RouteName::MaxLength)},
        {"the cut inside a character right after the mark", Bom + QByteArray(4092, 'b') + kana,
            QString(RouteName::MaxLength, QLatin1Char('b'))},
        {"characters outside the basic plane count once", repeated(emoji, 300).toUtf8(),
            repeated(emoji, RouteName::MaxLength)},
        {"blanks where the cut falls", QByteArray(199, 'c') + QByteArray(50, ' ') + "d",
            QString(199, QLatin1Char('c'))},
    };
    QTemporaryDir dir;
    const QString fare = dir.filePath(QStringLiteral("3.hy3"));
    // Two cases turn on a cut after 4096 bytes. 4096 is 1365 × 3 + 1, so one byte of the 1366th
    // kana is left over; a mark of 3 bytes and 4092 letters make 4095, so again one byte is left.
    // Such a half character must not make the whole name count as bad UTF-8.
    for (const Case &c : cases) {
        EXPECT_EQ(RouteName::parse(c.bytes), c.expected) << c.what;
        // The file reads as its bytes do.
        writeBytes(RouteName::pathFor(fare), c.bytes);
        EXPECT_EQ(RouteName::read(fare), c.expected) << c.what << " (from the file)";
    }
}

TEST(RouteName, AWrittenNameReadsBackAsItWasCleaned)
{
    QTemporaryDir dir;
    const QString fare = dir.filePath(QStringLiteral("8.hy3"));
    const QString emoji = QString::fromUcs4(U"\U0001F68C");
    // Reading drops one leading U+FEFF as the byte order mark, so a name that begins with that
    // character comes back whole only if the file holds another mark in front of it.
    struct Case
    {
        const char *what;
        QString name;
        QString expected;
    } cases[] = {
        {"a plain name", QStringLiteral("母恋駅前線"), QStringLiteral("母恋駅前線")},
        {"a name of only U+FEFF", QString(QChar(0xFEFF)), QString(QChar(0xFEFF))},
        {"a name that begins with U+FEFF", QChar(0xFEFF) + QStringLiteral("港"),
            QChar(0xFEFF) + QStringLiteral("港")},
        {"5000 characters", repeated(QStringLiteral("あ"), 5000),
            repeated(QStringLiteral("あ"), RouteName::MaxLength)},
        // 199 characters and a pair that a cut by UTF-16 units would split.
        {"a pair at the limit", QString(199, QLatin1Char('x')) + emoji + emoji,
            QString(199, QLatin1Char('x')) + emoji},
    };
    for (const Case &c : cases) {
        ASSERT_TRUE(RouteName::write(fare, c.name).ok) << c.what;
        EXPECT_EQ(RouteName::read(fare), c.expected) << c.what;
        // cleaned must give in memory what the round trip gives, so the stored name can be known
        // without reading the file.
        EXPECT_EQ(RouteName::cleaned(c.name), c.expected) << c.what;
    }
}

TEST(RouteName, WhatIsNoRegularFileIsNoNameAndNeverBlocks)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString fare = dir.filePath(QStringLiteral("3.hy3"));
    const QByteArray path = QFile::encodeName(RouteName::pathFor(fare));
    // Each make puts something at the name's path and tells whether that worked. A link can be
    // made though its target is missing or is the link itself, so the trouble would show only on
    // opening. /dev/zero opens but has no end.
    struct Case
    {
        const char *what;
        std::function<bool()> make;
    } cases[] = {
        {"a folder", [&] { return QDir(dir.path()).mkdir(QStringLiteral("3.name.txt")); }},
        // Opening a FIFO for reading would wait for a writer.
        {"a named pipe", [&] { return ::mkfifo(path.constData(), 0600) == 0; }},
        {"a link to a device", [&] { return ::symlink("/dev/zero", path.constData()) == 0; }},
        {"a dangling link", [&] { return ::symlink("nowhere.txt", path.constData()) == 0; }},
        {"a link to itself", [&] { return ::symlink(path.constData(), path.constData()) == 0; }},
    };
    // The last case may have left a folder or something else, so both calls are made and their
    // failures ignored: unlink takes pipes and links, rmdir takes the folder. unlink removes the
    // link and not its target.
    for (const Case &c : cases) {
        ::unlink(path.constData());
        ::rmdir(path.constData());
        ASSERT_TRUE(c.make()) << c.what;
        EXPECT_EQ(RouteName::read(fare), QString()) << c.what;
    }
}
