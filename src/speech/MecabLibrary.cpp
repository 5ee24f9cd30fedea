/*
 * Loads the analyser's shared library on the first call to get() and binds its functions by name
 * to the members that callers use. The outcome is settled once for the process.
 */
#include "speech/MecabLibrary.h"

#include "platform/RuntimeLibrary.h"

namespace {

// The library's name with the version of its interface the header gives.
constexpr const char *kLibrary = "libmecab.so.2";

} // namespace

const MecabLibrary *MecabLibrary::get()
{
    static MecabLibrary library;
    // Initialised after library and only once, even when threads arrive together, so a failed load
    // is not tried again and get() keeps returning null.
    static const bool ok = library.load();
    return ok ? &library : nullptr;
}

bool MecabLibrary::load()
{
    using RuntimeLibrary::resolve;
    void *handle = RuntimeLibrary::open(kLibrary);
    if (!handle)
        return false;
    // The chain stops at the first name that does not resolve, leaving later pointers null; get()
    // then withholds the whole table.
    return resolve(handle, "mecab_new", create) && resolve(handle, "mecab_destroy", destroy)
        && resolve(handle, "mecab_dictionary_info", dictionaryInfo)
        && resolve(handle, "mecab_parse_lattice", parseLattice)
        && resolve(handle, "mecab_lattice_new", latticeNew)
        && resolve(handle, "mecab_lattice_destroy", latticeDestroy)
        && resolve(handle, "mecab_lattice_set_sentence2", latticeSetSentence)
        && resolve(handle, "mecab_lattice_set_boundary_constraint", latticeSetBoundary)
        && resolve(handle, "mecab_lattice_set_feature_constraint", latticeSetFeature)
        && resolve(handle, "mecab_lattice_get_bos_node", latticeBosNode);
}
