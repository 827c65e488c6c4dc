// velutto-tool polyphony FILE: the most notes sounding at once, and when.
#include <cstdio>

#include "app/core/document_operations.h"
#include "app/core/messages.h"
#include "cli/commands.h"

namespace cli {

int runPolyphony(int argc, char** argv) {
    if (argc != 2 || argv[1][0] == '-') return usageError(argv[0]);
    const app::PolyphonyResult result = app::maximumPolyphony(argv[1]);
    if (!result.ok) {
        std::fprintf(stderr, "%s\n", app::text::kOperationFailed);
        return 1;
    }
    std::printf("%s\n", app::polyphonyReport(result).c_str());
    return 0;
}

}  // namespace cli
