// A song as the sequencer plays it: every message of every track in song
// order, each at its millisecond time from the song's tempo map.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "app/playback/midi_out.h"

namespace playback {

struct SongEvent {
    uint32_t timeMs = 0;
    uint8_t length = 0;  // bytes of a short message; 0 for system exclusive
    std::array<uint8_t, 3> bytes = {};
    uint32_t sysex = 0;  // index into Song::sysex when length is 0
};

struct Song {
    std::vector<SongEvent> events;
    std::vector<std::vector<uint8_t>> sysex;
    ChannelSet channels = 0;  // every channel a channel message uses
    uint32_t lengthMs = 0;    // time of the last event of any kind

    // The bytes the event sends.
    std::span<const uint8_t> message(const SongEvent& event) const;
};

struct SongLoad {
    Song song;
    int openErrno = 0;  // set when the file cannot be opened
    std::string error;  // empty when the song was read to its end
};

// Reads the file once; a song that fails half-way keeps what lies before.
SongLoad loadSong(const std::string& path);

// The same reading, each event handed over with the bytes it sends instead
// of being kept: the load's song has no events, only its channels and
// length. For the whole of a song that need not be held.
using SongEventSink = std::function<void(const SongEvent& event, std::span<const uint8_t> message)>;
SongLoad streamSong(const std::string& path, const SongEventSink& sink);

}  // namespace playback
