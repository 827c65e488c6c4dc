/*
 * Puts a frame-timed division into words; one in ticks per quarter note would give zero for both
 * numbers.
 */
#include "smf/division.h"

std::string smpteDivisionText(int32_t division) {
    const int rate = smpteFramesPerSecond(division);
    const std::string units = std::to_string(smpteUnitsPerFrame(division)) + " units per frame";
    if (rate == 29) return "29.97 frames per second (drop frame), " + units;
    return std::to_string(rate) + " frames per second, " + units;
}
