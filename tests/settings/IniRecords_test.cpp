/*
 * Pins down the byte layout of the settings records and the way texts are stored in them.
 * distinctNumbers() gives the fields values that cannot be confused, emptyTextLayout() says where
 * each has to stand, and readField() fetches it from the encoded bytes without help from the
 * decoder. Round trips, cut files and false counts then test the decoder, and the last tests cover
 * the length limit and the characters that Shift-JIS cannot hold. A text is a count of two bytes
 * followed by that many bytes, so the fixed offsets hold only while the texts are empty.
 */
#include <gtest/gtest.h>

#include "settings/IniRecords.h"

#include <QtEndian>

#include <vector>

using IniRecords::Settings;

namespace {

// A record set in which every number differs from every other, so that a
// field read from or written to the wrong place cannot go unseen.
Settings distinctNumbers()
{
    // One counter feeds all the fields, in the order of the statements. A field added here takes a
    // number and shifts those after it, which does no harm, since the tests compare with the
    // settings and not with literals.
    Settings s;
    qint16 n = 100;
    auto next = [&n] { return n++; };
    auto &p = s.panel;
    p.Check1 = next();
    // Fields of four bytes get a high half that is not zero. Check1 is 100 and Command5[0] is
    // 0x00010065, so a field read with two bytes, or with its halves swapped, shows a wrong value.
    for (auto &c : p.Command5)
        c = quint32(0x00010000 + next());
    p.Combo2 = next();
    p.Check2 = next();
    for (auto &o : p.Option3)
        o = next();
    for (auto &c : s.degit.Command8)
        c = quint32(0x00020000 + next());
    for (std::size_t i = 0; i < 5; ++i) {
        s.degit.Check3[i] = next();
        s.degit.Combo4[i] = next();
    }
    s.chimei.Command9 = {quint32(0x00030000 + next()), quint32(0x00030000 + next())};
    s.chimei.Combo3 = next();
    s.chimei.Check4 = next();
    for (auto &o : s.sound.Option2)
        o = next();
    s.sound.Option6 = {next(), next()};
    s.sound.Combo1 = next();
    s.sound.Option7 = {next(), next()};
    s.seiriken.chkUseSeiriPrev = next();
    s.seiriken.Option4 = {next(), next(), next()};
    s.ctrl.EntryPanel = next();
    s.ctrl.HScroll1 = {0x00040000 + next(), 0x00040000 + next()};
    s.ctrl.Check2 = next();
    s.ctrl.Check4 = next();
    // Negative values in Left here and in the form's Top show whether the sign survives four
    // bytes.
    s.ctrl.Left = -15 * next();
    s.ctrl.Top = 0x00050000 + next();
    s.form.Left = 0x00060000 + next();
    s.form.Top = -next();
    for (auto &c : s.custColors)
        c = 0x00070000u + quint32(next());
    for (auto &f : s.formats)
        f = {next(), next(), next()};
    return s;
}

struct Field
{
    const char *name;
    qsizetype offset;
    int size; // 2 or 4
    // Wide enough for signed fields and for the colours. These stay below 0x80000000 here, so
    // reading them as signed numbers gives the same value.
    qint64 value;
};

// The layout with every text empty, written out from the file's tables.
std::vector<Field> emptyTextLayout(const Settings &s)
{
    const auto &p = s.panel;
    const auto &d = s.degit;
    const auto &c = s.chimei;
    const auto &so = s.sound;
    const auto &se = s.seiriken;
    const auto &ct = s.ctrl;
    // Offsets inside a record are written as its start plus the place in it: the panel's record
    // starts at 4, and its Combo2 stands at 4 + 14 = 18. The order in the file is not that of the
    // indexes: Option3 runs 0, 1, 7, 6, 3, 2, 4, 5. An entry for several counts checks just the
    // first; the test that uses this table checks the others.
    std::vector<Field> f = {
        {"Text2(0) count", 0, 2, 0},
        {"Text2(1) count", 2, 2, 0},
        {"Check1", 4 + 0, 2, p.Check1},
        {"Command5(0)", 4 + 2, 4, p.Command5[0]},
        {"Command5(1)", 4 + 6, 4, p.Command5[1]},
        {"Command5(2)", 4 + 10, 4, p.Command5[2]},
        {"Combo2", 4 + 14, 2, p.Combo2},
        {"Check2", 4 + 16, 2, p.Check2},
        {"Option3(0)", 4 + 18, 2, p.Option3[0]},
        {"Option3(1)", 4 + 20, 2, p.Option3[1]},
        {"Option3(7)", 4 + 22, 2, p.Option3[7]},
        {"Option3(6)", 4 + 24, 2, p.Option3[6]},
        {"Option3(3)", 4 + 26, 2, p.Option3[3]},
        {"Option3(2)", 4 + 28, 2, p.Option3[2]},
        {"Option3(4)", 4 + 30, 2, p.Option3[4]},
        {"Option3(5)", 4 + 32, 2, p.Option3[5]},
        {"txtSelectPanel(0..2) counts", 4 + 34, 2, 0},
        {"Command8(0)", 44 + 0, 4, d.Command8[0]},
        {"Command8(1)", 44 + 4, 4, d.Command8[1]},
        {"Command8(2)", 44 + 8, 4, d.Command8[2]},
        {"Check3(0)", 44 + 12, 2, d.Check3[0]},
        {"Combo4(0)", 44 + 14, 2, d.Combo4[0]},
        {"Check3(4)", 44 + 16, 2, d.Check3[4]},
        {"Check3(1)", 44 + 18, 2, d.Check3[1]},
        {"Combo4(1)", 44 + 20, 2, d.Combo4[1]},
        {"Check3(2)", 44 + 22, 2, d.Check3[2]},
        {"Combo4(2)", 44 + 24, 2, d.Combo4[2]},
        {"Check3(3)", 44 + 26, 2, d.Check3[3]},
        {"Combo4(4)", 44 + 28, 2, d.Combo4[4]},
        {"Combo4(3)", 44 + 30, 2, d.Combo4[3]},
        {"Command9(0)", 76 + 0, 4, c.Command9[0]},
        {"Command9(1)", 76 + 4, 4, c.Command9[1]},
        {"Combo3", 76 + 8, 2, c.Combo3},
        {"Check4", 76 + 10, 2, c.Check4},
        {"txtSelectSound(0) count", 88, 2, 0},
        {"txtSelectSound(1) count", 90, 2, 0},
        {"Option2(0)", 92, 2, so.Option2[0]},
        {"Option2(1)", 94, 2, so.Option2[1]},
        {"Option6(0)", 96, 2, so.Option6[0]},
        {"Option6(1)", 98, 2, so.Option6[1]},
        {"txtSelectSound(7) count", 100, 2, 0},
        {"Combo1", 102, 2, so.Combo1},
        {"txtSelectSound(8..10) counts", 104, 2, 0},
        {"Option2(2)", 110, 2, so.Option2[2]},
        {"Option2(3)", 112, 2, so.Option2[3]},
        {"Option7(0)", 114, 2, so.Option7[0]},
        {"Option7(1)", 116, 2, so.Option7[1]},
        {"txtSelectSound(3..6) counts", 118, 2, 0},
        {"chkUseSeiriPrev", 126, 2, se.chkUseSeiriPrev},
        {"txtSeiriPlgDir count", 128, 2, 0},
        {"Option4(0)", 130, 2, se.Option4[0]},
        {"Option4(1)", 132, 2, se.Option4[1]},
        {"Option4(2)", 134, 2, se.Option4[2]},
        {"Label10 count", 136, 2, 0},
        {"EntryPanel", 138 + 0, 2, ct.EntryPanel},
        {"HScroll1(0)", 138 + 2, 4, ct.HScroll1[0]},
        {"HScroll1(1)", 138 + 6, 4, ct.HScroll1[1]},
        {"frmCtl Check2", 138 + 10, 2, ct.Check2},
        {"frmCtl Check4", 138 + 12, 2, ct.Check4},
        {"frmCtl Left", 138 + 14, 4, ct.Left},
        {"frmCtl Top", 138 + 18, 4, ct.Top},
        {"Form1 Left", 160, 4, s.form.Left},
        {"Form1 Top", 164, 4, s.form.Top},
        {"box count", 236, 2, 32},
    };
    // Seventeen colours of four bytes fill 168 to 235, right up to the box count at 236.
    for (qsizetype i = 0; i < 17; ++i)
        f.push_back({"CustColors", 168 + 4 * i, 4, s.custColors[std::size_t(i)]});
    // Thirty-two formats of three numbers with two bytes each: 238 + 32 * 6 = 430, the size of a
    // file without texts.
    for (qsizetype i = 0; i < 32; ++i) {
        const auto &format = s.formats[std::size_t(i)];
        f.push_back({"Shift", 238 + 6 * i, 2, format.Shift});
        f.push_back({"ZeroMode", 238 + 6 * i + 2, 2, format.ZeroMode});
        f.push_back({"FillZero", 238 + 6 * i + 4, 2, format.FillZero});
    }
    return f;
}

qint64 readField(const QByteArray &bytes, const Field &f)
{
    // A field beyond the end yields a number that fits in neither two nor four bytes, so the
    // comparison fails and nothing outside the array is read.
    if (f.offset + f.size > bytes.size())
        return -0x7FFFFFFFFFLL;
    const char *at = bytes.constData() + f.offset;
    return f.size == 2 ? qint64(qFromLittleEndian<qint16>(at))
                       : qint64(qFromLittleEndian<qint32>(at));
}

Settings withTexts()
{
    Settings s = distinctNumbers();
    // Mixes kanji of two bytes, half-width kana of one and backslashes, so that characters and
    // bytes differ in number.
    s.folder.Text2 = {QStringLiteral("/home/運転士/運賃"), QStringLiteral("C:\\放送\\")};
    // The empty text in the middle checks that a count of zero does not shift the text behind it.
    s.panel.txtSelectPanel = {QStringLiteral("off.bmp"), QString(), QStringLiteral("ｵﾝ2.jpg")};
    for (std::size_t i = 0; i < s.sound.txtSelectSound.size(); ++i) {
        // Index 2 has no place in the file. A text set there would be lost, and the comparison
        // after the round trip would fail.
        if (i != 2)
            s.sound.txtSelectSound[i] = QStringLiteral("音%1.wav").arg(i);
    }
    s.seiriken.txtSeiriPlgDir = QStringLiteral("/opt/券.4SP");
    s.seiriken.Label10 = QStringLiteral("2005/04/01");
    return s;
}

} // namespace

