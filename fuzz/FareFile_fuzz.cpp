// Feeds arbitrary bytes to the fare data file reader and to the export
// that refuses damaged files; both must stay inside the bytes.

#include "faredata/FareCsv.h"
#include "faredata/FareFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    const FareFile::ReadResult read = FareFile::read(bytes);
    if (read.endOffset > bytes.size()
        || (read.count >= 0 && read.records.size() > size_t(read.count)))
        std::abort();
    const FareCsv::ExportResult exported = FareCsv::exportCsv(bytes);
    if (exported.ok && read.truncated)
        std::abort();
    return 0;
}
