#pragma once

#include <mecab.h>

// The morphological analyser's library, loaded when the analyser is first
// opened rather than at exec, so that starting the program does not load it.
class MecabLibrary
{
public:
    // Null when the library or one of the functions the analyser uses is
    // missing. The library stays loaded for the life of the process.
    static const MecabLibrary *get();

    decltype(&mecab_new) create = nullptr;
    decltype(&mecab_destroy) destroy = nullptr;
    decltype(&mecab_dictionary_info) dictionaryInfo = nullptr;
    decltype(&mecab_parse_lattice) parseLattice = nullptr;
    decltype(&mecab_lattice_new) latticeNew = nullptr;
    decltype(&mecab_lattice_destroy) latticeDestroy = nullptr;
    decltype(&mecab_lattice_set_sentence2) latticeSetSentence = nullptr;
    decltype(&mecab_lattice_set_boundary_constraint) latticeSetBoundary = nullptr;
    decltype(&mecab_lattice_set_feature_constraint) latticeSetFeature = nullptr;
    decltype(&mecab_lattice_get_bos_node) latticeBosNode = nullptr;

private:
    MecabLibrary() = default;
    bool load();
};
