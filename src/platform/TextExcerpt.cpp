#include "platform/TextExcerpt.h"

#include <algorithm>

namespace TextExcerpt {

namespace {

// A character no reader could see or that would change the line it stands
// on (a NUL, an escape, a byte-order mark, a direction override), written
// as its code so that the message shows what the file holds.
bool hidden(char32_t c)
{
    const QChar::Category category = QChar::category(c);
    return category == QChar::Other_Control || category == QChar::Other_Format
        || category == QChar::Separator_Line || category == QChar::Separator_Paragraph;
}

// \x00 for a byte's worth, \uFEFF beyond it, \U000E0001 beyond the BMP.
QString escaped(char32_t c)
{
    const int digits = c <= 0xFF ? 2 : c <= 0xFFFF ? 4 : 8;
    const QLatin1StringView prefix(c <= 0xFF ? "\\x" : c <= 0xFFFF ? "\\u" : "\\U");
    return prefix + QString::number(uint(c), 16).toUpper().rightJustified(digits, u'0');
}

} // namespace

QString cut(QStringView text, qsizetype max)
{
    QString out;
    qsizetype characters = 0;
    qsizetype i = 0;
    while (i < text.size() && characters < max) {
        const qsizetype width
            = text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate() ? 2
                                                                                               : 1;
        const QChar c = text[i];
        const char32_t code = width == 2 ? QChar::surrogateToUcs4(c, text[i + 1]) : c.unicode();
        if (width == 1 && (c == u'\n' || c == u'\r' || c == u'\t'))
            out += u' ';
        else if (hidden(code))
            out += escaped(code);
        else
            out += text.sliced(i, width);
        i += width;
        ++characters;
    }
    if (i < text.size())
        out += u'…';
    return out;
}

QString cut(QByteArrayView utf8, qsizetype max)
{
    // A character takes at most four bytes, so these bytes hold more than
    // max characters whenever there are more bytes than this; a character
    // cut in two at their end lies beyond the excerpt.
    const qsizetype enough = max * 4 + 1;
    return cut(QStringView(QString::fromUtf8(utf8.first(std::min(utf8.size(), enough)))), max);
}

QString quoted(QStringView text, qsizetype max)
{
    return u'"' + cut(text, max) + u'"';
}

QString quoted(QByteArrayView utf8, qsizetype max)
{
    return u'"' + cut(utf8, max) + u'"';
}

} // namespace TextExcerpt
