// velutto-tool info [-encoding NAME] [-raw] FILE: the information text a
// document window shows, its song texts in the terminal's encoding.
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "app/core/document.h"
#include "app/core/info_text.h"
#include "cli/commands.h"
#include "cli/text_output.h"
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
    TextOutput output;
    int next = 1;
    while (next < argc && argv[next][0] == '-') {
        const OptionTaken taken = takeTextOption(argc, argv, next, output);
        if (taken == OptionTaken::Refused) return 2;
        if (taken == OptionTaken::No) return usageError(argv[0]);
    }
    if (argc - next != 1) return usageError(argv[0]);
    const char* file = argv[next];
    app::Document document;
    document.chooseTextEncoding(output.shown());
    if (!document.open(file)) {
        tool::printOpenError(file, errno);
        return 1;
    }
    std::string text = songInformation(document);
    if (!text.empty() && text.back() != '\n') text += '\n';
    printText(withNewlines(text), output);
    return document.isText() || document.valid() ? 0 : 1;
}

}  // namespace cli