TEST(IniRecordsTest, EveryFieldStandsAtItsPlaceWhenTheTextsAreEmpty)
{
    const Settings s = distinctNumbers();
    const QByteArray bytes = IniRecords::encode(s);
    ASSERT_EQ(bytes.size(), 430);
    // Looks at the raw bytes before the decoder is used: an encoder and a decoder with the same
    // wrong order would still pass a round trip.
    for (const Field &f : emptyTextLayout(s))
        EXPECT_EQ(readField(bytes, f), f.value) << f.name << " at " << f.offset;
    // The texts between fixed fields are empty too.
    for (qsizetype at : {38, 40, 104, 106, 108, 118, 120, 122, 124})
        EXPECT_EQ(qFromLittleEndian<qint16>(bytes.constData() + at), 0) << at;

    const IniRecords::DecodeResult read = IniRecords::decode(bytes);
    ASSERT_TRUE(read.ok);
    EXPECT_EQ(read.endOffset, 430);
    EXPECT_TRUE(read.settings == s);
}

TEST(IniRecordsTest, EveryFieldSurvivesARoundTripWithTexts)
{
    const Settings s = withTexts();
    const QByteArray bytes = IniRecords::encode(s);
    const IniRecords::DecodeResult read = IniRecords::decode(bytes);
    ASSERT_TRUE(read.ok);
    // The decoder has to stop exactly behind the last record, with no byte left over.
    EXPECT_EQ(read.endOffset, bytes.size());
    EXPECT_TRUE(read.settings == s);
    EXPECT_EQ(read.settings.sound.txtSelectSound[2], QString()); // never stored
}

