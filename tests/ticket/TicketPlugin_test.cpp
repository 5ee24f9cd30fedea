/*
 * Checks how TicketPlugin reads a plug-in: what it accepts, what it tells about it through
 * PlgInfo, and at which place it reports a refusal. Most cases take a valid plug-in from
 * PluginFixture, break one thing with the small JSON helpers and pass the bytes to
 * TicketPlugin::read, where the path in the error must point at that thing. Whole files go through
 * TicketPlugin::load, which must also turn away what is no ordinary file of reasonable size. The
 * last test works out, in pixels, how much may change from stop to stop.
 */
#include <gtest/gtest.h>

#include "PluginFixture.h"

#include "ticket/TicketPlugin.h"

#include <QTemporaryDir>

#include <functional>
#include <sys/stat.h>

using PluginFixture::bytes;

namespace {

// Returns a copy, so changing the result does not change the plug-in; setItem writes back.
QJsonObject item(const QJsonObject &plugin, int index)
{
    return plugin[QStringLiteral("items")].toArray()[index].toObject();
}

// Changes one key of one item, or removes the key if the value is undefined. Qt's JSON containers
// hand out copies, so the item goes back into the array and the array back into the plug-in.
void setItem(QJsonObject &plugin, int index, const QString &key, const QJsonValue &value)
{
    QJsonArray items = plugin[QStringLiteral("items")].toArray();
    QJsonObject changed = items[index].toObject();
    if (value.isUndefined())
        changed.remove(key);
    else
        changed[key] = value;
    items[index] = changed;
    plugin[QStringLiteral("items")] = items;
}

// The fixture with a barcode has two items, so an item added to it becomes $.items[2] in the error
// paths.
void addItem(QJsonObject &plugin, const QJsonObject &added)
{
    QJsonArray items = plugin[QStringLiteral("items")].toArray();
    items.append(added);
    plugin[QStringLiteral("items")] = items;
}

// Does for a named object inside the plug-in, such as "prints", what setItem does for an item,
// with an undefined value removing the key.
void setIn(QJsonObject &plugin, const QString &object, const QString &key, const QJsonValue &value)
{
    QJsonObject inner = plugin[object].toObject();
    if (value.isUndefined())
        inner.remove(key);
    else
        inner[key] = value;
    plugin[object] = inner;
}

// Replaces the first part of the barcode, which is item 1 of the fixture with a barcode. Further
// parts stay, so the error is expected at parts[0].
void setPart(QJsonObject &plugin, const QJsonObject &part)
{
    QJsonArray parts = item(plugin, 1)[QStringLiteral("parts")].toArray();
    parts[0] = part;
    setItem(plugin, 1, QStringLiteral("parts"), parts);
}

} // namespace

TEST(TicketPlugin, InformationOfAPluginWithoutBarcodes)
{
    const TicketPlugin::ReadResult read = TicketPlugin::read(bytes(PluginFixture::plain()));
    ASSERT_TRUE(read.ok()) << read.error.text().toStdString();
    const PlgInfo info = read.plugin->info();
    EXPECT_EQ(info.reserved, 0);
    EXPECT_EQ(info.width, 120);
    EXPECT_EQ(info.height, 60);
    EXPECT_EQ(info.companyCount, 0);
    // Six lines is the short form: without barcodes the count, the scheme and the two ranges are
    // left out, not listed as impossible.
    EXPECT_EQ(info.capabilityLines(),
        QStringList({QStringLiteral("日付の印字 ---> 可能"), QStringLiteral("時刻の印字 ---> 可能"),
            QStringLiteral("系統番号の印字 ---> 不可"), QStringLiteral("停名の印字 ---> 可能"),
            QStringLiteral("バーコード印字 ---> 不可"), QStringLiteral("社名切り替え:---> 不可")}));
}

