/*
 * Turns a numbering style into the full-width texts of a run of labels. forStyle fills the whole
 * vector once, taking the word for position 1 from firstColumnWord and the other texts from
 * numberText, and text() afterwards just reads it. A slot left without a value tells the caller to
 * keep the label as it is.
 */
#include "board/SeirikenLabels.h"

#include <algorithm>

namespace {

// The word that stands in label 1 for the styles that name the first column.
std::optional<QString> firstColumnWord(qint16 style)
{
    switch (style) {
    case 2:
    case 3: return QStringLiteral("な し");
    case 4:
    case 5: return QStringLiteral("無 券");
    case 6:
    case 7: return QStringLiteral("券なし");
    case 8:
    case 9: return QStringLiteral("券無し");
    case 10:
    case 11: return QString();
    default: return std::nullopt;
    }
}

} // namespace

QString SeirikenLabels::toFullWidth(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        // The full-width forms lie at a fixed distance from ASCII: '1' (0x31) becomes 0xFF11. The
        // blank does not follow that pattern and gets U+3000.
        const char16_t u = c.unicode();
        if (u == u' ')
            out.append(QChar(u'\u3000'));
        else if (u >= 0x21 && u <= 0x7E)
            out.append(QChar(char16_t(u + 0xFEE0)));
        else
            out.append(c);
    }
    return out;
}

QString SeirikenLabels::numberText(int n, bool leadingZero)
{
    QString digits = QString::number(n);
    if (leadingZero && n >= 0 && digits.size() < 2)
        digits.prepend(QLatin1Char('0'));
    return toFullWidth(digits);
}

SeirikenLabels SeirikenLabels::forStyle(qint16 style, qint16 pad)
{
    return forStyle(style, pad, labelCount, 0);
}

SeirikenLabels SeirikenLabels::forStyle(qint16 style, qint16 pad, int count, int offset)
{
    SeirikenLabels result;
    const bool leadingZero = pad != 0;
    // One slot more than count lets labels index from 1; slot 0 stays unused.
    result.m_texts.resize(std::size_t(std::max(count, 0)) + 1);
    result.m_firstTop = style < 2 ? 26 : 27;

    for (int i = 1; i <= count; ++i) {
        // k is the position across pages. With offset 32, label 1 has k = 33 and so gets a number,
        // not the word.
        const int k = offset + i;
        // With style -1 every slot stays nullopt; with style 12 only position 1 is set, to an
        // empty text.
        std::optional<QString> &text = result.m_texts[std::size_t(i)];
        if (k == 1 && style >= 2) {
            // A style past the end of the list still clears the word.
            text = firstColumnWord(style).value_or(QString());
        } else if (style == 0) {
            text = numberText(k, leadingZero);
        } else if (style == 1) {
            text = numberText(k - 1, leadingZero);
        } else if (style >= 2 && style <= 11) {
            // Even styles count from 1 in the second column, odd ones from 2.
            text = numberText(style % 2 == 0 ? k - 1 : k, leadingZero);
        }
    }
    return result;
}

std::optional<QString> SeirikenLabels::text(int i) const
{
    if (i < 1 || std::size_t(i) >= m_texts.size())
        return std::nullopt;
    return m_texts[std::size_t(i)];
}
