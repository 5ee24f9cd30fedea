/*
 * Checks how numbers and analysed words are turned into the katakana to be spoken. The tokens are
 * built by hand in the analyser's format, so no dictionary is needed and wrong taggings can be
 * tried on purpose. Most tests are tables that compare one input with one reading and name the
 * failing case. They go from single numerals to numbers with counters, then to whole phrases, and
 * end with readings that are said just as they are written.
 */
#include <gtest/gtest.h>

#include "speech/JapaneseReading.h"

using JapaneseReading::Token;

namespace {

// The features are the comma-separated fields of the IPA dictionary: word class and inflection
// first, then base form, reading and pronunciation. A word the dictionary does not know has only
// seven fields, and so no reading.
Token word(const QString &surface, const QString &features, bool spaceBefore = false)
{
    return Token {surface, features.split(QLatin1Char(',')), spaceBefore};
}

// Carries no reading, so the reading has to be worked out from the surface.
Token number(const QString &surface, bool spaceBefore = false)
{
    return word(surface, QStringLiteral("名詞,数,*,*,*,*,*"), spaceBefore);
}

// The reading fills both the reading and the pronunciation field: 番 with バン ends in 番,バン,バン.
Token counter(const QString &surface, const QString &reading)
{
    return word(surface, QStringLiteral("名詞,接尾,助数詞,*,*,*,%1,%2,%2").arg(surface, reading));
}

} // namespace

// Covers the sound changes, such as 300 as サンビャク and 600 as ロッピャク, and the leading one, which is
// silent in 1000 (セン) but said in 10000 (イチマン). A number with a leading zero, like 0120, or with
// 17 digits is read digit by digit.
TEST(JapaneseReadingTest, ReadsNumbersAsJapaneseNumbers)
{
    const struct
    {
        const char *number;
        // Empty where the text is not a number: a unit such as 万 with no digit before it, two
        // decimal points, or letters.
        const char *reading;
    } cases[] = {
        {"0", "ゼロ"},
        {"7", "ナナ"},
        {"10", "ジュウ"},
        {"12", "ジュウニ"},
        {"99", "キュウジュウキュウ"},
        {"100", "ヒャク"},
        {"300", "サンビャク"},
        {"600", "ロッピャク"},
        {"800", "ハッピャク"},
        {"1000", "セン"},
        {"3000", "サンゼン"},
        {"8000", "ハッセン"},
        {"2025", "ニセンニジュウゴ"},
        {"10000", "イチマン"},
        {"120000", "ジュウニマン"},
        {"100000000", "イチオク"},
        {"1000000000000", "イッチョウ"},
        {"0120", "ゼロイチニゼロ"},
        {"2.5", "ニテンゴ"},
        {"十二", "ジュウニ"},
        {"三百", "サンビャク"},
        {"二〇二五", "ニセンニジュウゴ"},
        {"一億二千万", "イチオクニセンマン"},
        {"1万", "イチマン"},
        {"12345678901234567", "イチニサンヨンゴロクナナハチキュウゼロイチニサンヨンゴロクナナ"},
        {"万", ""},
        {"万億", ""},
        {"1.2.3", ""},
        {"abc", ""},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(JapaneseReading::numberReading(QString::fromUtf8(c.number)),
            QString::fromUtf8(c.reading))
            << c.number;
    }
}

