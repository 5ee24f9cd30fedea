#include <gtest/gtest.h>

#include "speech/MecabTagger.h"

#include <memory>

namespace {

// The analyser with the UTF-8 IPA dictionary, which ./test.sh installs.
class MecabTaggerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        tagger = MecabTagger::open();
        ASSERT_NE(tagger, nullptr) << "mecab-ipadic-utf8 is installed by ./test.sh";
    }

    std::unique_ptr<MecabTagger> tagger;
};

struct Case
{
    const char *text;
    const char *reading;
};

} // namespace

TEST_F(MecabTaggerTest, SaysTheRubyInPlaceOfTheWord)
{
    const Case cases[] = {
        {"次は、｜母恋駅前《ぼこいえきまえ》です。", "ツギワ、ボコイエキマエデス。"},
        {"次は母恋《ぼこい》駅前です", "ツギワボコイエキマエデス"},
        {"港南町《こうなんちょう》", "コウナンチョウ"},
        {"｜祝津《シュクヅ》", "シュクヅ"},
        {"終点、祝津《しゅくづ》", "シューテン、シュクヅ"},
        // The reading is said as written: は stays ハ, never the particle ワ.
        {"｜函館《はこだて》は", "ハコダテワ"},
        {"｜ほしみ《ほしみ》へ", "ホシミエ"},
        {"｜ＪＲ《じぇいあーる》駅", "ジェイアールエキ"},
        {"母《はは》恋《こい》", "ハハコイ"},
        {"｜１２番《いちにばん》", "イチニバン"},
        // Marks that make no ruby are read as they stand: the marks say nothing.
        {"母恋《ぼこい", "ハハコイボコイ"},
        {"《ぼこい》です", "ボコイデス"},
        {"母恋《》", "ハハコイ"},
        // A reading of nothing sayable leaves the word to the dictionary.
        {"駅《★》", "エキ"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(tagger->reading(QString::fromUtf8(c.text)), QString::fromUtf8(c.reading))
            << c.text;
    }
}

TEST_F(MecabTaggerTest, SaysADestinationYukiAndTheVerbIki)
{
    const Case cases[] = {
        {"七色温泉郷行き", "ナナイロオンセンキョーユキ"},
        {"七色温泉郷行きです", "ナナイロオンセンキョーユキデス"},
        {"七色温泉郷行きのバスです。", "ナナイロオンセンキョーユキノバスデス。"},
        {"このバスは、市役所経由、東京行きです。",
            "コノバスワ、シヤクショケイユ、トーキョーユキデス。"},
        {"｜母恋駅前《ぼこいえきまえ》行きです", "ボコイエキマエユキデス"},
        {"祝津《しゅくづ》行き", "シュクヅユキ"},
        {"｜ほしみ《ほしみ》行きの", "ホシミユキノ"},
        // Kana names the dictionary knows as other words are still places.
        {"｜ふれあい《ふれあい》行き", "フレアイユキ"},
        {"次は｜すぐ《すぐ》行きです", "ツギワスグユキデス"},
        {"｜つどい《つどい》行きの", "ツドイユキノ"},
        {"駅に行きます", "エキニイキマス"},
        {"駅へ行きたい", "エキエイキタイ"},
        {"店行きます", "ミセイキマス"},
        {"東京行きます", "トーキョーイキマス"},
        {"祝津《しゅくづ》行きました", "シュクヅイキマシタ"},
        {"行き", "イキ"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(tagger->reading(QString::fromUtf8(c.text)), QString::fromUtf8(c.reading))
            << c.text;
    }
}

TEST_F(MecabTaggerTest, HoldsAWordAmongBlanks)
{
    // The analyser ends the whole process when a held word after blanks is
    // not a word of its dictionary; each case would stop the test program.
    const Case cases[] = {
        {"次は　｜母恋駅前《ぼこいえきまえ》です", "ツギワ、ボコイエキマエデス"},
        {"次は\t母恋《ぼこい》", "ツギワ、ボコイ"},
        {"  母恋《ぼこい》です", "ボコイデス"},
        {"母恋《ぼこい》  ", "ボコイ"},
        {"母《はは》 恋《こい》", "ハハ、コイ"},
        {"｜ 母恋 《ぼこい》です", "ボコイ、デス"},
        {"｜母恋 駅前《ぼこいえきまえ》", "ボコイエキマエ"},
        // Normalising turns ‗ into a blank and a combining line.
        {"x ‗母恋《ぼこい》", "エックス、ボコイ"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(tagger->reading(QString::fromUtf8(c.text)), QString::fromUtf8(c.reading))
            << c.text;
    }
}

TEST_F(MecabTaggerTest, AWordWithARubyIsOneNounOfAPlace)
{
    const QList<JapaneseReading::Token> tokens
        = tagger->tokens(QStringLiteral("次は　｜母恋駅前《ぼこいえきまえ》です"));
    ASSERT_EQ(tokens.size(), 4);
    EXPECT_EQ(tokens[2].surface, QStringLiteral("母恋駅前"));
    EXPECT_EQ(tokens[2].features,
        QStringLiteral("名詞,固有名詞,地域,一般,*,*,母恋駅前,ボコイエキマエ,ボコイエキマエ")
            .split(QLatin1Char(',')));
    EXPECT_TRUE(tokens[2].spaceBefore);
    EXPECT_EQ(tokens[3].surface, QStringLiteral("です"));
}
