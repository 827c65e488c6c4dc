// Random events for songs large enough that the tools take their threads:
// every kind a plain track holds, from a seeded generator.
#pragma once

#include <random>

#include "tests/support/smf_builder.h"

// Notes and silent note-offs of both kinds, controllers, programs, pressures,
// bends, texts (some with lengths of two bytes), tempos and system-exclusive
// messages; one event in three at the tick of the one before.
void addRandomEvents(SmfBuilder& song, std::mt19937& random, int events);
