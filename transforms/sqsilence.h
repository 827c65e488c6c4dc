// sqsilence: mutes chosen voices (a channel within a track) of a song.
// Called directly with its settings; tool_main is its command-line form.
#pragma once

#include <memory>

#include "smf/midi_filter.h"

namespace sqsilence {

constexpr int kTrackFlags = 256;   // indexed by track number 1..255; 0 is not used
constexpr int kChannelFlags = 16;  // indexed by channel 0..15

enum MuteMethod {
    kDeleteAllEvents = 0,  // program changes, controllers, notes, bends, aftertouch
    kVolumeZero = 1,       // volume 0 at the track start and in every volume controller
    kDeleteNotes = 2,      // notes, bends and aftertouch; programs and controllers stay
    kLowVelocity = 3,      // every note-on with velocity 1
};

// Flags are copied; a null array selects nothing. Status 0 success, 1 failure.
int sqsilence(const char* source, const char* destination, int method, const bool* trackFlags,
              const bool* channelFlags);

// The filter that mutes, on the source; the method is one of MuteMethod.
std::unique_ptr<MidiFilter> mutingFilter(const char* source, int method, const bool* trackFlags,
                                         const bool* channelFlags);

// The same filter for a thread that converts some of the tracks: it learns
// the voices of each track as it comes, not of the whole song at once.
std::unique_ptr<MidiFilter> trackMutingFilter(const char* source, int method,
                                              const bool* trackFlags, const bool* channelFlags);

int tool_main(int argc, char** argv);

}  // namespace sqsilence
