// sqmerge's merge of a song in memory cut by time into slices, which
// threads merge side by side and which are then written in order. Only plain
// tracks go this way: channel messages with 7-bit data, meta events, whole
// system-exclusive messages, an end of track that ends the chunk. For
// anything else it declines, and the merge goes one reader per track, which
// also reports what it finds.
#pragma once

#include <cstdint>
#include <functional>
#include <span>

class MidiWriter;

namespace sqmerge {

// The merge's percentage of the bytes it took from the tracks, due whenever
// they reach the next whole percent.
class PercentageCount {
public:
    PercentageCount(int64_t total, bool counted) : total_(total), dueAt_(counted ? 0 : INT64_MAX) {}
    bool due(int64_t done) const { return done >= dueAt_; }
    // The percentage at done; the next one is due where done reaches it.
    int at(int64_t done) {
        const int percentage = done && total_ ? int(done * 100 / total_) : 0;
        dueAt_ = total_ ? (int64_t(percentage + 1) * total_ + 99) / 100 : INT64_MAX;
        return percentage;
    }

private:
    int64_t total_;
    int64_t dueAt_;
};

// Where a track's events lie in the song: behind its chunk header, up to
// its chunk's end.
struct TrackBytes {
    int32_t begin = 0;
    int32_t end = 0;
};

struct SliceMerge {
    std::span<const uint8_t> song;
    std::span<const TrackBytes> tracks;
    int64_t totalBytes = 0;  // the tracks' chunk lengths, the base of the percentage
    int threads = 1;
    // Called with each percentage the merge of one reader per track would
    // print, in its order; empty for none.
    std::function<void(int)> percentage;
    // Called once the tracks are known to be plain, before anything is
    // written: the writer with its track open, or null where it cannot be
    // had (and has said why).
    std::function<MidiWriter*()> openWriter;
};

enum class SliceMergeEnd {
    Declined,     // nothing done: a track is not plain, or threads or memory could not be had
    NoWriter,     // openWriter gave none
    Merged,       // the events written, the end of track's delta pending
    OutOfMemory,  // what was written stays
};

// Writes the merged events into the writer's open track and leaves the
// delta of its end of track pending, so that endTrack completes the track as
// the merge of one reader per track does, byte for byte.
SliceMergeEnd mergeInSlices(const SliceMerge& merge);

}  // namespace sqmerge
