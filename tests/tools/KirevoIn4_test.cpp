/*
 * Checks that kirevo-in4 turns a text of "key = value" lines into a binary settings file with
 * make, and back into text with dump. The result of make is read with IniRecords::decode, so the
 * tests compare named fields instead of raw offsets. Refused input must give exit code 1, a single
 * line on standard error that names the file, and an untouched output file.
 */
#include <gtest/gtest.h>

#include "ToolFixture.h"

#include "settings/IniRecords.h"

#include <QDir>

namespace {

class KirevoIn4Test : public ToolFixture
{
protected:
    KirevoIn4Test()
        : ToolFixture(QStringLiteral("kirevo-in4"))
    { }
};

} // namespace

TEST_F(KirevoIn4Test, MakesTheFileFromReadableValuesAndResolvesTheDemoPaths)
{
    // The text lies in demo while the output does not, which shows that "." and "./" are resolved
    // against the folder of the text file. The WAV file is never created, so make must not require
    // it to exist. The one CRLF line would leave a stray carriage return in the path if only the
    // line feed were removed.
    QDir(dir.path()).mkpath(QStringLiteral("demo/sounds"));
    writeFile(QStringLiteral("demo/s.txt"),
        "# comment\n"
        "Text2(0) = .\n"
        "txtSelectSound(0) = ./sounds/route.wav\r\n"
        "txtSelectPanel(1) = 内蔵\n"
        "Combo3 = 4\n"
        "Command9(1) = 0x00123456\n"
        "frmCtl.Top = 3750\n"
        "Degit(32).FillZero = 2\n");
    const ToolRun made
        = run({QStringLiteral("make"), QStringLiteral("demo/s.txt"), QStringLiteral("out.in4")});
    ASSERT_EQ(made.exitCode, 0) << made.err.toStdString();
    const IniRecords::DecodeResult read = IniRecords::decode(readFile(QStringLiteral("out.in4")));
    ASSERT_TRUE(read.ok);
    const IniRecords::Settings &s = read.settings;
    EXPECT_EQ(s.folder.Text2[0], path(QStringLiteral("demo")));
    EXPECT_EQ(s.sound.txtSelectSound[0], path(QStringLiteral("demo/sounds/route.wav")));
    EXPECT_EQ(s.panel.txtSelectPanel[1], QStringLiteral("内蔵")); // not a ./ path: kept
    EXPECT_EQ(s.chimei.Combo3, 4);
    EXPECT_EQ(s.chimei.Command9[1], 0x00123456u);
    EXPECT_EQ(s.ctrl.Top, 3750);
    // Degit counts from 1 in the text, so Degit(32) is formats[31], whereas Text2(0) and
    // Command9(1) use the array index as it is.
    EXPECT_EQ(s.formats[31].FillZero, 2);
    // What the text leaves out keeps the first-run values.
    EXPECT_EQ(s.panel.Check1, 1);
    EXPECT_EQ(s.degit.Command8[2], 0x0072D2F8u);
    EXPECT_EQ(s.sound.Option6[1], -1);

    // dump writes what make reads back to the same bytes.
    const ToolRun dumped = run({QStringLiteral("dump"), QStringLiteral("out.in4")});
    ASSERT_EQ(dumped.exitCode, 0) << dumped.err.toStdString();
    EXPECT_TRUE(dumped.out.contains("Combo3 = 4\n"));
    EXPECT_TRUE(dumped.out.contains("Command9(1) = 0x00123456\n"));
    // The dumped text is placed outside demo on purpose: a path written back as
    // "./sounds/route.wav" would now resolve to another folder and the bytes would differ.
    writeFile(QStringLiteral("again.txt"), dumped.out);
    ASSERT_EQ(
        run({QStringLiteral("make"), QStringLiteral("again.txt"), QStringLiteral("again.in4")})
            .exitCode,
        0);
    EXPECT_EQ(readFile(QStringLiteral("again.in4")), readFile(QStringLiteral("out.in4")));
}

