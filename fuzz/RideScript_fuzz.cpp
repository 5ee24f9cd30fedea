// Feeds arbitrary bytes to the recorder's script reader. A script read
// whole gives actions in line order whose waits stay inside the ride's
// limit; a faulty one gives no action and a message that stays one
// printable line, whatever bytes the script quoted.

#include "ride/RideScript.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    const RideScript::Result r = RideScript::parse(bytes);
    const qsizetype lines = bytes.count('\n') + 1;
    if (r.ok()) {
        int previous = 0;
        for (const RideScript::Action &a : r.actions) {
            if (a.line <= previous || a.line > lines)
                std::abort();
            previous = a.line;
            if (a.ms < 0 || a.ms > RideScript::MaxWaitMs)
                std::abort();
        }
        if (RideScript::plannedMs(r.actions) > RideScript::MaxWaitMs)
            std::abort();
        return 0;
    }
    if (!r.actions.isEmpty() || r.error.isEmpty() || r.errorLine < 0 || r.errorLine > lines)
        std::abort();
    // A message is one line of visible text: no control character and no
    // invisible mark from the script reaches it as it is.
    if (r.error.size() > 400)
        std::abort();
    for (const QChar c : r.error) {
        if (c.category() == QChar::Other_Control || c.category() == QChar::Other_Format)
            std::abort();
    }
    return 0;
}
