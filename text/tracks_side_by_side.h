// sqbuild on every core: the text cut where its tracks begin, the head
// (filters and header) and the first track compiled first, for what the
// later tracks inherit, then each later track, or each part of a long one,
// on a thread into memory, and the output put together in track order with
// the percentages one compile prints. Only where every piece compiles
// whole, alone and without a word to tell: a message, an include line, mute
// or solo, a copied part or loop, a piece that does not end where the next
// begins, or a setting a later track inherits from a track between leaves
// the text to the one compile, which tells it in its place. Parts that
// cannot be joined (see track_parts.h) make their track compile whole.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>

namespace textform {

struct TracksSideBySide {
    // Below this the threads cost more than they save.
    static inline size_t worthBytes = size_t(1) << 20;
    // The least part of a track compiled on a thread of its own.
    static inline size_t leastPartBytes = size_t(256) << 10;
};

// Compiles the text named name into the output, open for "w+b" and left
// open; prints what one compile prints. False when the text is left to one
// compile: nothing has been printed or written then.
bool compileTracksSideBySide(const std::string& name, std::string_view text, FILE* output);

}  // namespace textform
