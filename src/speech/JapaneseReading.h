#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

// How a Japanese sentence is said, from the words a morphological analyser
// finds in it: each word's pronunciation (so that the particle は is said
// ワ and へ is said エ), numbers read as Japanese numbers with the sound
// changes of their counters, kana as they stand, Latin letters by name,
// and the two stops of a sentence kept as pauses. The result is katakana.
namespace JapaneseReading {

// One word as the analyser gives it: its text and its features in the
// order of the IPA dictionary (part of speech, three subdivisions,
// conjugation type and form, base form, reading, pronunciation).
struct Token
{
    QString surface;
    QStringList features;
    bool spaceBefore = false; // blanks stood between this word and the one before
};

// The katakana of a whole sentence.
QString katakana(const QList<Token> &tokens);

// The reading of a number written in Arabic digits, with one decimal point
// at most, or in kanji numerals (十二, 二〇二五, 三百); empty when the text
// is not such a number.
QString numberReading(QStringView number);

// What the voice says of a text taken as it is written, without the
// dictionary: kana as they stand (in katakana), Latin letters by name,
// digits one by one, wide and half-width forms as their usual ones; other
// characters say nothing. A ruby reading is said this way, so that
// はこだて stays ハコダテ and is never cut into particles.
QString asWritten(QStringView text);

// Hiragana turned into katakana; other characters stay as they are.
QString toKatakana(QStringView text);

// What the analyser should be given: full-width digits and letters made
// narrow and half-width katakana made full-width.
QString normalized(const QString &text);

} // namespace JapaneseReading
