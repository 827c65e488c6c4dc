/*
 * Opens the synthesizer library at run time and fills a table with one function pointer for each
 * name in the function list. The table counts as loaded only when every name was found. All
 * callers of fluidLibrary share one table and one load error.
 */
#include "app/playback/fluid_library.h"

#include <dlfcn.h>

#include <mutex>

namespace playback {

bool loadFluidLibrary(const char* fileName, FluidLibrary& library, std::string& error) {
    // Never closed: its threads and callbacks may outlive any one synthesizer.
    void* handle = ::dlopen(fileName, RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* reason = ::dlerror();
        error = std::string("Synthesizer: cannot load ") + fileName + (reason ? ": " : "") +
                (reason ? reason : "");
        return false;
    }
    bool complete = true;
// The name serves as both struct member and symbol string. Lookups go on after a miss, but the
// error keeps the first missing name.
#define VELUTTO_FLUID_FIND(name)                                                     \
    library.name = reinterpret_cast<decltype(library.name)>(::dlsym(handle, #name)); \
    if (!library.name && complete) {                                                 \
        error = std::string("Synthesizer: ") + fileName + " has no " #name;          \
        complete = false;                                                            \
    }
    VELUTTO_FLUID_FUNCTIONS(VELUTTO_FLUID_FIND)
#undef VELUTTO_FLUID_FIND
    return complete;
}

const FluidLibrary* fluidLibrary(std::string& error) {
    static FluidLibrary library;
    static std::string loadError;
    static bool loaded = false;
    static std::once_flag once;
    // Concurrent first callers wait here until the load is done. A failed load also counts as
    // done, so later calls repeat its error without trying again.
    std::call_once(
        once, [] { loaded = loadFluidLibrary(VELUTTO_FLUIDSYNTH_LIBRARY, library, loadError); });
    if (!loaded) error = loadError;
    return loaded ? &library : nullptr;
}

}  // namespace playback
