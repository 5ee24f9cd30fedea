/*
 * Checks the parser that separates words from the readings written after them in 《》. It yields the
 * text without those marks and a list of positions and readings within that text, which a helper
 * folds back into one line for comparison. Marks that do not form a complete ruby must come
 * through unchanged.
 */
#include <gtest/gtest.h>

#include "speech/RubyText.h"

namespace {

// The text without marks, each word with a reading shown as [word:reading],
// so that a case reads as one line.
QString shown(const RubyText::Parsed &parsed)
{
    QString out;
    qsizetype at = 0;
    // Relies on the rubies being in text order without overlap, or the slice before a word would
    // have a negative length. For 次は母恋駅前です with a ruby at 2 of length 2, it writes 次は, then
    // [母恋:ぼこい], and goes on from 4.
    for (const RubyText::Ruby &ruby : parsed.rubies) {
        out += parsed.plain.sliced(at, ruby.begin - at);
        out += QStringLiteral("[%1:%2]").arg(
            parsed.plain.sliced(ruby.begin, ruby.length), ruby.reading);
        at = ruby.begin + ruby.length;
    }
    return out + parsed.plain.sliced(at);
}

} // namespace

// A word starts at the nearest bar, or without one at the run of kanji before 《. An empty or blank
// word or reading makes no ruby, and then the bar stays in the text too.
TEST(RubyTextTest, FindsTheWordsAndReadingsOfBothForms)
{
    const struct
    {
        const char *name;
        const char *text;
        const char *shown;
    } cases[] = {
        {"word from the bar", "次は、｜母恋駅前《ぼこいえきまえ》です。",
            "次は、[母恋駅前:ぼこいえきまえ]です。"},
        {"run of kanji", "次は母恋《ぼこい》駅前です", "次は[母恋:ぼこい]駅前です"},
        {"kanji run stops at kana", "おおきな港南町《こうなんちょう》",
            "おおきな[港南町:こうなんちょう]"},
        {"kanji run stops at katakana", "バス旭ヶ丘《あさひがおか》", "バス[旭ヶ丘:あさひがおか]"},
        {"iteration marks and 〆", "佐々木《ささき》〆切《しめきり》",
            "[佐々木:ささき][〆切:しめきり]"},
        {"compatibility and extension kanji", "山﨑《やまさき》𠮷野《よしの》",
            "[山﨑:やまさき][𠮷野:よしの]"},
        {"ruby at the start", "｜祝津《しゅくづ》行き", "[祝津:しゅくづ]行き"},
        {"ruby at the end", "終点、祝津《しゅくづ》", "終点、[祝津:しゅくづ]"},
        {"whole text", "母恋《ぼこい》", "[母恋:ぼこい]"},
        {"kana word after a bar", "｜ほしみ《ホシミ》行き", "[ほしみ:ホシミ]行き"},
        {"katakana word after a bar", "｜ハマナス通《はまなすどおり》",
            "[ハマナス通:はまなすどおり]"},
        {"latin word after a bar", "｜ＪＲ《じぇいあーる》駅", "[ＪＲ:じぇいあーる]駅"},
        {"two rubies side by side", "母《はは》恋《こい》", "[母:はは][恋:こい]"},
        {"second ruby stops at the first", "母恋《ぼこい》駅前《えきまえ》",
            "[母恋:ぼこい][駅前:えきまえ]"},
        {"bar spans earlier kanji", "｜母恋駅《ぼこいえき》前", "[母恋駅:ぼこいえき]前"},
        {"blanks at the ends of word and reading", "｜ 母恋 《 ぼこい 》です",
            " [母恋:ぼこい] です"},
        {"later of two bars starts the word", "｜北｜母恋《ぼこい》", "｜北[母恋:ぼこい]"},
        {"bar without a ruby stays", "上り｜下り", "上り｜下り"},
        {"bar used once only", "｜母恋《ぼこい》駅前《えきまえ》", "[母恋:ぼこい][駅前:えきまえ]"},
        {"open mark without its close", "母恋《ぼこい", "母恋《ぼこい"},
        {"close mark alone", "母恋》です", "母恋》です"},
        {"nested marks, kana before the inner one", "駅《えき《前》まえ》", "駅《えき《前》まえ》"},
        {"nested marks, kanji before the inner one", "母恋《ぼ駅《えき》》", "母恋《ぼ[駅:えき]》"},
        {"inner ruby after kanji", "《特急《とっきゅう》》", "《[特急:とっきゅう]》"},
        {"no word before the mark", "《ぼこい》です", "《ぼこい》です"},
        {"kana before the mark without a bar", "ほしみ《ほしみ》", "ほしみ《ほしみ》"},
        {"empty reading", "母恋《》", "母恋《》"},
        {"blank reading", "母恋《　》", "母恋《　》"},
        {"empty word after a bar", "｜《ぼこい》", "｜《ぼこい》"},
        {"blank word after a bar", "｜　《ぼこい》", "｜　《ぼこい》"},
        {"no marks", "次は市役所前です", "次は市役所前です"},
        {"empty", "", ""},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(shown(RubyText::parse(QString::fromUtf8(c.text))), QString::fromUtf8(c.shown))
            << c.name;
    }
}

// Only the marks of a complete ruby are taken out, so an open 《 without its close stays.
TEST(RubyTextTest, PlainTextHasNoMarksOfARuby)
{
    EXPECT_EQ(RubyText::plain(u"次は、｜母恋駅前《ぼこいえきまえ》、祝津《しゅくづ》行きです。"),
        QStringLiteral("次は、母恋駅前、祝津行きです。"));
    EXPECT_EQ(RubyText::plain(u"母恋《ぼこい"), QStringLiteral("母恋《ぼこい"));
}

TEST(RubyTextTest, KanjiAreTheIdeographsAndThePlaceNameMarks)
{
    // The parameter is a whole code point because 𠮷 takes two UTF-16 units. ヶ counts as kanji, so
    // 旭ヶ丘 stays one word, while the similar ヵ does not.
    for (char32_t c : {U'一', U'龥', U'㐀', U'﨑', U'𠮷', U'々', U'〆', U'ヶ'})
        EXPECT_TRUE(RubyText::isKanji(c)) << quint32(c);
    for (char32_t c : {U'あ', U'ア', U'ー', U'ヵ', U'A', U'｜', U'《', U'　'})
        EXPECT_FALSE(RubyText::isKanji(c)) << quint32(c);
}
