/*
 * Keeps one process-wide translator function that the core's English texts pass through before
 * they are returned or formatted.
 */
#include "app/core/text_language.h"

#include <cstdarg>

#include "app/core/format.h"

namespace app {

namespace {
TextLanguage& language() {
    static TextLanguage chosen;
    return chosen;
}
}  // namespace

void setTextLanguage(TextLanguage chosen) {
    language() = std::move(chosen);
}

std::string inUserLanguage(const char* english) {
    return language() ? language()(english) : english;
}

std::string formatInUserLanguage(const char* english, ...) {
    // The pattern may be a translation, so it must take the same arguments in the same order as
    // the English one.
    const std::string pattern = inUserLanguage(english);
    va_list args;
    va_start(args, english);
    std::string text = vformat(pattern.c_str(), args);
    va_end(args);
    return text;
}

}  // namespace app