TEST(IniRecordsTest, TextsAreCountedInShiftJisBytes)
{
    Settings s;
    s.panel.txtSelectPanel[1] = QStringLiteral("内蔵");
    const QByteArray bytes = IniRecords::encode(s);
    // The 430 bytes of a file without texts plus two for each kanji; the count itself is there
    // even for an empty text.
    EXPECT_EQ(bytes.size(), 434);
    // Behind txtSelectPanel(0) at 38: the count 4 and the four bytes.
    EXPECT_EQ(bytes.mid(40, 6), QByteArray("\x04\x00\x93\xE0\x91\xA0", 6));
    EXPECT_EQ(IniRecords::decode(bytes).settings.panel.txtSelectPanel[1], QStringLiteral("内蔵"));
}

TEST(IniRecordsTest, TheCountIsWrittenAs32AndIgnoredOnReading)
{
    const Settings s = distinctNumbers();
    QByteArray bytes = IniRecords::encode(s);
    EXPECT_EQ(bytes.mid(236, 2), QByteArray("\x20\x00", 2));
    // The length 2 is passed below because these strings contain zero bytes, at which QByteArray
    // would otherwise stop. The values stand for 0, 65535, 32767 and 1.
    for (const char *count : {"\x00\x00", "\xFF\xFF", "\xFF\x7F", "\x01\x00"}) {
        bytes.replace(236, 2, QByteArray(count, 2));
        const IniRecords::DecodeResult read = IniRecords::decode(bytes);
        ASSERT_TRUE(read.ok);
        // All 32 formats come back even when the count says 0 or 1.
        EXPECT_TRUE(read.settings.formats == s.formats);
    }
}

