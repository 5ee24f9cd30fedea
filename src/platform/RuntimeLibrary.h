#pragma once

#include <dlfcn.h>

// Libraries opened when first needed rather than at exec. Each stays loaded
// for the life of the process, so no handle is ever closed.
namespace RuntimeLibrary {

// Null when the library cannot be loaded.
inline void *open(const char *path)
{
    return dlopen(path, RTLD_NOW | RTLD_LOCAL);
}

// Looks a function up by name; false when the library lacks it.
template <typename Function> bool resolve(void *library, const char *name, Function &function)
{
    function = reinterpret_cast<Function>(dlsym(library, name));
    return function != nullptr;
}

} // namespace RuntimeLibrary
