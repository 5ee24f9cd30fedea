// Feeds arbitrary bytes to the route name file reader: the name it gives
// must be one line of at most 200 characters, trimmed and whole UTF-16,
// and writing that name must read back to the same name.

#include "faredata/RouteName.h"

#include <QList>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    const QString name = RouteName::parse(bytes);
    if (name.isEmpty())
        return 0;
    if (name.toUcs4().size() > RouteName::MaxLength || name != name.trimmed()
        || name.contains(QLatin1Char('\n')) || name.contains(QLatin1Char('\r')))
        std::abort();
    // No half of a surrogate pair is left by the cut.
    for (qsizetype i = 0; i < name.size(); ++i) {
        if (name.at(i).isHighSurrogate()
            && (i + 1 >= name.size() || !name.at(i + 1).isLowSurrogate()))
            std::abort();
        if (name.at(i).isLowSurrogate() && (i == 0 || !name.at(i - 1).isHighSurrogate()))
            std::abort();
    }
    if (RouteName::cleaned(name) != name || RouteName::parse(RouteName::encode(name)) != name)
        std::abort();
    return 0;
}
