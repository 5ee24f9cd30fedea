#include "speech/JapaneseReading.h"

#include <array>
#include <optional>

namespace JapaneseReading {

namespace {

constexpr int PronunciationField = 8;
constexpr int ReadingField = 7;

// Readings of the digits 0 to 9 when they stand alone or end a number.
const std::array<const char16_t *, 10> DigitNames
    = {u"ゼロ", u"イチ", u"ニ", u"サン", u"ヨン", u"ゴ", u"ロク", u"ナナ", u"ハチ", u"キュウ"};

QString digitName(int d)
{
    return QString::fromUtf16(DigitNames[std::size_t(d)]);
}

// One group of four digits (0 to 9999), with the sound changes of 百 and 千.
QString groupReading(int n)
{
    static const std::array<const char16_t *, 10> thousands = {u"", u"セン", u"ニセン", u"サンゼン",
        u"ヨンセン", u"ゴセン", u"ロクセン", u"ナナセン", u"ハッセン", u"キュウセン"};
    static const std::array<const char16_t *, 10> hundreds
        = {u"", u"ヒャク", u"ニヒャク", u"サンビャク", u"ヨンヒャク", u"ゴヒャク", u"ロッピャク",
            u"ナナヒャク", u"ハッピャク", u"キュウヒャク"};
    QString out = QString::fromUtf16(thousands[std::size_t(n / 1000)])
        + QString::fromUtf16(hundreds[std::size_t(n / 100 % 10)]);
    const int tens = n / 10 % 10;
    if (tens == 1)
        out += QStringLiteral("ジュウ");
    else if (tens > 1)
        out += digitName(tens) + QStringLiteral("ジュウ");
    if (n % 10 != 0)
        out += digitName(n % 10);
    return out;
}

// The reading of 0 to 10^16 − 1 with 万, 億 and 兆.
QString integerReading(quint64 n)
{
    if (n == 0)
        return digitName(0);
    struct Unit
    {
        quint64 value;
        const char16_t *name;
    };
    static const std::array<Unit, 3> units = {{
        {1000000000000ULL, u"チョウ"},
        {100000000ULL, u"オク"},
        {10000ULL, u"マン"},
    }};
    QString out;
    for (const Unit &unit : units) {
        const int group = int(n / unit.value % 10000);
        if (group == 0)
            continue;
        QString head = groupReading(group);
        // 一兆, 八兆 and 十兆 run into the ch of チョウ.
        if (unit.value == 1000000000000ULL) {
            if (head.endsWith(QStringLiteral("イチ")))
                head.replace(head.size() - 2, 2, QStringLiteral("イッ"));
            else if (head.endsWith(QStringLiteral("ハチ")))
                head.replace(head.size() - 2, 2, QStringLiteral("ハッ"));
            else if (head.endsWith(QStringLiteral("ジュウ")))
                head.replace(head.size() - 3, 3, QStringLiteral("ジュッ"));
        }
        if (group == 1)
            head = unit.value == 1000000000000ULL ? QStringLiteral("イッ") : digitName(1);
        out += head + QString::fromUtf16(unit.name);
    }
    out += groupReading(int(n % 10000));
    return out;
}

std::optional<int> digitValue(QChar c)
{
    if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
        return c.unicode() - u'0';
    if (c.unicode() >= 0xFF10 && c.unicode() <= 0xFF19) // full-width digits
        return c.unicode() - 0xFF10;
    static const QString kanji = QStringLiteral("〇一二三四五六七八九");
    const qsizetype at = kanji.indexOf(c);
    if (at >= 0)
        return int(at);
    if (c == QChar(u'零'))
        return 0;
    return std::nullopt;
}

std::optional<quint64> smallUnit(QChar c)
{
    switch (c.unicode()) {
    case u'十': return 10;
    case u'百': return 100;
    case u'千': return 1000;
    default: return std::nullopt;
    }
}

std::optional<quint64> largeUnit(QChar c)
{
    switch (c.unicode()) {
    case u'万': return 10000ULL;
    case u'億': return 100000000ULL;
    case u'兆': return 1000000000000ULL;
    default: return std::nullopt;
    }
}

constexpr quint64 Limit = 10000000000000000ULL; // 10^16: beyond 兆

// The value of digits and kanji numerals together (12, 二〇二五, 三百五十, 1万);
// nothing when the text is not a number or is beyond what is read as one.
std::optional<quint64> numberValue(QStringView text)
{
    quint64 total = 0;
    quint64 section = 0;
    quint64 current = 0;
    quint64 lastLarge = 0; // 万, 億 and 兆 come largest first
    bool any = false;
    for (QChar c : text) {
        if (const std::optional<int> d = digitValue(c)) {
            if (current >= Limit / 10)
                return std::nullopt;
            current = current * 10 + quint64(*d);
        } else if (const std::optional<quint64> small = smallUnit(c)) {
            section += (current == 0 ? 1 : current) * *small;
            current = 0;
        } else if (const std::optional<quint64> large = largeUnit(c)) {
            const quint64 part = section + current;
            if (part == 0 || part >= 10000 || total >= Limit
                || (lastLarge != 0 && *large >= lastLarge))
                return std::nullopt;
            lastLarge = *large;
            total += part * *large;
            section = current = 0;
        } else {
            return std::nullopt;
        }
        any = true;
        if (current >= Limit || section >= Limit)
            return std::nullopt;
    }
    if (!any)
        return std::nullopt;
    const quint64 value = total + section + current;
    if (value >= Limit)
        return std::nullopt;
    return value;
}

// Digits read one by one: telephone-like numbers with a leading zero, and
// numbers too long for 兆.
QString digitByDigit(QStringView text)
{
    QString out;
    for (QChar c : text) {
        if (const std::optional<int> d = digitValue(c))
            out += digitName(*d);
    }
    return out;
}

bool isNumberToken(const Token &token)
{
    return token.features.size() >= 2 && token.features[0] == QStringLiteral("名詞")
        && token.features[1] == QStringLiteral("数");
}

bool isDecimalPoint(const QString &surface)
{
    return surface == QStringLiteral(".");
}

bool isAsciiDigits(QStringView text)
{
    if (text.isEmpty())
        return false;
    for (QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    return true;
}

// Replaces a reading's ending when it has one of the given endings.
bool replaceEnding(QString &reading, QStringView ending, QStringView replacement)
{
    if (!reading.endsWith(ending))
        return false;
    reading.replace(reading.size() - ending.size(), ending.size(), replacement.toString());
    return true;
}

// The dates whose readings are words of their own.
std::optional<QString> dayReading(quint64 day)
{
    switch (day) {
    case 1: return QStringLiteral("ツイタチ");
    case 2: return QStringLiteral("フツカ");
    case 3: return QStringLiteral("ミッカ");
    case 4: return QStringLiteral("ヨッカ");
    case 5: return QStringLiteral("イツカ");
    case 6: return QStringLiteral("ムイカ");
    case 7: return QStringLiteral("ナノカ");
    case 8: return QStringLiteral("ヨウカ");
    case 9: return QStringLiteral("ココノカ");
    case 10: return QStringLiteral("トオカ");
    case 14: return QStringLiteral("ジュウヨッカ");
    case 20: return QStringLiteral("ハツカ");
    case 24: return QStringLiteral("ニジュウヨッカ");
    default: return std::nullopt;
    }
}

// A number and the counter after it, with the sound changes of the
// counters that announcements use most; nothing when the counter is not
// one of them.
std::optional<QString> countedReading(
    QString number, std::optional<quint64> value, const QString &counter)
{
    if (counter == QStringLiteral("時")) {
        replaceEnding(number, u"ヨン", u"ヨ") || replaceEnding(number, u"ナナ", u"シチ")
            || replaceEnding(number, u"キュウ", u"ク");
        return number + QStringLiteral("ジ");
    }
    if (counter == QStringLiteral("分")) {
        if (replaceEnding(number, u"イチ", u"イッ") || replaceEnding(number, u"ロク", u"ロッ")
            || replaceEnding(number, u"ハチ", u"ハッ")
            || replaceEnding(number, u"ジュウ", u"ジュッ")
            || replaceEnding(number, u"ヒャク", u"ヒャッ")
            || number.endsWith(QStringLiteral("サン")) || number.endsWith(QStringLiteral("ヨン")))
            return number + QStringLiteral("プン");
        return number + QStringLiteral("フン");
    }
    if (counter == QStringLiteral("月")) {
        replaceEnding(number, u"ヨン", u"シ") || replaceEnding(number, u"ナナ", u"シチ")
            || replaceEnding(number, u"キュウ", u"ク");
        return number + QStringLiteral("ガツ");
    }
    if (counter == QStringLiteral("日")) {
        if (value) {
            if (const std::optional<QString> day = dayReading(*value))
                return *day;
            if (*value % 10 == 4 && *value < 100 && *value > 20) {
                replaceEnding(number, u"ヨン", u"ヨッカ");
                return number;
            }
        }
        return number + QStringLiteral("ニチ");
    }
    if (counter == QStringLiteral("人")) {
        if (value == 1ULL)
            return QStringLiteral("ヒトリ");
        if (value == 2ULL)
            return QStringLiteral("フタリ");
        replaceEnding(number, u"ヨン", u"ヨ");
        return number + QStringLiteral("ニン");
    }
    if (counter == QStringLiteral("本")) {
        if (replaceEnding(number, u"イチ", u"イッ") || replaceEnding(number, u"ロク", u"ロッ")
            || replaceEnding(number, u"ハチ", u"ハッ")
            || replaceEnding(number, u"ジュウ", u"ジュッ")
            || replaceEnding(number, u"ヒャク", u"ヒャッ"))
            return number + QStringLiteral("ポン");
        if (number.endsWith(QStringLiteral("サン")))
            return number + QStringLiteral("ボン");
        return number + QStringLiteral("ホン");
    }
    if (counter == QStringLiteral("円")) {
        replaceEnding(number, u"ヨン", u"ヨ");
        return number + QStringLiteral("エン");
    }
    return std::nullopt;
}

QString letterName(QChar c)
{
    static const std::array<const char16_t *, 26> names
        = {u"エー", u"ビー", u"シー", u"ディー", u"イー", u"エフ", u"ジー", u"エイチ", u"アイ",
            u"ジェー", u"ケー", u"エル", u"エム", u"エヌ", u"オー", u"ピー", u"キュー", u"アール",
            u"エス", u"ティー", u"ユー", u"ブイ", u"ダブリュー", u"エックス", u"ワイ", u"ゼット"};
    const QChar upper = c.toUpper();
    if (upper >= QLatin1Char('A') && upper <= QLatin1Char('Z'))
        return QString::fromUtf16(names[std::size_t(upper.unicode() - u'A')]);
    return {};
}

bool isKatakana(QChar c)
{
    return (c.unicode() >= 0x30A1 && c.unicode() <= 0x30FA) || c == QChar(0x30FC);
}

// A word the dictionary does not know: kana as written, Latin letters by
// name, digits one by one; anything else (a rare kanji, a symbol) has no
// reading the voice could say.
QString unknownReading(QStringView surface)
{
    QString out;
    for (QChar c : toKatakana(surface)) {
        // The small ヶ of place names (霧ヶ丘) is said ga.
        if (c == QChar(u'ヶ'))
            out += QChar(u'ガ');
        else if (isKatakana(c))
            out += c;
        else if (const QString name = letterName(c); !name.isEmpty())
            out += name;
        else if (const std::optional<int> d = digitValue(c))
            out += digitName(*d);
    }
    return out;
}

QString pause(const Token &token)
{
    const QString &s = token.surface;
    if (s == QStringLiteral("。") || s == QStringLiteral(".") || s == QStringLiteral("！")
        || s == QStringLiteral("？") || s == QStringLiteral("!") || s == QStringLiteral("?"))
        return QStringLiteral("。");
    if (s == QStringLiteral("、") || s == QStringLiteral(",") || s == QStringLiteral("，")
        || s == QStringLiteral("・"))
        return QStringLiteral("、");
    return {};
}

bool isNoun(const Token &token)
{
    return !token.features.isEmpty() && token.features[0] == QStringLiteral("名詞");
}

// ます and たい follow only a verb: 東京行きます is the verb, whatever the
// analyser makes of 行き.
bool endsAVerb(const Token *token)
{
    const int baseForm = 6;
    return token && token->features.size() > baseForm
        && token->features[0] == QStringLiteral("助動詞")
        && (token->features[baseForm] == QStringLiteral("ます")
            || token->features[baseForm] == QStringLiteral("たい"));
}

// Words the dictionary reads wrongly in the phrases announcements use,
// by the words around them and their own text.
std::optional<QString> correction(const Token *previous, const Token &token, const Token *next)
{
    // Where a bus goes is said yuki (七色温泉郷行き); the analyser takes
    // that 行き for a noun after the name, and 行きます for the verb iki.
    if (previous && token.surface == QStringLiteral("行き") && isNoun(token) && isNoun(*previous)
        && !endsAVerb(next))
        return QStringLiteral("ユキ");
    // お降り is read as お + 降り (furi), the rain word, without this.
    if (previous && previous->surface == QStringLiteral("お")
        && token.surface == QStringLiteral("降り"))
        return QStringLiteral("オリ");
    // The particle を is written wo but said o.
    if (token.surface == QStringLiteral("を") && !token.features.isEmpty()
        && token.features[0] == QStringLiteral("助詞"))
        return QStringLiteral("オ");
    return std::nullopt;
}

QString wordReading(const Token &token)
{
    const QStringList &f = token.features;
    for (int field : {PronunciationField, ReadingField}) {
        if (f.size() > field && !f[field].isEmpty() && f[field] != QStringLiteral("*")) {
            // A symbol's "pronunciation" is the symbol itself.
            QString reading;
            for (QChar c : f[field]) {
                if (isKatakana(c))
                    reading += c;
            }
            if (!reading.isEmpty())
                return reading;
            break;
        }
    }
    return unknownReading(token.surface);
}

} // namespace

QString asWritten(QStringView text)
{
    // Wide letters and digits and half-width kana are said as their usual forms.
    return unknownReading(normalized(text.toString()));
}

QString toKatakana(QStringView text)
{
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        // ぁ..ゖ and the iteration marks ゝゞ sit 0x60 below their katakana.
        if ((c.unicode() >= 0x3041 && c.unicode() <= 0x3096)
            || (c.unicode() >= 0x309D && c.unicode() <= 0x309E))
            out += QChar(char16_t(c.unicode() + 0x60));
        else
            out += c;
    }
    return out;
}

QString normalized(const QString &text)
{
    return text.normalized(QString::NormalizationForm_KC);
}

QString numberReading(QStringView written)
{
    // Full-width digits and point read as their narrow forms.
    const QString narrow = normalized(written.toString());
    const QStringView number(narrow);
    const qsizetype point = number.indexOf(QLatin1Char('.'));
    if (point >= 0) {
        const QStringView whole = number.first(point);
        const QStringView fraction = number.sliced(point + 1);
        if (!isAsciiDigits(whole) || !isAsciiDigits(fraction))
            return {};
        const QString head = numberReading(whole);
        return head.isEmpty() ? QString() : head + QStringLiteral("テン") + digitByDigit(fraction);
    }
    if (number.size() > 1 && number.front() == QLatin1Char('0') && isAsciiDigits(number))
        return digitByDigit(number);
    const std::optional<quint64> value = numberValue(number);
    if (!value)
        return isAsciiDigits(number) ? digitByDigit(number) : QString();
    return integerReading(*value);
}

QString katakana(const QList<Token> &tokens)
{
    QString out;
    const auto addPause = [&out](QChar stop) {
        // A pause at the very start or twice in a row says nothing more; a
        // full stop wins over a comma.
        if (out.isEmpty())
            return;
        if (out.endsWith(QChar(u'、')) || out.endsWith(QChar(u'。'))) {
            if (stop == QChar(u'。'))
                out.back() = stop;
            return;
        }
        out += stop;
    };
    for (qsizetype i = 0; i < tokens.size(); ++i) {
        const Token &token = tokens[i];
        // Words set apart by blanks are said with a short pause between.
        if (token.spaceBefore)
            addPause(QChar(u'、'));
        if (isNumberToken(token)) {
            // The analyser cuts some numbers into one word per digit and
            // leaves a decimal point as a word of its own: join them first.
            QString number = token.surface;
            qsizetype j = i + 1;
            while (j < tokens.size() && !tokens[j].spaceBefore) {
                if (isNumberToken(tokens[j])) {
                    number += tokens[j].surface;
                } else if (isDecimalPoint(tokens[j].surface) && j + 1 < tokens.size()
                    && isNumberToken(tokens[j + 1]) && !number.contains(QLatin1Char('.'))) {
                    number += QLatin1Char('.');
                } else if (tokens[j].surface == QStringLiteral(",") && j + 1 < tokens.size()
                    && isNumberToken(tokens[j + 1]) && tokens[j + 1].surface.size() == 3
                    && isAsciiDigits(tokens[j + 1].surface) && isAsciiDigits(number)) {
                    // 1,000: the comma only groups the digits.
                } else {
                    break;
                }
                ++j;
            }
            QString reading = numberReading(number);
            if (reading.isEmpty()) {
                for (qsizetype k = i; k < j; ++k)
                    reading += wordReading(tokens[k]);
            } else if (j < tokens.size() && !tokens[j].spaceBefore
                && !number.contains(QLatin1Char('.'))) {
                if (const std::optional<QString> counted
                    = countedReading(reading, numberValue(number), tokens[j].surface)) {
                    out += *counted;
                    i = j;
                    continue;
                }
            }
            out += reading;
            i = j - 1;
            continue;
        }
        if (const QString stop = pause(token); !stop.isEmpty()) {
            addPause(stop.front());
            continue;
        }
        if (const std::optional<QString> fixed = correction(i > 0 ? &tokens[i - 1] : nullptr, token,
                i + 1 < tokens.size() ? &tokens[i + 1] : nullptr))
            out += *fixed;
        else
            out += wordReading(token);
    }
    return out;
}

} // namespace JapaneseReading