TEST(IniRecordsTest, ACutFileFailsWhereverItEnds)
{
    const QByteArray bytes = IniRecords::encode(withTexts());
    // Tries each length from 0 to one byte short, so the cuts fall inside counts, texts and
    // numbers as well as between them.
    for (qsizetype cut = 0; cut < bytes.size(); ++cut) {
        const IniRecords::DecodeResult read = IniRecords::decode(QByteArrayView(bytes).first(cut));
        ASSERT_FALSE(read.ok) << cut;
        // Neither position may point past the bytes that were given.
        EXPECT_LE(read.failedAt, cut);
        EXPECT_LE(read.endOffset, cut);
    }
    // Bytes behind a complete file are not read.
    const IniRecords::DecodeResult longer = IniRecords::decode(bytes + QByteArray(7, 'x'));
    ASSERT_TRUE(longer.ok);
    // endOffset tells the caller where the records end, here seven bytes before the end of the
    // input.
    EXPECT_EQ(longer.endOffset, bytes.size());
}

TEST(IniRecordsTest, ATextCountBeyondTheEndFailsAtTheCount)
{
    QByteArray bytes = IniRecords::encode(Settings {});
    // Text2(0) is empty and takes bytes 0 and 1, so the second count stands at 2.
    bytes.replace(2, 2, QByteArray("\xFF\xFF", 2)); // Text2(1) claims 65535 bytes
    const IniRecords::DecodeResult read = IniRecords::decode(bytes);
    EXPECT_FALSE(read.ok);
    // The position is that of the count, not that of the text behind it at 4 or of the end of the
    // file.
    EXPECT_EQ(read.failedAt, 2);
}

TEST(IniRecordsTest, TextsAreStoredAsShiftJisCanHoldThem)
{
    // 32768 characters make 65536 bytes, one more than a count of two bytes can express.
    const QString kanji(32768, QChar(0x5185)); // 内, two bytes each
    struct Case
    {
        const char *what;
        QString text;
        // Cutting at 65535 would split the last kanji, so the whole character goes and 65534 bytes
        // remain. One letter in front of 32767 kanji makes exactly 65535. The emoji is two UTF-16
        // units in the QString but has to become a single question mark.
        QByteArray expected;
    } cases[] = {
        {"one character too many is cut whole", kanji, QByteArray(65534, '\0')},
        {"65535 bytes fit", QStringLiteral("a") + kanji.left(32767), QByteArray(65535, '\0')},
        {"a character without a Shift-JIS form", QStringLiteral("caf\u00E9"), "caf?"},
        {"a character outside the BMP is one ?", QStringLiteral("x\U0001F68Cy"), "x?y"},
    };
    for (const Case &c : cases) {
        const QByteArray bytes = IniRecords::textBytes(c.text);
        // A zero byte at the start marks the long cases, where the expected array gives just the
        // length.
        if (c.expected.startsWith('\0')) {
            // Only the length and the boundary are checked for the long ones.
            EXPECT_EQ(bytes.size(), c.expected.size()) << c.what;
            // The last two bytes have to be a whole kanji: a cut through the middle would leave
            // half of one here.
            EXPECT_EQ(bytes.right(2), QByteArray("\x93\xE0")) << c.what;
        } else {
            EXPECT_EQ(bytes, c.expected) << c.what;
        }
    }

    // The longest count reads back as the unsigned count it is.
    Settings s;
    // 65535 is 0xFFFF, which a signed 16-bit read would turn into -1.
    s.folder.Text2[1] = QStringLiteral("a") + kanji.left(32767);
    const IniRecords::DecodeResult read = IniRecords::decode(IniRecords::encode(s));
    ASSERT_TRUE(read.ok);
    EXPECT_EQ(read.settings.folder.Text2[1], s.folder.Text2[1]);
}

TEST(IniRecordsTest, ATextFitsWhenItComesBackWholeAndUnchanged)
{
    // One kanji fewer than in the test above, so that one or two letters in front put the text
    // right at the limit or one byte over it.
    const QString kanji(32767, QChar(0x5185)); // 内, two bytes each
    struct Case
    {
        const char *what;
        QString text;
        bool fits;
        QString lost;
        qsizetype bytes;
    };
    // A lost character comes first: lost names it and bytes stays 0. The wave dash counts as lost
    // because Windows code page 932 turns its bytes back into U+FF5E, a different character that
    // looks much the same.
    const Case cases[] = {
        {"empty", QString(), true, QString(), 0},
        {"65535 bytes", QStringLiteral("a") + kanji, true, QString(), 65535},
        {"65536 bytes", QStringLiteral("ab") + kanji, false, QString(), 65536},
        {"a character that does not come back", QStringLiteral("/j\u00FCrgen"), false,
            QStringLiteral("\u00FC"), 0},
        {"the wave dash", QStringLiteral("\u301C"), false, QStringLiteral("\u301C"), 0},
    };
    for (const Case &c : cases) {
        const IniRecords::TextCheck check = IniRecords::checkText(c.text);
        EXPECT_EQ(check.fits(), c.fits) << c.what;
        EXPECT_EQ(check.lost, c.lost) << c.what;
        // The length is that of the uncut text: 65536 here, where textBytes() would shorten the
        // result.
        EXPECT_EQ(check.bytes, c.bytes) << c.what;
    }
}
