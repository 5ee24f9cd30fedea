/*
 * Runs the kirevo-ticket tool on plug-in files in the test's own folder and checks its exit code,
 * its two output streams and the image it leaves. SetUp writes a valid plug-in, good.4SP, and
 * drawArguments builds a complete draw command from it, which the tests use as it is or spoil in
 * one place. The exit codes expected here are 0 for success, 1 for a file that cannot be used and
 * 2 for a wrong command line. A drawn image is judged in two ways, against the library's own
 * drawing and by an outside barcode scanner.
 */
#include <gtest/gtest.h>

#include "PluginFixture.h"
#include "ToolFixture.h"

#include "platform/Fonts.h"
#include "ticket/TicketPainter.h"
#include "ticket/mdlSeiriken.h"

#include <QFile>
#include <QImage>
#include <QStandardPaths>
#include <QStringList>

namespace {

class KirevoTicketTest : public ToolFixture
{
protected:
    KirevoTicketTest()
        : ToolFixture(QStringLiteral("kirevo-ticket"))
    { }

    // A failed ASSERT in the base's SetUp returns from that function alone, so the fatal failure
    // is looked for here before anything is written.
    void SetUp() override
    {
        ToolFixture::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(PluginFixture::write(
            path(QStringLiteral("good.4SP")), PluginFixture::bytes(PluginFixture::withBarcode())));
    }

    // Other tests change entries of this list by index: 1 is the plug-in, 4 the route, 6 the
    // ticket and 14 the time. An option added before one of these shifts it, so new ones belong at
    // the end.
    QStringList drawArguments(const QString &out) const
    {
        return {QStringLiteral("draw"), QStringLiteral("good.4SP"), out, QStringLiteral("--route"),
            QStringLiteral("12"), QStringLiteral("--ticket"), QStringLiteral("7"),
            QStringLiteral("--stop"), QStringLiteral("3"), QStringLiteral("--name"),
            QStringLiteral("中央公園前"), QStringLiteral("--date"), QStringLiteral("05-01-2024"),
            QStringLiteral("--time"), QStringLiteral("08:15:00"), QStringLiteral("--company"),
            QStringLiteral("1")};
    }
};

} // namespace

TEST_F(KirevoTicketTest, CheckPrintsTheCapabilityLinesAndTheCompanies)
{
    const ToolRun result = run({QStringLiteral("check"), QStringLiteral("good.4SP")});
    EXPECT_EQ(result.exitCode, 0) << result.errText().toStdString();
    const QStringList lines = result.outText().trimmed().split(QLatin1Char('\n'));
    // Fatal, because the fixed indexes up to 11 below would run past a shorter list.
    ASSERT_EQ(lines.size(), 12) << result.outText().toStdString();
    EXPECT_EQ(lines[0], QStringLiteral("日付の印字 ---> 可能"));
    EXPECT_EQ(lines[8], QStringLiteral("停留所認識範囲 ---> 1 ～ 250"));
    EXPECT_EQ(lines[9], QStringLiteral("社名切り替え:---> 可能"));
    EXPECT_EQ(lines[10], QStringLiteral("社名 0: 甲交通"));
    EXPECT_EQ(lines[11], QStringLiteral("社名 1: 乙観光"));
}

TEST_F(KirevoTicketTest, CheckNamesTheFileAndThePlaceOfAFault)
{
    QJsonObject plugin = PluginFixture::withBarcode();
    QJsonArray items = plugin[QStringLiteral("items")].toArray();
    QJsonObject barcode = items[1].toObject();
    // Codabar starts with one of A to D, so E is well-formed JSON with a value that the check must
    // refuse.
    barcode[QStringLiteral("start")] = QStringLiteral("E");
    // toArray and toObject gave copies, so the change reaches the plug-in only by storing the
    // barcode in the array and the array in the plug-in.
    items[1] = barcode;
    plugin[QStringLiteral("items")] = items;
    ASSERT_TRUE(
        PluginFixture::write(path(QStringLiteral("bad.4SP")), PluginFixture::bytes(plugin)));
    ASSERT_TRUE(PluginFixture::write(path(QStringLiteral("text.4SP")), "{\n  \"width\": ,\n}"));

    struct Case
    {
        const char *file;
        const char *place;
    };
    // The place takes three forms: a JSON path when a value is wrong, a byte position when the
    // text does not parse, and the file name alone when there is no file.
    for (const Case &c : {Case {"bad.4SP", "bad.4SP: $.items[1].start: "},
             Case {"text.4SP", "text.4SP: バイト位置 "}, Case {"missing.4SP", "missing.4SP: "}}) {
        const ToolRun result = run({QStringLiteral("check"), QString::fromLatin1(c.file)});
        EXPECT_EQ(result.exitCode, 1) << c.file;
        EXPECT_TRUE(result.outText().isEmpty()) << c.file;
        EXPECT_TRUE(result.errText().startsWith(
            QStringLiteral("kirevo-ticket: ") + QString::fromUtf8(c.place)))
            << result.errText().toStdString();
        EXPECT_EQ(result.errText().count(QLatin1Char('\n')), 1) << result.errText().toStdString();
    }
}

