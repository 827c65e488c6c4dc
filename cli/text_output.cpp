/*
 * Reads the options that decide how song texts are printed, and prints them. takeTextOption
 * handles one option per call and moves next past it, so a caller loops over its arguments.
 * printText then looks only at raw: a chosen encoding must already have been applied, as the text
 * is taken to be UTF-8.
 */
#include "cli/text_output.h"

#include <langinfo.h>

#include <clocale>
#include <cstdio>
#include <cstring>

namespace cli {

namespace {

void printKnownEncodings(const char* command) {
    std::fprintf(stderr, "%s: the encodings are", command);
    for (const app::TextEncoding& encoding : app::textEncodings())
        std::fprintf(stderr, " %s", encoding.name);
    std::fputc('\n', stderr);
}

// Converts with the user's character type in force, as the terminal shows
// it, and leaves the process's locale as it was.
std::string inUsersCharset(const std::string& utf8) {
    const char* current = std::setlocale(LC_CTYPE, nullptr);
    // Copied because the next setlocale call may overwrite the string.
    const std::string previous = current ? current : "C";
    std::setlocale(LC_CTYPE, "");
    const char* charset = nl_langinfo(CODESET);
    // Converted before the locale is put back, since that call may invalidate charset.
    const std::string converted =
        std::strcmp(charset, "UTF-8") == 0 ? utf8 : app::convertToCharset(utf8, charset);
    std::setlocale(LC_CTYPE, previous.c_str());
    return converted;
}

}  // namespace

OptionTaken takeTextOption(int argc, char** argv, int& next, TextOutput& output) {
    const char* option = argv[next];
    if (std::strcmp(option, "-raw") == 0) {
        output.raw = true;
        ++next;
        return OptionTaken::Yes;
    }
    // next stays where it is, so the caller can try the option itself.
    if (std::strcmp(option, "-encoding") != 0) return OptionTaken::No;
    if (next + 1 >= argc) {
        std::fprintf(stderr, "%s: -encoding needs the name of an encoding\n", argv[0]);
        printKnownEncodings(argv[0]);
        return OptionTaken::Refused;
    }
    output.encoding = app::findTextEncoding(argv[next + 1]);
    if (!output.encoding) {
        std::fprintf(stderr, "%s: unknown encoding %s\n", argv[0], argv[next + 1]);
        printKnownEncodings(argv[0]);
        return OptionTaken::Refused;
    }
    next += 2;
    return OptionTaken::Yes;
}

void printText(const std::string& text, const TextOutput& output) {
    const std::string shown = output.raw ? text : inUsersCharset(text);
    // Written by length, so zero bytes in raw text get through.
    std::fwrite(shown.data(), 1, shown.size(), stdout);
}

}  // namespace cli
