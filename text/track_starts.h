// Where the tracks of a text as the text writer prints it begin: "mtrk" at
// the start of a line, a word of its own. A guess, which only a compile of
// each piece can confirm: a comment may hold such a line as well.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace textform {

// The offsets in text order, the text searched in `pieces` parts side by side.
std::vector<size_t> trackStarts(std::string_view text, int pieces);

}  // namespace textform
