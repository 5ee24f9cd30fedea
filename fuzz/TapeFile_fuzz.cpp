// Feeds arbitrary bytes to the announcement file reader; every line must
// be counted once, and a file read whole has one entry for each line.

#include "speech/TapeFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    const TapeFile::Result r = TapeFile::read(bytes);
    if (r.entries.size() > r.lineCount)
        std::abort();
    if (r.ok() && r.entries.size() != r.lineCount)
        std::abort();
    if (!r.ok() && r.errorLine != 0 && r.errorLine != r.entries.size() + 1)
        std::abort();
    return 0;
}