TEST(TicketPlugin, InformationOfAPluginWithBarcodes)
{
    const TicketPlugin::ReadResult read = TicketPlugin::read(bytes(PluginFixture::withBarcode()));
    ASSERT_TRUE(read.ok()) << read.error.text().toStdString();
    const PlgInfo info = read.plugin->info();
    EXPECT_EQ(info.barcode, 1);
    EXPECT_EQ(info.barcodeCount, 1);
    EXPECT_EQ(info.barcodeScheme, 2);
    EXPECT_EQ(info.companyCount, 2);
    // The four extra lines stand between the barcode line and the company line, so the company
    // line is last in both forms.
    EXPECT_EQ(info.capabilityLines(),
        QStringList({QStringLiteral("日付の印字 ---> 可能"), QStringLiteral("時刻の印字 ---> 可能"),
            QStringLiteral("系統番号の印字 ---> 可能"), QStringLiteral("停名の印字 ---> 可能"),
            QStringLiteral("バーコード印字 ---> 可能"), QStringLiteral("バーコード本数 ---> 1"),
            QStringLiteral("バーコード系統方式 ---> 系統番号＋往復フラグ"),
            QStringLiteral("設定可能な系統範囲 ---> 1 ～ 999"),
            QStringLiteral("停留所認識範囲 ---> 1 ～ 250"),
            QStringLiteral("社名切り替え:---> 可能")}));

    PlgInfo serial = info;
    serial.barcodeScheme = 1;
    EXPECT_EQ(serial.capabilityLines()[6], QStringLiteral("バーコード系統方式 ---> 連番式"));
}

TEST(TicketPlugin, TheDemoPluginIsValid)
{
    // The source folder is put in at compile time, so the test finds the demo wherever it is
    // started from.
    const TicketPlugin::ReadResult read
        = TicketPlugin::load(QStringLiteral(KIREVO_SOURCE_DIR "/demo/plugins/sakurano.4SP"));
    ASSERT_TRUE(read.ok()) << read.error.text().toStdString();
    EXPECT_EQ(read.plugin->companies.size(), 2);
    EXPECT_TRUE(read.plugin->barcode.has_value());
}

TEST(TicketPlugin, TheDocumentsExampleIsValid)
{
    QFile doc(QStringLiteral(KIREVO_SOURCE_DIR "/docs/ticket-plugin.md"));
    ASSERT_TRUE(doc.open(QIODevice::ReadOnly));
    const QByteArray text = doc.readAll();
    // Takes the first JSON block of the document, so the example that plug-in writers copy cannot
    // drift away from what the reader accepts.
    const qsizetype begin = text.indexOf("```json\n");
    ASSERT_GE(begin, 0);
    const qsizetype end = text.indexOf("```", begin + 8);
    ASSERT_GT(end, begin);
    // The opening fence with its line break is 8 characters long. The text starts right after it
    // and stops before the closing fence.
    const TicketPlugin::ReadResult read = TicketPlugin::read(text.mid(begin + 8, end - begin - 8));
    EXPECT_TRUE(read.ok()) << read.error.text().toStdString();
}

TEST(TicketPlugin, AByteOrderMarkIsAllowed)
{
    // The three bytes are the UTF-8 mark that some editors put in front of a text. They belong to
    // no JSON value, so the reader has to step over them.
    EXPECT_TRUE(TicketPlugin::read("\xEF\xBB\xBF" + bytes(PluginFixture::plain())).ok());
}

