// sqsplit on every core: the one track of a format 0 song is cut into parts
// that threads read side by side, each noting the events of its part by
// channel; then a thread for each channel writes the channel's track, and
// the tempo track is written from the parts in their order. Only where every
// part reads as the one reading would and has nothing to tell; otherwise
// the tool reads the song itself.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "smf/midi_reader.h"
#include "smf/midi_writer.h"
#include "smf/track_buffer.h"
#include "tools/split_part.h"

namespace sqsplit {

class SplitPieces {
public:
    SplitPieces();
    ~SplitPieces();
    SplitPieces(const SplitPieces&) = delete;
    SplitPieces& operator=(const SplitPieces&) = delete;

    // Reads the song and makes its channel tracks; false where the tool
    // must read it itself. Tells nothing.
    bool read(const char* source, int32_t largestSource);
    // The tempo track's events and its end, into the writer, whose track
    // is started.
    void writeTempoEvents(MidiWriter& writer) const;
    // The chunk of a channel's track; empty for a channel not used.
    std::span<const uint8_t> channelTrack(int channel) const;

private:
    bool readParts(int32_t start, int32_t end);
    bool joinParts(int32_t end);
    bool joinPart(SplitPart& part, SplitPart& next, int32_t end);
    bool writeChannelTracks();
    void writeChannelTrack(int channel);

    std::unique_ptr<MidiReader> song_;  // holds the song's bytes
    std::span<const uint8_t> bytes_;
    std::vector<std::unique_ptr<SplitPart>> parts_;
    std::array<std::unique_ptr<TrackBuffer>, 16> channelTracks_;
    uint32_t endTime_ = 0;  // the track's ticks at its end
};

}  // namespace sqsplit
