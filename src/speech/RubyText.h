#pragma once

#include <QList>
#include <QString>
#include <QStringView>

// Readings written into a text the way Japanese text files give ruby:
// ｜母恋駅前《ぼこいえきまえ》, where the word runs from ｜ to 《, or
// 母恋《ぼこい》, where the word is the run of kanji just before 《. Marks
// that do not make a whole ruby (a 《 without its 》, a ruby with no word
// before it) stay in the text as they are written.
namespace RubyText {

// A word of the text whose reading the text gives.
struct Ruby
{
    qsizetype begin = 0; // where the word starts in the text without marks
    qsizetype length = 0;
    QString reading; // as written between 《 and 》, without blanks at its ends

    bool operator==(const Ruby &) const = default;
};

struct Parsed
{
    QString plain; // the text without the marks of its ruby
    QList<Ruby> rubies; // in order, never overlapping
};

Parsed parse(QStringView text);

// The text as it is shown: the words without their readings and marks.
QString plain(QStringView text);

// Whether a character belongs to a run of kanji that a ruby without ｜
// reads: the unified ideographs (extensions and compatibility forms
// included), 々, 〆 and the small ヶ of place names.
bool isKanji(char32_t c);

} // namespace RubyText
