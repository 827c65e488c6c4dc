// velutto-tool info FILE: the information text a document window shows.
#include <unistd.h>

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

// The readers behind the text print their errors on standard output, which
// here holds the text alone: while the text is made they go to standard error.
class MessagesToStandardError {
public:
    MessagesToStandardError() {
        std::fflush(stdout);
        ::dup2(2, 1);
    }
    ~MessagesToStandardError() {
        std::fflush(stdout);
        if (saved_ >= 0) ::dup2(saved_, 1);
        if (saved_ >= 0) ::close(saved_);
    }
    MessagesToStandardError(const MessagesToStandardError&) = delete;
    MessagesToStandardError& operator=(const MessagesToStandardError&) = delete;

private:
    int saved_ = ::dup(1);
};

std::string songInformation(app::Document& document) {
    MessagesToStandardError messages;
    return app::informationText(document, false, app::writeTrackListing);
}

}  // namespace

int runInfo(int argc, char** argv) {
    if (argc != 2 || argv[1][0] == '-') return usageError(argv[0]);
    app::Document document;
    if (!document.open(argv[1])) {
        tool::printOpenError(argv[1], errno);
        return 1;
    }
    const std::string text = songInformation(document);
    std::fputs(withNewlines(text).c_str(), stdout);
    if (!text.empty() && text.back() != '\n') std::fputc('\n', stdout);
    return document.isText() || document.valid() ? 0 : 1;
}

}  // namespace cli
