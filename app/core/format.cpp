/*
 * Formats in two passes: the first only measures the text, the second writes it into a string of
 * that size.
 */
#include "app/core/format.h"

#include <cstdio>

namespace app {

std::string vformat(const char* pattern, va_list args) {
    va_list copy;
    // The measuring pass uses up its argument list, so it gets a copy and args stays fresh for the
    // writing.
    va_copy(copy, args);
    const int length = std::vsnprintf(nullptr, 0, pattern, copy);
    va_end(copy);
    std::string text(length > 0 ? size_t(length) : 0, '\0');
    // The extra 1 is for the closing null, which lands on the string's own.
    if (length > 0) std::vsnprintf(text.data(), text.size() + 1, pattern, args);
    return text;
}

std::string format(const char* pattern, ...) {
    va_list args;
    va_start(args, pattern);
    std::string text = vformat(pattern, args);
    va_end(args);
    return text;
}

}  // namespace app
