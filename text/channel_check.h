// Whether a track holds channel events of another channel than its channel
// guess names, as the reader delivers them: the guess looks at one window of
// bytes only. The text writer asks before it prints a track too long to keep
// its text in memory until the track's end.
#pragma once

#include <cstdint>
#include <optional>

#include "smf/midi_reader.h"

class ChannelCheck : public MidiReader {
public:
    explicit ChannelCheck(const char* name);

    struct Verdict {
        int32_t guess;       // the channel guess of the track
        bool otherChannels;  // a channel event of another channel
    };
    // Reads the track whose chunk starts at offset with the tempo in force
    // there, as the writer will; nothing when it cannot be read to its end.
    std::optional<Verdict> check(int32_t track, int32_t offset, uint32_t tempo);

    void header(uint32_t, int32_t, int32_t) override {}
    void trackStart(int32_t track, uint32_t length, int32_t channel) override;
    void rawEvent(int status, uint32_t length, const uint8_t* data) override;
    void error(const char*) override {}
    void warning(const char*) override {}

private:
    bool headerRead_ = false;
    Verdict verdict_{kNoChannel, false};
};
