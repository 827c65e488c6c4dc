// A reader that delivers the events of all tracks in song-time order, as a
// sequencer plays them: at each tick track 1 first, then track 2, and so on.
// deltaTime counts song time, and the millisecond clock follows the tempo
// events of all tracks in time order.
#pragma once

#include <cstdint>
#include <cstdio>
#include <span>
#include <vector>

#include "smf/loser_tree.h"
#include "smf/midi_reader.h"

class MidiParallelReader : public MidiReader {
public:
    MidiParallelReader(const char* name, FILE* stream, int mode = kReadWindow);
    explicit MidiParallelReader(std::span<const uint8_t> bytes, int mode = kReadWindow);

    // virtual operations, in their fixed order
    ~MidiParallelReader() override;
    bool open(const char* name, FILE* stream, int mode) override;
    bool readFile() override;

    // song-time reading, driven by readFile or step by step by a derived class
    virtual bool prepare();  // header and track layout; trackStart/trackEnd for every track
    virtual bool step();     // the events of the next tick; false when done or failed
    virtual bool finish();   // progress(100), then endOfFile

protected:
    // Where one track stands while the song is read.
    struct TrackCursor {
        int32_t dataPosition = 0;  // the next event, behind its delta time
        int32_t chunkEnd = 0;      // just behind the track's chunk
        uint32_t nextTime = 0;     // absolute tick of the next event
        bool finished = false;
        int32_t runningStatus = -1;
        int32_t passedTo = 0;  // the memory of the track before it is given back
    };

    // Progress follows the longest track only.
    void reportTrackProgress(const TrackCursor& cursor);

    std::vector<TrackCursor> tracks_;
    // Every track by its key (next time << 32 | index), finished ones by
    // none, so the next tick and its tracks in ascending order come off the top.
    LoserTree due_;
    bool tracksAllocated_ = false;
    int32_t longestTrack_ = 0;    // index into tracks_
    uint32_t longestLength_ = 0;  // its chunk length
    int32_t passStep_ = 0;        // bytes of a track read before their memory is given back

private:
    void allocateTracks();
    bool layOutTrack(int32_t index);
    uint64_t dueKey(int32_t index) const {
        const TrackCursor& cursor = tracks_[size_t(index)];
        return cursor.finished ? LoserTree::kNone
                               : uint64_t(cursor.nextTime) << 32 | uint32_t(index);
    }
    static uint32_t dueTime(uint64_t key) { return uint32_t(key >> 32); }
    bool readTrackEvents(int32_t index, uint32_t time);
    void passOver(TrackCursor& cursor);
    bool readCursorEvent(const TrackCursor& cursor, int32_t& pos, WindowView& view);
    bool readCursorDelta(TrackCursor& cursor, int32_t& pos, WindowView& view);
};
