#include "platform/ByteString.h"

#include "platform/Cp932.h"

#include <algorithm>

namespace ByteString {

QByteArray toAnsi(QStringView text)
{
    bool ok = false;
    QByteArray bytes = Cp932::encode(text, &ok);
    if (ok)
        return bytes;

    // Rare path: encode character by character so that only the characters
    // CP932 lacks are replaced, and the rest keep their bytes.
    bytes.clear();
    for (qsizetype start = 0; start < text.size();) {
        const bool pair = start + 1 < text.size() && text[start].isHighSurrogate()
            && text[start + 1].isLowSurrogate();
        const QStringView one = text.sliced(start, pair ? 2 : 1);
        start += one.size();
        bool oneOk = false;
        const QByteArray part = Cp932::encode(one, &oneOk);
        if (oneOk && !part.isEmpty())
            bytes += part;
        else
            bytes += '?';
    }
    return bytes;
}

qint32 LenB_ASCII(QStringView text)
{
    const qsizetype size = toAnsi(text).size();
    return static_cast<qint32>(std::min<qsizetype>(size, INT32_MAX));
}

QByteArray MidB_ASCII(QByteArrayView bytes, qint32 first, qint32 count)
{
    if (count < 1)
        return {};
    // 64-bit so that first + count cannot overflow.
    const qint64 begin = std::max<qint64>(first, 1) - 1;
    const qint64 end = std::min<qint64>(qint64(first) - 1 + count, bytes.size());
    if (begin >= end)
        return {};
    return bytes.sliced(begin, end - begin).toByteArray();
}

QByteArray MidB_ASCII(QStringView text, qint32 first, qint32 count)
{
    const QByteArray bytes = toAnsi(text);
    return MidB_ASCII(QByteArrayView(bytes), first, count);
}

} // namespace ByteString