TEST_F(KirevoIn4Test, RefusesWhatItCannotStoreNamingTheLine)
{
    struct Case
    {
        const char *what;
        QByteArray text;
        const char *message;
    } cases[] = {
        {"unknown key", "Check1 = 1\nCheck9 = 1\n", "s.txt:2: "},
        {"no equals sign", "Check1\n", "s.txt:1: "},
        {"16-bit overflow", "\nCombo2 = 40000\n", "s.txt:2: "},
        {"not a number", "frmCtl.Left = left\n", "s.txt:1: "},
        {"given twice", "Check1 = 1\nCheck1 = 0\n", "s.txt:2: "},
        {"no Shift-JIS form", "Text2(0) = caf\u00C3\u00A9\n", "s.txt:1: "},
    };
    // Written once for the whole loop, so damage done by one case also fails the cases after it.
    writeFile(QStringLiteral("out.in4"), "old");
    for (const Case &c : cases) {
        writeFile(QStringLiteral("s.txt"), c.text);
        const ToolRun r
            = run({QStringLiteral("make"), QStringLiteral("s.txt"), QStringLiteral("out.in4")});
        EXPECT_EQ(r.exitCode, 1) << c.what;
        EXPECT_TRUE(r.err.startsWith(QByteArray("kirevo-in4: ") + c.message))
            << c.what << ": " << r.err.toStdString();
        EXPECT_EQ(r.err.count('\n'), 1) << c.what;
        EXPECT_EQ(readFile(QStringLiteral("out.in4")), "old") << c.what;
    }

    writeFile(QStringLiteral("cut.in4"), QByteArray(100, '\0'));
    const ToolRun cut = run({QStringLiteral("dump"), QStringLiteral("cut.in4")});
    EXPECT_EQ(cut.exitCode, 1);
    EXPECT_TRUE(cut.err.startsWith("kirevo-in4: cut.in4: ")) << cut.err.toStdString();
    EXPECT_TRUE(cut.out.isEmpty());
}

TEST_F(KirevoIn4Test, QuotesOnlyAnExcerptOfALongValue)
{
    const QByteArray digits(70000, '7');
    const QByteArray faces = QByteArray("\xF0\x9F\x98\x80").repeated(20000);
    struct Case
    {
        const char *what;
        QByteArray text;
        // An excerpt is 60 characters and an ellipsis. Each face takes four bytes in UTF-8, so its
        // 60 characters are 240 bytes; cutting by UTF-16 units would keep only 30 faces, as each
        // needs two.
        QByteArray excerpt;
    } cases[] = {
        {"a 70 000-digit number", "Combo2 = " + digits + "\n", digits.left(60) + "…"},
        {"a 70 000-character key", digits + " = 1\n", digits.left(60) + "…"},
        {"a text with no Shift-JIS form", "Text2(0) = " + faces + "\n", faces.left(60 * 4) + "…"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        writeFile(QStringLiteral("s.txt"), c.text);
        const ToolRun r
            = run({QStringLiteral("make"), QStringLiteral("s.txt"), QStringLiteral("out.in4")});
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_TRUE(r.err.startsWith("kirevo-in4: s.txt:1: ")) << r.err.left(200).toStdString();
        EXPECT_TRUE(r.err.contains(c.excerpt + "\n")) << r.err.left(400).toStdString();
        // The longest excerpt takes 243 bytes with its ellipsis, which leaves room for the prefix
        // and a short explanation but not for the 70 000-character value.
        EXPECT_LT(r.err.size(), 400);
    }
}

TEST_F(KirevoIn4Test, HelpAndUsage)
{
    const ToolRun help = run({QStringLiteral("--help")});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_TRUE(help.out.contains("使い方 / Usage"));
    EXPECT_TRUE(help.out.contains("make a settings file"));
    EXPECT_EQ(run({}).exitCode, 2);
    EXPECT_EQ(run({QStringLiteral("make"), QStringLiteral("only-one")}).exitCode, 2);
}
