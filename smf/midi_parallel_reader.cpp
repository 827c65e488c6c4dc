#include "smf/midi_parallel_reader.h"

#include <algorithm>
#include <new>

#include "smf/channel_messages.h"

namespace {

constexpr uint32_t kLargePause = 1u << 24;
// A mapped file's memory is given back behind each track in steps, so that
// all tracks together hold about this much of it, but no step is smaller
// than the last number.
constexpr int32_t kHeldOfAllTracks = 16 << 20;
constexpr int32_t kSmallestPassStep = 64 << 10;

// Every step may read from another track, so a window over one part of the
// file would be reloaded at almost every event: the whole file is read at
// once unless the caller asked for something else. Without the memory for it
// the buffer falls back to the window.
int readingMode(int mode) {
    return mode == MidiFileBuffer::kReadWindow ? MidiFileBuffer::kReadWhole : mode;
}

int32_t offsetBehind(int32_t start, int64_t length) {
    const int64_t end = int64_t(start) + length;
    return end > INT32_MAX ? INT32_MAX : int32_t(end);
}

}  // namespace

MidiParallelReader::MidiParallelReader(const char* name, FILE* stream, int mode)
    : MidiReader(name, stream, readingMode(mode)) {
    allocateTracks();
}

MidiParallelReader::MidiParallelReader(std::span<const uint8_t> bytes, int mode)
    : MidiReader(bytes, readingMode(mode)) {
    allocateTracks();
}

MidiParallelReader::~MidiParallelReader() = default;

bool MidiParallelReader::open(const char* name, FILE* stream, int mode) {
    const bool opened = MidiReader::open(name, stream, readingMode(mode));
    allocateTracks();
    return opened;
}

// The header is only looked at here, without callbacks or messages: prepare
// reads it again and reports what is wrong with it.
void MidiParallelReader::allocateTracks() {
    tracks_.clear();
    due_.reset(0);
    tracksAllocated_ = false;
    longestTrack_ = 0;
    longestLength_ = 0;
    if (!stream_) return;
    const uint8_t* header = findHeader() ? window(position_, 14) : nullptr;
    position_ = 0;
    if (!header) return;
    format_ = uint32_t(header[8]) << 8 | header[9];
    numTracks_ = header[10] << 8 | header[11];
    setDivision(header[12] << 8 | header[13]);
    try {
        tracks_.resize(size_t(numTracks_));
        due_.reset(size_t(numTracks_));
        tracksAllocated_ = true;
    } catch (const std::bad_alloc&) {
        std::vector<TrackCursor>().swap(tracks_);
        due_.reset(0);
        numTracks_ = 0;
    }
}

bool MidiParallelReader::readFile() {
    if (!prepare()) return false;
    while (!stopTrack_ && !abort_ && step()) {
    }
    if (abort_) return false;
    return finish();
}

bool MidiParallelReader::prepare() {
    if (!stream_) return false;
    stopTrack_ = false;
    position_ = eventStart_ = 0;
    if (!readHeader()) return false;
    if (!tracksAllocated_ || tracks_.size() != size_t(numTracks_)) return false;
    longestTrack_ = 0;
    longestLength_ = 0;
    const int32_t savedOptions = options_;
    options_ = OPT_SKIP_EVENTS;
    bool laidOut = true;
    for (int32_t index = 0; laidOut && index < numTracks_; ++index) laidOut = layOutTrack(index);
    options_ = savedOptions;
    if (!laidOut) return false;
    due_.reset(size_t(numTracks_));
    for (int32_t index = 0; index < numTracks_; ++index) due_.set(size_t(index), dueKey(index));
    due_.build();
    passStep_ = std::max(kSmallestPassStep, kHeldOfAllTracks / std::max(numTracks_, 1));
    lastProgress_ = 0;
    resetTrackClock();
    return true;
}

// Reads the chunk head of one track (trackStart, trackEnd) and the delta
// time of its first event.
bool MidiParallelReader::layOutTrack(int32_t index) {
    TrackCursor& cursor = tracks_[size_t(index)];
    cursor = TrackCursor();
    cursor.dataPosition = offsetBehind(position_, 8);
    cursor.passedTo = cursor.dataPosition;
    currentTrack_ = index + 1;
    if (!readTrack(index + 1)) return false;
    cursor.chunkEnd = offsetBehind(cursor.dataPosition, chunkLength_);
    if (chunkLength_ > longestLength_) {
        longestTrack_ = index;
        longestLength_ = chunkLength_;
    }
    if (chunkLength_ == 0) {
        cursor.finished = true;
        return true;
    }
    const int32_t chunkEnd = position_;
    position_ = cursor.dataPosition;
    const uint32_t delta = readVarLen();
    if (abort_) return false;
    if (delta >= kLargePause) {
        // Like the plain reader: what lies behind such a pause is not played.
        largePause(delta);
        cursor.finished = true;
    } else {
        cursor.nextTime = delta;
        cursor.dataPosition = position_;
    }
    position_ = chunkEnd;
    return true;
}

