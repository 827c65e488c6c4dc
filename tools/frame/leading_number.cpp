/*
 * Reads leading digits up to the first other character, keeping the value too small to overflow.
 */
#include "tools/frame/leading_number.h"

#include <cctype>

const char* readLeadingNumber(const char* text, uint32_t& value) {
    if (!std::isdigit(static_cast<unsigned char>(*text))) return nullptr;
    value = 0;
    // 1234567 gives 123456; no text gives more than 1000009.
    for (; std::isdigit(static_cast<unsigned char>(*text)); ++text)
        if (value <= 100000) value = value * 10 + uint32_t(*text - '0');
    return text;
}
