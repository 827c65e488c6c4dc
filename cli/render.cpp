// velutto-tool render FILE.mid OUT.wav: the song through the built-in
// synthesizer into a WAV file, as fast as the machine goes.
#include <cstdio>
#include <cstring>

#include "app/playback/song.h"
#include "app/playback/synthesizer.h"
#include "cli/commands.h"
#include "tools/frame/tool_frame.h"

namespace cli {

int runRender(int argc, char** argv) {
    if (argc != 3) return usageError(argv[0]);
    const char* input = argv[1];
    const char* output = argv[2];
    if (tool::sameFile(input, output, stderr, "cannot render into the song itself\n")) return 1;
    // The song is read once to see that it can be, and again as it is rendered.
    const playback::SongLoad load =
        playback::streamSong(input, [](const playback::SongEvent&, std::span<const uint8_t>) {});
    if (load.openErrno) {
        tool::printOpenError(input, load.openErrno);
        return 1;
    }
    if (!load.error.empty()) {
        std::fprintf(stderr, "%s: %s\n", input, load.error.c_str());
        return 1;
    }
    std::string error;
    if (!playback::renderSongToWav(input, {}, output, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    return 0;
}

}  // namespace cli
