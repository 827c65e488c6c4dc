// Number ranges given as one argument: "first-last" or a single number.
#pragma once

#include <cstdint>
#include <cstdio>

namespace tool {

struct Range {
    uint32_t first = 0;
    uint32_t last = 0;
};

// The numbers of a text in the form "%u-%u" or "%u" (then both ends are the
// one number); pair is false for the single form. False when neither reads.
bool readRangeText(const char* text, Range& range, bool* pair = nullptr);

// A range within lo..hi. On failure one of the three messages goes to the
// message stream and the result is false:
//   "%s: number or range expected (%d-%d)"   neither form read
//   "%s out of range %d-%d"                 first below lo or last above hi
//   "%s: first number of range must be less than second one"
bool parseRangeArgument(const char* text, int lo, int hi, Range& range, FILE* messages = stderr);

}  // namespace tool
