// The pattern search of the repair's input. Every repair looks for another
// header through the whole file, twice (two names of it), so the search
// runs at the speed of memory: blocks of bytes are compared with the
// pattern's first and last byte at once, and only where both agree are the
// bytes between compared.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace mend {

// The offset of the pattern's first occurrence in the bytes; -1 for none.
long findPattern(std::span<const uint8_t> bytes, std::string_view pattern);

}  // namespace mend