TEST(TicketPlugin, EveryKindOfMalformedPluginIsRefusedWithItsPlace)
{
    using Mutation = std::function<void(QJsonObject &)>;
    struct Case
    {
        const char *what;
        Mutation change;
        const char *path;
    };
    // An undefined value tells setIn to remove the key, which makes a missing entry out of the
    // same helper that sets a wrong one.
    const QJsonValue gone = QJsonValue(QJsonValue::Undefined);
    // The numbers sit just past their limits: 2001 where 2000 is the most, x = 200 where the last
    // column is 199, a barcode 41 high from row 50 on a picture of 90, and a quiet zone of 9 where
    // 10 is the least. An unknown key is refused too, so a misspelling does not pass unnoticed.
    const Case cases[] = {
        {"wrong format", [](QJsonObject &p) { p[QStringLiteral("format")] = QStringLiteral("x"); },
            "$.format"},
        {"later version", [](QJsonObject &p) { p[QStringLiteral("version")] = 2; }, "$.version"},
        {"no width", [](QJsonObject &p) { p.remove(QStringLiteral("width")); }, "$.width"},
        {"zero width", [](QJsonObject &p) { p[QStringLiteral("width")] = 0; }, "$.width"},
        {"too wide", [](QJsonObject &p) { p[QStringLiteral("width")] = 2001; }, "$.width"},
        {"too high", [](QJsonObject &p) { p[QStringLiteral("height")] = 2001; }, "$.height"},
        {"width as text",
            [](QJsonObject &p) { p[QStringLiteral("width")] = QStringLiteral("200"); }, "$.width"},
        {"fractional width", [](QJsonObject &p) { p[QStringLiteral("width")] = 199.5; }, "$.width"},
        {"misspelt key", [](QJsonObject &p) { p[QStringLiteral("heigth")] = 90; }, "$.heigth"},
        {"capability missing",
            [&](QJsonObject &p) {
                setIn(p, QStringLiteral("prints"), QStringLiteral("time"), gone);
            },
            "$.prints.time"},
        {"capability as text",
            [](QJsonObject &p) {
                setIn(p, QStringLiteral("prints"), QStringLiteral("date"), QStringLiteral("yes"));
            },
            "$.prints.date"},
        {"barcode facts missing", [](QJsonObject &p) { p.remove(QStringLiteral("barcode")); },
            "$.barcode"},
        {"last stop before first",
            [](QJsonObject &p) {
                // The first stop stays at 1, so 0 turns the range round. The error names the last
                // stop, not the first.
                setIn(p, QStringLiteral("barcode"), QStringLiteral("lastStop"), 0);
            },
            "$.barcode.lastStop"},
        {"company not text",
            [](QJsonObject &p) { p[QStringLiteral("companies")] = QJsonArray {1}; },
            "$.companies[0]"},
        {"unknown item",
            [](QJsonObject &p) {
                addItem(p, {{QStringLiteral("type"), QStringLiteral("circle")}});
            },
            "$.items[2].type"},
        {"size as text",
            [](QJsonObject &p) { setItem(p, 0, QStringLiteral("size"), QStringLiteral("big")); },
            "$.items[0].size"},
        {"unknown field",
            [](QJsonObject &p) { setItem(p, 0, QStringLiteral("field"), QStringLiteral("fare")); },
            "$.items[0].field"},
        {"unknown alignment",
            [](QJsonObject &p) {
                setItem(p, 0, QStringLiteral("align"), QStringLiteral("middle"));
            },
            "$.items[0].align"},
        {"text anchored outside", [](QJsonObject &p) { setItem(p, 0, QStringLiteral("x"), 200); },
            "$.items[0].x"},
        {"digits of a name",
            [](QJsonObject &p) {
                // The field becomes a name first, since the number of digits has a meaning for
                // numbers only. The error then points at digits, not at the field.
                setItem(p, 0, QStringLiteral("field"), QStringLiteral("stopName"));
                setItem(p, 0, QStringLiteral("digits"), 3);
            },
            "$.items[0].digits"},
        {"box outside",
            [](QJsonObject &p) {
                // The left edge at 190 is inside, but 190 + 20 = 210 passes the width of 200, so
                // the width is blamed and not x.
                addItem(p,
                    {{QStringLiteral("type"), QStringLiteral("box")}, {QStringLiteral("x"), 190},
                        {QStringLiteral("y"), 0}, {QStringLiteral("width"), 20},
                        {QStringLiteral("height"), 5}});
            },
            "$.items[2].width"},
        {"barcode reaching outside",
            [](QJsonObject &p) { setItem(p, 1, QStringLiteral("x"), 100); }, "$.items[1]"},
        {"barcode below the picture",
            [](QJsonObject &p) { setItem(p, 1, QStringLiteral("height"), 41); },
            "$.items[1].height"},
        {"letter NW-7 cannot hold",
            [](QJsonObject &p) {
                // E looks like one of the start and stop letters but is not in the NW-7 set, so
                // the fixed text could never be encoded.
                setPart(p, {{QStringLiteral("text"), QStringLiteral("12E")}});
            },
            "$.items[1].parts[0].text"},
        {"full-width digit",
            [](QJsonObject &p) {
                // QChar::isDigit() is true for a full-width digit, so a check built on it would
                // let this one through; NW-7 has only the plain 0 to 9.
                setPart(p, {{QStringLiteral("text"), QStringLiteral("１")}});
            },
            "$.items[1].parts[0].text"},
        {"start that is not A-D",
            [](QJsonObject &p) { setItem(p, 1, QStringLiteral("start"), QStringLiteral("E")); },
            "$.items[1].start"},
        {"lower-case stop",
            [](QJsonObject &p) { setItem(p, 1, QStringLiteral("stop"), QStringLiteral("b")); },
            "$.items[1].stop"},
        {"ratio above 3", [](QJsonObject &p) { setItem(p, 1, QStringLiteral("ratio"), 3.5); },
            "$.items[1].ratio"},
        {"narrow quiet zone", [](QJsonObject &p) { setItem(p, 1, QStringLiteral("quietZone"), 9); },
            "$.items[1].quietZone"},
        {"part with text and field",
            [](QJsonObject &p) {
                // Either key would be right alone. Both together leave open what to encode, so the
                // part as a whole is blamed.
                setPart(p,
                    {{QStringLiteral("text"), QStringLiteral("1")},
                        {QStringLiteral("field"), QStringLiteral("stopNumber")},
                        {QStringLiteral("width"), 1}});
            },
            "$.items[1].parts[0]"},
        {"barcode field that is a name",
            [](QJsonObject &p) {
                // A stop name is a field a ticket can print, yet it cannot become digits in a
                // barcode.
                setPart(p,
                    {{QStringLiteral("field"), QStringLiteral("stopName")},
                        {QStringLiteral("width"), 3}});
            },
            "$.items[1].parts[0].field"},
        {"prefix longer than a field takes",
            [](QJsonObject &p) {
                // One character over the limit, so a limit that is off by one would show up here.
                setItem(p, 0, QStringLiteral("prefix"),
                    QString(TicketPlugin::MaxAffixLength + 1, QLatin1Char('x')));
            },
            "$.items[0].prefix"},
        {"suffix longer than a field takes",
            [](QJsonObject &p) {
                setItem(p, 0, QStringLiteral("suffix"),
                    QString(TicketPlugin::MaxAffixLength + 1, QLatin1Char('x')));
            },
            "$.items[0].suffix"},
        {"barcode without barcodes printed",
            [](QJsonObject &p) {
                // The switch and the facts go together, so the plug-in is consistent until the
                // reader comes to the barcode item that is still there. The error therefore names
                // that item's type.
                setIn(p, QStringLiteral("prints"), QStringLiteral("barcode"), false);
                p.remove(QStringLiteral("barcode"));
            },
            "$.items[1].type"},
    };
    for (const Case &c : cases) {
        // A fresh plug-in for each case, so that a mistake made by one cannot be what the next is
        // refused for.
        QJsonObject plugin = PluginFixture::withBarcode();
        c.change(plugin);
        const TicketPlugin::ReadResult read = TicketPlugin::read(bytes(plugin));
        EXPECT_FALSE(read.ok()) << c.what;
        // The path shows that the plug-in was refused for the intended mistake and not for a side
        // effect of it.
        EXPECT_EQ(read.error.path, QString::fromLatin1(c.path))
            << c.what << ": " << read.error.text().toStdString();
        EXPECT_FALSE(read.error.message.isEmpty()) << c.what;
    }
}

