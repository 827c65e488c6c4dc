// velutto-tool compress IN OUT: the compact copy of a song, kept only when
// it is smaller, as the window program does.
#include <cstdio>

#include "app/core/document.h"
#include "app/core/document_operations.h"
#include "app/core/messages.h"
#include "cli/commands.h"
#include "tools/frame/tool_frame.h"

namespace cli {

// Writes the compact copy first and then judges it by size, so the output exists for a while even
// when it is not kept. Both outcomes of the comparison return 0.
int runCompress(int argc, char** argv) {
    if (argc != 3 || argv[1][0] == '-') return usageError(argv[0]);
    const char* input = argv[1];
    const char* output = argv[2];
    // Must come before the compression: with one file as both input and output, the remove below
    // could delete the song.
    if (tool::sameFile(input, output)) return 1;
    switch (app::compressFile(input, output)) {
        case app::CompressStatus::CannotOpen:
        case app::CompressStatus::CannotCreate:
            std::fprintf(stderr, "%s\n", app::text::kOperationFailed);
            return 1;
        case app::CompressStatus::ReadFailed:
            std::fprintf(stderr, "%s\n", app::text::kMidiFormatErrors);
            return 1;
        case app::CompressStatus::Done:
            break;
    }
    const long original = app::fileSizeOf(input);
    const long compressed = app::fileSizeOf(output);
    // Equal size is no gain: 1000 bytes to 999 keeps the copy, 1000 to 1000 removes it.
    if (compressed > 0 && compressed < original) {
        std::printf("%s\n", app::compressionReport(original, compressed).c_str());
        return 0;
    }
    std::remove(output);
    std::printf("%s\n", app::text::kCompressionNotNecessary);
    return 0;
}

}  // namespace cli