// Delivers the events of one track that lie at the given tick. The position
// stays in a register from event to event; whatever moved the reader, a
// callback or the general path, is taken up again from its fields.
__attribute__((always_inline)) inline bool MidiParallelReader::readTrackEvents(int32_t index,
                                                                               uint32_t time) {
    TrackCursor& cursor = tracks_[size_t(index)];
    int32_t pos = cursor.dataPosition;
    WindowView view = windowView();
    while (!cursor.finished && cursor.nextTime == time) {
        if (index == longestTrack_) reportTrackProgress(cursor);
        currentTrack_ = index + 1;
        runningStatus_ = cursor.runningStatus;
        position_ = pos;
        trackTime_ = time;
        if (!readCursorEvent(cursor, pos, view)) return false;
        if (stopTrack_ || pos >= cursor.chunkEnd) {
            cursor.finished = true;
            break;
        }
        cursor.runningStatus = runningStatus_;
        if (!readCursorDelta(cursor, pos, view)) return false;
    }
    if (cursor.dataPosition - cursor.passedTo >= passStep_) passOver(cursor);
    return true;
}

void MidiParallelReader::passOver(TrackCursor& cursor) {
    passedOver(cursor.passedTo, cursor.dataPosition);
    cursor.passedTo = cursor.dataPosition;
}

// The event at pos: channel messages in the window here, the rest by the
// general path.
__attribute__((always_inline)) inline bool MidiParallelReader::readCursorEvent(
    const TrackCursor& cursor, int32_t& pos, WindowView& view) {
    const bool here = view.holds(pos, 3) && readShortEvent(pos, view);
    if (!here && readEvent(cursor.chunkEnd) <= 0) {
        abort_ = true;
        return false;
    }
    if (!here || movedFrom(pos, view)) {
        pos = position_;
        view = windowView();
    }
    return true;
}

// The delta time in front of the track's next event; false when the
// reading must stop.
__attribute__((always_inline)) inline bool MidiParallelReader::readCursorDelta(TrackCursor& cursor,
                                                                               int32_t& pos,
                                                                               WindowView& view) {
    uint32_t delta = 0;
    if (view.holds(pos, 1) && *view.at(pos) < 0x80) {
        delta = *view.at(pos);
        position_ = ++pos;
        lengthByteCount_ = 1;
    } else {
        delta = readVarLen();
        if (abort_) return false;
        pos = position_;
        view = windowView();
    }
    if (delta >= kLargePause || uint64_t(cursor.nextTime) + delta > UINT32_MAX) {
        largePause(delta);
        cursor.finished = true;
    } else {
        cursor.nextTime += delta;
        cursor.dataPosition = pos;
    }
    return !abort_;
}

bool MidiParallelReader::step() {
    // As in the plain reader, skipping events leaves only the track structure.
    if (due_.top() == LoserTree::kNone || (options_ & OPT_SKIP_EVENTS)) return false;
    const uint32_t time = dueTime(due_.top());
    const uint32_t delta = time - trackTime_;
    deltaTime(delta);
    passTicks(delta);
    // The tracks of this tick come off the top in ascending order; a track
    // read here goes back with a later time, or as finished.
    for (uint64_t top = due_.top(); top != LoserTree::kNone && dueTime(top) == time;) {
        const int32_t index = int32_t(due_.topSlot());
        if (!readTrackEvents(index, time)) return false;
        top = due_.replaceTop(dueKey(index));
    }
    return true;
}

void MidiParallelReader::reportTrackProgress(const TrackCursor& cursor) {
    if (longestLength_ == 0) return;
    const int64_t done = int64_t(cursor.dataPosition) + longestLength_ - cursor.chunkEnd;
    const int32_t percent = int32_t(std::clamp<int64_t>(done * 100 / longestLength_, 0, 100));
    if (percent > lastProgress_) {
        lastProgress_ = percent;
        progress(percent);
    }
}

bool MidiParallelReader::finish() {
    lastProgress_ = 100;
    progress(100);
    endOfFile();
    return true;
}