// Number words are joined before they are read: 1, a comma and 000 make 1000, so with 円 the result
// is センエン. Read one by one, they would give a one and three zeros.
TEST(JapaneseReadingTest, JoinsNumberWordsAndSaysTheirCounters)
{
    // The counter can change the number, itself or both: 4時 is ヨジ, 3分 is サンプン, 1分 is イップン. Some
    // days have a word of their own, so 1日 is ツイタチ and 24日 ends in ヨッカ, while 15日 stays regular.
    const struct
    {
        const char *name;
        // A blank before a number keeps it apart: 100 and a spaced 2 are said as two numbers with
        // a pause, not as 1002.
        QList<Token> tokens;
        const char *reading;
    } cases[] = {
        {"digits cut into words", {number("１"), number("２"), counter("番", "バン")},
            "ジュウニバン"},
        {"decimal point", {number("2"), word(".", "名詞,サ変接続,*,*,*,*,*"), number("5")},
            "ニテンゴ"},
        {"thousands comma",
            {number("1"), word(",", "記号,読点,*,*,*,*,*"), number("000"), counter("円", "エン")},
            "センエン"},
        {"4時", {number("4"), counter("時", "ジ")}, "ヨジ"},
        {"9時", {number("9"), counter("時", "ジ")}, "クジ"},
        {"1分", {number("1"), counter("分", "フン")}, "イップン"},
        {"3分", {number("3"), counter("分", "フン")}, "サンプン"},
        {"5分", {number("5"), counter("分", "フン")}, "ゴフン"},
        {"10分", {number("10"), counter("分", "フン")}, "ジュップン"},
        {"4月", {number("4"), word("月", "名詞,一般,*,*,*,*,月,ツキ,ツキ")}, "シガツ"},
        {"1日", {number("1"), counter("日", "ニチ")}, "ツイタチ"},
        {"24日", {number("24"), counter("日", "ニチ")}, "ニジュウヨッカ"},
        {"15日", {number("15"), counter("日", "ニチ")}, "ジュウゴニチ"},
        {"2人", {number("2"), counter("人", "ニン")}, "フタリ"},
        {"3本", {number("3"), counter("本", "ホン")}, "サンボン"},
        {"4円", {number("4"), counter("円", "エン")}, "ヨエン"},
        {"numbers apart", {number("100"), number("2", true)}, "ヒャク、ニ"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(JapaneseReading::katakana(c.tokens), QString::fromUtf8(c.reading)) << c.name;
    }
}

// The pronunciation field is what gets said, so は gives ワ and へ gives エ. Pauses that follow each
// other become one, and where 、 is followed by 。 the 。 is kept.
TEST(JapaneseReadingTest, SaysWordsByTheirPronunciation)
{
    const QList<Token> tokens = {
        word("次", "名詞,一般,*,*,*,*,次,ツギ,ツギ"),
        word("は", "助詞,係助詞,*,*,*,*,は,ハ,ワ"),
        word("、", "記号,読点,*,*,*,*,、,、,、"),
        word("駅", "名詞,一般,*,*,*,*,駅,エキ,エキ"),
        word("へ", "助詞,格助詞,一般,*,*,*,へ,ヘ,エ"),
        word("券", "名詞,接尾,一般,*,*,*,券,ケン,ケン"),
        word("を", "助詞,格助詞,一般,*,*,*,を,ヲ,ヲ"),
        word("ABC", "名詞,一般,*,*,*,*,*"),
        word("ぐるりん", "名詞,一般,*,*,*,*,*"),
        word("ヶ", "名詞,一般,*,*,*,*,*"),
        word("。", "記号,句点,*,*,*,*,。,。,。"),
        word("。", "記号,句点,*,*,*,*,。,。,。"),
        word("お", "接頭詞,名詞接続,*,*,*,*,お,オ,オ"),
        word("降り", "名詞,一般,*,*,*,*,降り,フリ,フリ"),
        word("★", "記号,一般,*,*,*,*,★,★,★"),
    };
    // Several words depart from their fields: を is said オ, 降り after お is オリ although the
    // dictionary says フリ, and ヶ is ガ. Words without a reading are spelled out if Latin and turned
    // to katakana if hiragana; ★ is silent.
    EXPECT_EQ(JapaneseReading::katakana(tokens),
        QStringLiteral("ツギワ、エキエケンオエービーシーグルリンガ。オオリ"));
    // Pauses at the start or twice in a row say nothing more.
    EXPECT_EQ(
        JapaneseReading::katakana({word("、", "記号,読点,*,*,*,*,、,、,、"),
            word("駅", "名詞,一般,*,*,*,*,駅,エキ,エキ"), word("、", "記号,読点,*,*,*,*,、,、,、"),
            word("。", "記号,句点,*,*,*,*,。,。,。")}),
        QStringLiteral("エキ。"));
    EXPECT_EQ(JapaneseReading::katakana({}), QString());
}

// The iteration marks ゝゞ change along with the kana, while ・ and Latin letters pass through.
// Normalising also joins the half-width ｶ and its separate voicing mark into one ガ.
TEST(JapaneseReadingTest, TurnsHiraganaIntoKatakanaAndNarrowsWideForms)
{
    EXPECT_EQ(
        JapaneseReading::toKatakana(u"ばすてい・ゝゞABC"), QStringLiteral("バステイ・ヽヾABC"));
    EXPECT_EQ(
        JapaneseReading::normalized(QStringLiteral("１２番ｶﾞ　ＡＢ")), QStringLiteral("12番ガ AB"));
}

TEST(JapaneseReadingTest, SaysTheDestinationYukiAndTheVerbIki)
{
    const Token place = word("七色温泉郷",
        "名詞,固有名詞,地域,一般,*,*,七色温泉郷,"
        "ナナイロオンセンキョウ,ナナイロオンセンキョー");
    // Both taggings of 行き carry イキ, so a ユキ in the result can come only from the rule for
    // destinations and not from the dictionary.
    const Token suffix = word("行き", "名詞,接尾,地域,*,*,*,行き,イキ,イキ");
    const Token verb = word("行き", "動詞,自立,*,*,五段・カ行促音便,連用形,行く,イキ,イキ");
    const Token desu = word("です", "助動詞,*,*,*,特殊・デス,基本形,です,デス,デス");
    const Token no = word("の", "助詞,連体化,*,*,*,*,の,ノ,ノ");
    const Token ni = word("に", "助詞,格助詞,一般,*,*,*,に,ニ,ニ");
    // ます and たい follow a verb and never a noun, so a suffix in front of them was tagged wrongly
    // and must stay イキ.
    const Token masu = word("ます", "助動詞,*,*,*,特殊・マス,基本形,ます,マス,マス");
    const Token tai = word("たい", "助動詞,*,*,*,特殊・タイ,基本形,たい,タイ,タイ");
    // ユキ needs a noun in front: the suffix alone, or after the particle の, is still イキ.
    const struct
    {
        const char *name;
        QList<Token> tokens;
        const char *reading;
    } cases[] = {
        {"after a place", {place, suffix}, "ナナイロオンセンキョーユキ"},
        {"before です", {place, suffix, desu}, "ナナイロオンセンキョーユキデス"},
        {"before の", {place, suffix, no}, "ナナイロオンセンキョーユキノ"},
        {"the verb after a particle", {place, ni, verb, masu}, "ナナイロオンセンキョーニイキマス"},
        {"the verb after a noun", {place, verb, tai}, "ナナイロオンセンキョーイキタイ"},
        {"taken for a noun before ます", {place, suffix, masu}, "ナナイロオンセンキョーイキマス"},
        {"taken for a noun before たい", {place, suffix, tai}, "ナナイロオンセンキョーイキタイ"},
        {"a noun with nothing before it", {suffix}, "イキ"},
        {"after a particle", {no, suffix}, "ノイキ"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(JapaneseReading::katakana(c.tokens), QString::fromUtf8(c.reading)) << c.name;
    }
}

// Here no analyser has split the text, so each character stands for its own sound: は is always ハ,
// and 12 is イチニ, not ジュウニ. Blanks, ・, kanji and marks are left out, so a text of nothing else
// comes back empty.
TEST(JapaneseReadingTest, SaysAReadingAsItIsWritten)
{
    const struct
    {
        const char *text;
        const char *reading;
    } cases[] = {
        {"はこだて", "ハコダテ"}, // never the particle は said ワ
        {"ぼこい えきまえ", "ボコイエキマエ"},
        {"ホシミ", "ホシミ"},
        {"きりがおか・ヶ", "キリガオカガ"},
        {"ゔぃーな", "ヴィーナ"},
        {"ＪＲ", "ジェーアール"},
        {"ﾎｼﾐ", "ホシミ"},
        {"12", "イチニ"},
        {"漢字★", ""},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(
            JapaneseReading::asWritten(QString::fromUtf8(c.text)), QString::fromUtf8(c.reading))
            << c.text;
    }
}
