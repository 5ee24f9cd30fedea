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
    decltype(&mecab_sparse_tonode2) sparseToNode = nullptr;

private:
    MecabLibrary() = default;
    bool load();
};
