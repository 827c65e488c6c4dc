// Guesses where events begin in the middle of a long track, so that the
// track can be read in parts side by side. A guess is only a guess: the
// reading of the part before proves it by arriving at an event the reading
// from the guess also passed, in the same running status; from there on both
// readings read alike.
#pragma once

#include <cstdint>
#include <span>

#include "smf/midi_reader.h"

// A place from `near` to before `before` where a reading of the bytes up to
// `end` finds only plain events for a while: messages whose data bytes are
// data and bodies that fit. Its time is 0; its running status the one those
// events leave. The place `near` with no running status where none is found.
MidiReader::TrackPlace likelyTrackPlace(std::span<const uint8_t> song, int32_t near, int32_t before,
                                        int32_t end);