TEST(TicketPlugin, TextThatIsNotAnObjectOfJsonIsRefused)
{
    struct Case
    {
        QByteArray text;
        bool hasOffset;
    };
    // An offset is expected where the text is not JSON at all: empty, cut off or starting with
    // bytes that are not UTF-8. An array and an empty object parse well and fail later, when there
    // is no position to give.
    const Case cases[] = {
        {"", true},
        {"{\"width\": 1", true},
        {"\xFF\xFE{}", true},
        {"[1, 2]", false},
        {"{}", false},
    };
    for (const Case &c : cases) {
        const TicketPlugin::ReadResult read = TicketPlugin::read(c.text);
        EXPECT_FALSE(read.ok()) << c.text.toStdString();
        EXPECT_EQ(read.error.offset >= 0, c.hasOffset) << c.text.toStdString();
    }
}

TEST(TicketPlugin, FilesThatCannotBeAPluginAreRefusedBeforeReading)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    EXPECT_FALSE(TicketPlugin::load(QString()).ok());
    EXPECT_FALSE(TicketPlugin::load(dir.filePath(QStringLiteral("missing.4SP"))).ok());
    // A folder exists and has a path like a file, so a check for existence alone would let it
    // through.
    EXPECT_FALSE(TicketPlugin::load(dir.path()).ok());

    // A named pipe with no writer would block a reader for ever.
    const QString fifo = dir.filePath(QStringLiteral("pipe.4SP"));
    // Opening the pipe for reading would already wait for a writer, so load has to look at the
    // kind of file first. If it did not, this test would hang instead of failing.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    EXPECT_FALSE(TicketPlugin::load(fifo).ok());

    QByteArray big = bytes(PluginFixture::plain());
    // Spaces after the closing brace are valid JSON, so nothing but the size can be the reason for
    // the refusal. The padding alone is as long as the limit, and the plug-in comes on top.
    big.append(TicketPlugin::MaxFileSize, ' ');
    const QString large = dir.filePath(QStringLiteral("large.4SP"));
    ASSERT_TRUE(PluginFixture::write(large, big));
    EXPECT_FALSE(TicketPlugin::load(large).ok());

    const QString good = dir.filePath(QStringLiteral("good.4SP"));
    ASSERT_TRUE(PluginFixture::write(good, bytes(PluginFixture::plain())));
    // The same plug-in without the padding loads, which shows that the refusals above are not due
    // to its content.
    EXPECT_TRUE(TicketPlugin::load(good).ok());
}

