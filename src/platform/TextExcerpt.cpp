#include "platform/TextExcerpt.h"

#include <algorithm>

namespace TextExcerpt {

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
        if (width == 1 && (c == u'\n' || c == u'\r' || c == u'\t'))
            out += u' ';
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
