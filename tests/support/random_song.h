// Well-formed songs of many shapes from a seed, for tests that must hold on
// any song: formats 0 and 1, one to many tracks, running status, system
// exclusive, meta events and every kind of channel message.
#pragma once

#include <cstdint>

#include "tests/support/smf_builder.h"

struct SongShape {
    int format = 1;
    int tracks = 3;  // chunks; format 0 has one
    int eventsPerTrack = 40;
    int division = 480;
    bool runningStatus = false;
    bool sysex = true;
    bool meta = true;
};

// The same seed gives the same song on every run and every machine.
Bytes randomSong(uint32_t seed, const SongShape& shape);
// A shape of its own for each seed.
SongShape randomShape(uint32_t seed);