namespace {

// Makes a field at the top of the picture. A maxWidth of 0 leaves the key out, and the field then
// counts with all the columns its alignment lets it reach.
QJsonObject stopField(
    const char *field, int x, int size, const char *align = "left", int maxWidth = 0)
{
    QJsonObject item {{QStringLiteral("type"), QStringLiteral("field")},
        {QStringLiteral("field"), QString::fromLatin1(field)}, {QStringLiteral("x"), x},
        {QStringLiteral("y"), 0}, {QStringLiteral("size"), size},
        {QStringLiteral("align"), QString::fromLatin1(align)}};
    if (maxWidth > 0)
        item[QStringLiteral("maxWidth")] = maxWidth;
    return item;
}

} // namespace

// What changes from stop to stop is drawn at every step, so its count and
// the area it can cover are bounded; the printed form is not.
TEST(TicketPlugin, WhatChangesFromStopToStopIsBounded)
{
    struct Case
    {
        const char *what;
        QList<QJsonObject> items; // on a 2000 x 90 picture
        const char *refusedAt; // nullptr: accepted
    };
    // Each of these covers at most 10 x 4 pixels, so the limit on their number is reached long
    // before the limit on the area.
    const auto many = [](int count, const char *field) {
        QList<QJsonObject> items;
        for (int i = 0; i < count; ++i)
            items << stopField(field, 0, 4, "left", 10);
        return items;
    };
    // Left-aligned from column 0 the first reaches 2000 columns; right-aligned at 1199 the second
    // reaches columns 0 to 1199. That is 100000 + 60000 = 160000 pixels.
    const QList<QJsonObject> fullWidth {
        stopField("stopName", 0, 50), stopField("ticketNumber", 1199, 50, "right")};
    // The other sums meet the same 160000. Centred texts at 10 and 1990 count the full width: 2000
    // x 50 + 2000 x 30. With maxWidth it is 1000 x 50 + 2000 x 50 + 200 x 50. From the middle it
    // is 1000 x 50 twice and 2000 x 30. A small field after a spent area is refused: at column
    // 1999 with size 4 it adds just 1 x 4 pixels.
    const Case cases[] = {
        {"as many as allowed", many(TicketPlugin::MaxStopItems, "time"), nullptr},
        {"one more", many(TicketPlugin::MaxStopItems + 1, "date"), "$.items[32]"},
        {"company names stay", many(TicketPlugin::MaxStopItems + 10, "companyName"), nullptr},
        // 2000 x 50 and 1200 x 50: the area is spent.
        {"the whole area", fullWidth, nullptr},
        {"one pixel past it", fullWidth + QList {stopField("stopNumber", 1999, 4)}, "$.items[2]"},
        {"centred texts reach the whole width",
            {stopField("stopName", 10, 50, "center"), stopField("stopName", 1990, 30, "center"),
                stopField("time", 1999, 4)},
            "$.items[2]"},
        {"narrowed texts count their width",
            {stopField("stopName", 0, 50, "left", 1000), stopField("stopName", 0, 50),
                stopField("date", 0, 50, "left", 200)},
            nullptr},
        {"from the middle, half",
            {stopField("stopName", 1000, 50), stopField("stopName", 999, 50, "right"),
                stopField("stopName", 0, 30), stopField("time", 0, 4)},
            "$.items[3]"},
        {"the largest glyphs the cache keeps",
            {stopField("ticketNumber", 0, TicketPlugin::MaxStopTextSize, "left", 100)}, nullptr},
        {"larger glyphs",
            {stopField("ticketNumber", 0, TicketPlugin::MaxStopTextSize + 1, "left", 100)},
            "$.items[0].size"},
        {"a large fixed text stays allowed",
            {QJsonObject {{QStringLiteral("type"), QStringLiteral("text")},
                {QStringLiteral("text"), QStringLiteral("整理券")}, {QStringLiteral("x"), 0},
                {QStringLiteral("y"), 0}, {QStringLiteral("size"), 200}}},
            nullptr},
    };
    for (const Case &c : cases) {
        QJsonObject plugin = PluginFixture::plain();
        // The width is what turns the columns above into round numbers. The plug-in's own items
        // are replaced below, so they take no share of the area.
        plugin[QStringLiteral("width")] = 2000;
        plugin[QStringLiteral("height")] = 90;
        QJsonArray items;
        for (const QJsonObject &item : c.items)
            items.append(item);
        plugin[QStringLiteral("items")] = items;
        const TicketPlugin::ReadResult read = TicketPlugin::read(bytes(plugin));
        // On a mismatch the reader's own error is printed, which tells a wrong refusal from a
        // missing one.
        EXPECT_EQ(read.ok(), c.refusedAt == nullptr)
            << c.what << ": " << read.error.text().toStdString();
        if (c.refusedAt != nullptr) {
            EXPECT_EQ(read.error.path, QString::fromLatin1(c.refusedAt)) << c.what;
        }
    }
}
