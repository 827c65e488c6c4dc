#include "text/track_starts.h"

#include <algorithm>

#include "smf/side_by_side.h"
#include "text/text_form.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace textform {

namespace {

constexpr std::string_view kTrackWord = "mtrk";

// A character that would make "mtrk" part of a longer word or note name.
bool continuesWord(char c) {
    return isWordChar(uint8_t(c)) || c == '#' || c == '-';
}

// At a line start whose first character is "m".
bool startsTrack(std::string_view text, size_t at) {
    return text.substr(at, kTrackWord.size()) == kTrackWord &&
           at + kTrackWord.size() < text.size() && !continuesWord(text[at + kTrackWord.size()]);
}

// Starts at from <= at < to, to at most the size of the text.
void findStarts(std::string_view text, size_t from, size_t to, std::vector<size_t>& found) {
    size_t at = std::max<size_t>(from, 1);
    const char* data = text.data();
#if defined(__SSE2__)
    // Sixteen places at a time: a line feed with an "m" behind it.
    const __m128i newline = _mm_set1_epi8('\n');
    const __m128i m = _mm_set1_epi8('m');
    for (; at + 16 <= to; at += 16) {
        const __m128i before = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + at - 1));
        const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + at));
        auto mask = unsigned(_mm_movemask_epi8(
            _mm_and_si128(_mm_cmpeq_epi8(before, newline), _mm_cmpeq_epi8(here, m))));
        for (; mask; mask &= mask - 1) {
            const size_t start = at + size_t(__builtin_ctz(mask));
            if (startsTrack(text, start)) found.push_back(start);
        }
    }
#endif
    for (; at < to; ++at)
        if (data[at - 1] == '\n' && data[at] == 'm' && startsTrack(text, at)) found.push_back(at);
}

}  // namespace

std::vector<size_t> trackStarts(std::string_view text, int pieces) {
    const size_t count = size_t(std::max(pieces, 1));
    std::vector<std::vector<size_t>> found(count);
    runSideBySide(int(count), [&](int piece) {
        const auto index = size_t(piece);
        findStarts(text, text.size() * index / count, text.size() * (index + 1) / count,
                   found[index]);
    });
    std::vector<size_t> starts;
    for (const std::vector<size_t>& part : found)
        starts.insert(starts.end(), part.begin(), part.end());
    return starts;
}

}  // namespace textform
