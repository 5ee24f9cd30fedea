#include "platform/Cp932.h"

#include <iconv.h>

#include <cerrno>
#include <memory>

namespace {

struct IconvCloser
{
    void operator()(iconv_t cd) const { iconv_close(cd); }
};
using IconvHandle = std::unique_ptr<std::remove_pointer_t<iconv_t>, IconvCloser>;

IconvHandle openConverter(const char *to, const char *from)
{
    iconv_t cd = iconv_open(to, from);
    if (cd
        == reinterpret_cast<iconv_t>(-1)) // NOLINT(performance-no-int-to-ptr): iconv's error value
        return nullptr;
    return IconvHandle(cd);
}

// Opening a converter costs far more than a short name's conversion, so
// each thread keeps one per direction, reset to its initial state per use.
iconv_t encoder()
{
    thread_local const IconvHandle cd = openConverter("CP932", "UTF-8");
    if (cd)
        iconv(cd.get(), nullptr, nullptr, nullptr, nullptr);
    return cd.get();
}

iconv_t decoder()
{
    thread_local const IconvHandle cd = openConverter("UTF-8", "CP932");
    if (cd)
        iconv(cd.get(), nullptr, nullptr, nullptr, nullptr);
    return cd.get();
}

} // namespace

namespace Cp932 {

QByteArray encode(QStringView text, bool *ok)
{
    if (ok)
        *ok = true;
    if (text.isEmpty())
        return {};

    const QByteArray utf8 = text.toUtf8();
    iconv_t cd = encoder();
    if (!cd) {
        if (ok)
            *ok = false;
        return {};
    }

    // A CP932 character never takes more bytes than its UTF-8 form.
    QByteArray out(utf8.size(), Qt::Uninitialized);
    char *in = const_cast<char *>(utf8.constData());
    size_t inLeft = static_cast<size_t>(utf8.size());
    char *dst = out.data();
    size_t outLeft = static_cast<size_t>(out.size());
    const size_t rc = iconv(cd, &in, &inLeft, &dst, &outLeft);
    if (rc == static_cast<size_t>(-1) && ok)
        *ok = false;
    out.truncate(out.size() - static_cast<qsizetype>(outLeft));
    return out;
}

QString decode(QByteArrayView bytes)
{
    if (bytes.isEmpty())
        return {};

    iconv_t cd = decoder();
    if (!cd)
        return QString::fromLatin1(bytes);

    // Each CP932 byte becomes at most three UTF-8 bytes (U+FFFD included).
    QByteArray out(bytes.size() * 3 + 4, Qt::Uninitialized);
    char *in = const_cast<char *>(bytes.data());
    size_t inLeft = static_cast<size_t>(bytes.size());
    char *dst = out.data();
    size_t outLeft = static_cast<size_t>(out.size());
    while (inLeft > 0) {
        if (iconv(cd, &in, &inLeft, &dst, &outLeft) != static_cast<size_t>(-1))
            break;
        if (errno == E2BIG)
            break; // cannot happen with the bound above; stop rather than loop
        // Invalid or truncated sequence: emit a replacement and skip one byte.
        if (outLeft < 3)
            break;
        static const char replacement[] = "\xEF\xBF\xBD";
        std::copy(replacement, replacement + 3, dst);
        dst += 3;
        outLeft -= 3;
        ++in;
        --inLeft;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
    out.truncate(out.size() - static_cast<qsizetype>(outLeft));
    return QString::fromUtf8(out);
}

QString lostCharacters(QStringView text)
{
    bool ok = true;
    const QByteArray whole = encode(text, &ok);
    if (ok && decode(whole) == text)
        return {};

    // Character by character, a pair of surrogates being one character.
    QString lost;
    for (qsizetype i = 0; i < text.size();) {
        const qsizetype n
            = text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()
            ? 2
            : 1;
        const QStringView one = text.sliced(i, n);
        i += n;
        if (lost.contains(one))
            continue;
        bool oneOk = true;
        const QByteArray bytes = encode(one, &oneOk);
        if (!oneOk || decode(bytes) != one)
            lost += one;
    }
    return lost;
}

} // namespace Cp932
