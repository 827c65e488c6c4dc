// The synthesizer library is loaded when the first synthesizer is made.
#if __has_include(<fluidsynth.h>)
#include "app/playback/fluid_library.h"

#include <gtest/gtest.h>

namespace {

using playback::FluidLibrary;

TEST(FluidLibrary, FindsEveryFunctionInTheLibraryOfTheBuild) {
    std::string error;
    // A null result comes with its reason in error, so the pointer is asserted before it is used.
    const FluidLibrary* library = playback::fluidLibrary(error);
    ASSERT_NE(library, nullptr) << error;
    EXPECT_NE(library->new_fluid_synth, nullptr);
    EXPECT_NE(library->delete_fluid_audio_driver, nullptr);
    EXPECT_NE(library->fluid_synth_write_float, nullptr);
}

TEST(FluidLibrary, SaysWhatIsMissing) {
    struct Case {
        const char* file;
        std::string error;
    };
    // The first file cannot be loaded at all. The second loads, being the C maths library, but has
    // no synthesizer functions, so the lookup fails instead.
    const Case cases[] = {
        {"libvelutto-no-such-synthesizer.so.0",
         "Synthesizer: cannot load libvelutto-no-such-synthesizer.so.0: "},
        {"libm.so.6", "Synthesizer: libm.so.6 has no fluid_set_log_function"},
    };
    for (const Case& c : cases) {
        FluidLibrary library;
        std::string error;
        EXPECT_FALSE(playback::loadFluidLibrary(c.file, library, error)) << c.file;
        // Compares the beginning alone, since the loading error goes on with a reason after the
        // colon.
        EXPECT_EQ(error.substr(0, c.error.size()), c.error) << c.file;
    }
}

}  // namespace
#endif
