#include "speech/RubyText.h"

namespace RubyText {

namespace {

constexpr char16_t Bar = u'｜';
constexpr char16_t Open = u'《';
constexpr char16_t Close = u'》';

// Where the run of kanji that ends at the end of text starts, no earlier
// than floor.
qsizetype kanjiRunStart(QStringView text, qsizetype floor)
{
    qsizetype at = text.size();
    while (at > floor) {
        qsizetype before = at - 1;
        char32_t c = text[before].unicode();
        // A character beyond the first plane is a pair of surrogates.
        if (text[before].isLowSurrogate() && before > floor && text[before - 1].isHighSurrogate()) {
            --before;
            c = QChar::surrogateToUcs4(text[before], text[before + 1]);
        }
        if (!isKanji(c))
            break;
        at = before;
    }
    return at;
}

} // namespace

bool isKanji(char32_t c)
{
    return (c >= 0x4E00 && c <= 0x9FFF) // unified ideographs
        || (c >= 0x3400 && c <= 0x4DBF) // extension A
        || (c >= 0xF900 && c <= 0xFAFF) // compatibility ideographs (﨑)
        || (c >= 0x20000 && c <= 0x3134F) // extensions B to G
        || c == U'々' || c == U'〆' || c == U'ヶ';
}

Parsed parse(QStringView text)
{
    Parsed out;
    out.plain.reserve(text.size());
    // The ｜ that may start the next word, as its place in the plain text,
    // and where the last ruby's word ended: a word never reaches back
    // into the word of the ruby before it.
    qsizetype bar = -1;
    qsizetype floor = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == QChar(Bar)) {
            // Of two ｜ before one ruby, the later starts the word.
            bar = out.plain.size();
            out.plain += c;
            continue;
        }
        if (c != QChar(Open)) {
            out.plain += c;
            continue;
        }
        const qsizetype close = text.indexOf(QChar(Close), i + 1);
        const qsizetype reopen = text.indexOf(QChar(Open), i + 1);
        const QStringView reading
            = close < 0 ? QStringView() : text.sliced(i + 1, close - i - 1).trimmed();
        // A 《 closed only after another 《, or not at all, is no ruby.
        if (close < 0 || (reopen >= 0 && reopen < close) || reading.isEmpty()) {
            out.plain += c;
            continue;
        }
        qsizetype begin = bar >= 0 ? bar + 1 : kanjiRunStart(out.plain, floor);
        qsizetype end = out.plain.size();
        while (begin < end && out.plain[begin].isSpace())
            ++begin;
        while (end > begin && out.plain[end - 1].isSpace())
            --end;
        if (begin == end) {
            out.plain += c;
            continue;
        }
        if (bar >= 0) {
            out.plain.remove(bar, 1);
            --begin;
            --end;
        }
        out.rubies.append({begin, end - begin, reading.toString()});
        bar = -1;
        floor = out.plain.size();
        i = close;
    }
    return out;
}

QString plain(QStringView text)
{
    return parse(text).plain;
}

} // namespace RubyText
