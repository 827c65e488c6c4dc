// Reads a run of a song's tracks in song-time order, as the reader of all
// tracks delivers their events, for a thread that takes its share of a song.
// The millisecond clock follows the share's tempo events only: times are
// told in ticks, and the song's clock is replayed afterwards (SongClock).
#pragma once

#include <cstdint>
#include <vector>

#include "listing/side_by_side.h"
#include "smf/midi_parallel_reader.h"

namespace app {

class TrackRangeReader : public MidiParallelReader {
public:
    using MidiParallelReader::MidiParallelReader;

    // The chunk lengths of the tracks, once prepared.
    std::vector<int64_t> trackLengths() const;
    // Reads the share's tracks after prepare. False when anything stopped
    // the reading early: an error, or a pause the share's clock stopped at.
    bool readShare(TrackShare share);
    // The longest time between two ticks of the share that have events, or
    // before its first: the song has no longer one.
    uint32_t longestGap() const { return longestGap_; }

    void deltaTime(uint32_t ticks) override;

private:
    void keepOnly(TrackShare share);
    void giveBackOthers(TrackShare share);

    uint32_t longestGap_ = 0;
};

}  // namespace app
