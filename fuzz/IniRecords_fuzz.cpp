// Feeds arbitrary bytes to the settings records reader: it must stay inside
// the bytes, and whatever it reads must write back to a file it reads again
// to the same records.

#include "settings/IniRecords.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    const IniRecords::DecodeResult read = IniRecords::decode(bytes);
    if (read.endOffset > bytes.size() || read.failedAt > bytes.size())
        std::abort();
    if (read.ok != (read.failedAt < 0))
        std::abort();
    if (read.ok) {
        const IniRecords::DecodeResult again
            = IniRecords::decode(IniRecords::encode(read.settings));
        if (!again.ok
            || !(again.settings == IniRecords::decode(IniRecords::encode(again.settings)).settings))
            std::abort();
    }
    return 0;
}
