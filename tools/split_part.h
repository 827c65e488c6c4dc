// One part of the one track of a format 0 song, read on a thread as the
// one reading reads it: its events by channel, the places it passed first,
// for the reading of the part before to join it at.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "smf/midi_reader.h"
#include "tools/split_events.h"

namespace sqsplit {

inline constexpr int kSplitOptions = OPT_GENERIC_CONTROLS | OPT_GENERIC_META | OPT_PLAIN_SYSEX;

// A place a part's reading passed, and what it had found and told by then.
struct JoinPlace {
    MidiReader::TrackPlace place;
    std::array<uint32_t, 16> channelEvents;
    uint32_t systemEvents;
    int messages;
};

// One part of the track and the events a thread found in it. Its ticks count
// from its start; shift makes them the song's.
struct SplitPart {
    MidiReader::TrackPlace from;
    int32_t stop = 0;
    MidiReader::TrackPlace reached;
    bool read = false;  // to the stop, without failing
    int messages = 0;   // held
    std::unique_ptr<BlockMemory> memory;
    std::array<EventBlocks, 16> channels;
    std::vector<SystemEvent> system;
    std::vector<JoinPlace> joinPlaces;  // the first ones, in order
    // Once joined to the part before: the events before these are its.
    std::array<size_t, 16> firstEvents{};
    size_t firstSystemEvent = 0;
    uint32_t shift = 0;

    size_t eventsOf(int channel) const {
        return channels[size_t(channel)].size() - firstEvents[size_t(channel)];
    }
    // Joined to nothing: the part before read its bytes itself.
    void drop() {
        for (size_t channel = 0; channel < 16; ++channel)
            firstEvents[channel] = channels[channel].size();
        firstSystemEvent = system.size();
    }
};

// Reads the part from its place to its stop, noting the first places it
// passes where notePlaces; nothing is told.
void readPart(std::span<const uint8_t> song, SplitPart& part, int32_t end, bool notePlaces);
// Reads the part on from where it stands to the first event at or behind
// stop; false, and the part not read, where it fails or has anything to tell.
bool readPartOn(std::span<const uint8_t> song, SplitPart& part, int32_t stop, int32_t end);

}  // namespace sqsplit
