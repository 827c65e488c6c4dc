#include "tools/frame/range_argument.h"

#include <cctype>
#include <cstdlib>

namespace tool {

namespace {

// One unsigned number as the C library's %u conversion reads it (blanks and
// a sign allowed, a negative number wraps); false without digits.
bool readUnsigned(const char*& p, uint32_t& value) {
    const char* start = p;
    while (std::isspace(static_cast<unsigned char>(*start))) ++start;
    const char* digits = start + (*start == '+' || *start == '-');
    if (!std::isdigit(static_cast<unsigned char>(*digits))) return false;
    char* end = nullptr;
    const unsigned long long n = std::strtoull(start, &end, 10);
    // Anything beyond 32 bits is as far out of every range as the largest value.
    value = n > UINT32_MAX && *start != '-' ? UINT32_MAX : uint32_t(n);
    p = end;
    return true;
}

}  // namespace

bool readRangeText(const char* text, Range& range, bool* pair) {
    const char* p = text;
    if (!text || !readUnsigned(p, range.first)) return false;
    range.last = range.first;
    bool both = false;
    if (*p == '-') {
        const char* second = p + 1;
        uint32_t last = 0;
        if (readUnsigned(second, last)) {
            range.last = last;
            both = true;
        }
    }
    if (pair) *pair = both;
    return true;
}

bool parseRangeArgument(const char* text, int lo, int hi, Range& range, FILE* messages) {
    if (!readRangeText(text, range)) {
        std::fprintf(messages, "%s: number or range expected (%d-%d)\n", text ? text : "", lo, hi);
        return false;
    }
    if (int64_t(range.first) < lo || int64_t(range.last) > hi) {
        std::fprintf(messages, "%s out of range %d-%d\n", text, lo, hi);
        return false;
    }
    if (range.first > range.last) {
        std::fprintf(messages, "%s: first number of range must be less than second one\n", text);
        return false;
    }
    return true;
}

}  // namespace tool