TEST_F(KirevoTicketTest, DrawWritesTheTicketAsThePreviewDrawsIt)
{
    const ToolRun result = run(drawArguments(QStringLiteral("out.png")));
    ASSERT_EQ(result.exitCode, 0) << result.errText().toStdString();
    const QImage written(path(QStringLiteral("out.png")));
    ASSERT_EQ(written.size(), QSize(200, 90));

    // The preview: a white box of the plug-in's size, drawn by the library.
    Fonts::installSubstitutions();
    mdlSeiriken library;
    QImage preview(200, 90, QImage::Format_RGB32);
    // A new QImage holds undefined pixels, and the comparison below covers the background too.
    preview.fill(Qt::white);
    // These values must stay the same as those in drawArguments, or the two images differ for no
    // fault of the tool.
    library.Kirevo_DrawSeiriken(path(QStringLiteral("good.4SP")), preview,
        QStringLiteral("中央公園前"), QStringLiteral("05-01-2024"), QStringLiteral("08:15:00"), 12,
        7, 3, 1);
    // Images of different formats do not compare equal, and a PNG may load in another format than
    // the preview's.
    EXPECT_EQ(written.convertToFormat(QImage::Format_RGB32), preview);
}

TEST_F(KirevoTicketTest, AScannerReadsTheDrawnBarcode)
{
    const QString scanner = QStandardPaths::findExecutable(QStringLiteral("zbarimg"));
    ASSERT_FALSE(scanner.isEmpty()) << "zbarimg (zbar-tools) is needed to read the barcode";
    ASSERT_EQ(run(drawArguments(QStringLiteral("out.png"))).exitCode, 0);
    const ToolRun read = run(scanner, {QStringLiteral("--quiet"), QStringLiteral("out.png")});
    EXPECT_EQ(read.exitCode, 0) << read.errText().toStdString();
    // A and B are the Codabar start and stop characters. Between them route 12 and ticket 7 come
    // back as 012 and 007.
    EXPECT_EQ(read.outText().trimmed(), QStringLiteral("Codabar:A012007B"));
}

TEST_F(KirevoTicketTest, WrongCommandLinesAreUsageErrors)
{
    const QStringList base = drawArguments(QStringLiteral("out.png"));
    // Gives a copy of the good command with one entry replaced, so each such case has a single
    // mistake.
    auto with = [&](qsizetype index, const QString &value) {
        QStringList changed = base;
        changed[index] = value;
        return changed;
    };
    const QList<QStringList> cases = {
        {},
        {QStringLiteral("check")},
        {QStringLiteral("frobnicate"), QStringLiteral("good.4SP")},
        base.mid(0, 5), // no --ticket, --stop or --name
        base + QStringList {QStringLiteral("--colour")},
        with(4, QStringLiteral("twelve")),
        with(14, QStringLiteral("25:00:00")),
        with(6, QStringLiteral("40000")),
    };
    for (const QStringList &arguments : cases) {
        const ToolRun result = run(arguments);
        EXPECT_EQ(result.exitCode, 2) << arguments.join(QLatin1Char(' ')).toStdString();
        EXPECT_TRUE(result.errText().contains(QStringLiteral("Usage")));
    }
    // The file is looked for after the loop, so one check shows that none of the wrong commands
    // drew anything.
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("out.png"))));
    const ToolRun help = run({QStringLiteral("--help")});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_TRUE(help.outText().contains(QStringLiteral("使い方")));
    EXPECT_TRUE(help.outText().contains(QStringLiteral("Usage")));
}

TEST_F(KirevoTicketTest, AFailedDrawLeavesNoFileAndKeepsAnOldOne)
{
    ASSERT_TRUE(PluginFixture::write(path(QStringLiteral("old.png")), "old"));
    QStringList arguments = drawArguments(QStringLiteral("old.png"));
    // The output already exists and the plug-in does not, so the run fails while there is an old
    // file to lose.
    arguments[1] = QStringLiteral("missing.4SP");
    EXPECT_EQ(run(arguments).exitCode, 1);
    QFile old(path(QStringLiteral("old.png")));
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), QByteArray("old"));

    const ToolRun result = run(drawArguments(QStringLiteral("no/such/folder/out.png")));
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_TRUE(
        result.errText().startsWith(QStringLiteral("kirevo-ticket: no/such/folder/out.png: ")));
}
