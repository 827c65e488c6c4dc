// velutto-tool info FILE: the information text a document window shows.
#include <cerrno>
#include <cstdio>

#include "app/core/document.h"
#include "app/core/info_text.h"
#include "cli/commands.h"
#include "tools/frame/tool_frame.h"

namespace cli {

namespace {

// The text keeps "\r\n" inside the program; a terminal wants "\n".
std::string withNewlines(const std::string& text) {
    std::string result;
    result.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i)
        if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) result += text[i];
    return result;
}

}  // namespace

int runInfo(int argc, char** argv) {
    if (argc != 2 || argv[1][0] == '-') return usageError(argv[0]);
    app::Document document;
    if (!document.open(argv[1])) {
        tool::printOpenError(argv[1], errno);
        return 1;
    }
    const std::string text = app::informationText(document, false, app::writeTrackListing);
    std::fputs(withNewlines(text).c_str(), stdout);
    if (!text.empty() && text.back() != '\n') std::fputc('\n', stdout);
    return document.isText() || document.valid() ? 0 : 1;
}

}  // namespace cli
