// Feeds arbitrary bytes to the CSV import; whatever it accepts must make a
// fare data file that exports without error.

#include "faredata/FareCsv.h"
#include "faredata/FareFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    const FareCsv::ImportResult imported = FareCsv::importCsv(bytes);
    if (!imported.ok)
        return 0;
    const FareFile::WriteResult written = FareFile::write(imported.records);
    if (!written.ok())
        std::abort();
    const FareCsv::ExportResult exported = FareCsv::exportCsv(written.bytes);
    if (!exported.ok)
        std::abort();
    return 0;
}
