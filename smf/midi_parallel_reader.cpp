#include "smf/midi_parallel_reader.h"

#include <algorithm>
#include <functional>
#include <new>

namespace {

constexpr uint32_t kLargePause = 1u << 24;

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
    due_.clear();
    tracksAllocated_ = false;
    longestTrack_ = 0;
    longestLength_ = 0;
    if (!stream_) return;
    const uint8_t* header = findHeader() ? window(position_, 14) : nullptr;
    position_ = 0;
    if (!header) return;
    format_ = uint32_t(header[8]) << 8 | header[9];
    numTracks_ = header[10] << 8 | header[11];
    division_ = header[12] << 8 | header[13];
    division1000_ = division_ * 1000;
    try {
        tracks_.resize(size_t(numTracks_));
        due_.reserve(size_t(numTracks_));
        tracksAllocated_ = true;
    } catch (const std::bad_alloc&) {
        std::vector<TrackCursor>().swap(tracks_);
        std::vector<uint64_t>().swap(due_);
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
    due_.clear();
    for (int32_t index = 0; index < numTracks_; ++index) makeDue(index);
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

bool MidiParallelReader::step() {
    // As in the plain reader, skipping events leaves only the track structure.
    if (due_.empty() || (options_ & OPT_SKIP_EVENTS)) return false;
    const uint32_t time = dueTime(due_.front());
    const uint32_t delta = time - trackTime_;
    deltaTime(delta);
    passTicks(delta);
    // The heap gives the tracks of this tick in ascending order; a track read
    // here goes back with a later time, or leaves when it is finished.
    while (!due_.empty() && dueTime(due_.front()) == time) {
        const int32_t index = dueTrack(due_.front());
        if (!readTrackEvents(index, time)) return false;
        const TrackCursor& cursor = tracks_[size_t(index)];
        if (cursor.finished) {
            due_.front() = due_.back();
            due_.pop_back();
        } else {
            due_.front() = dueKey(cursor.nextTime, index);
        }
        siftDownFromTop();
    }
    return true;
}

// Restores the heap after its top entry changed.
void MidiParallelReader::siftDownFromTop() {
    const size_t size = due_.size();
    size_t at = 0;
    const uint64_t moving = size ? due_[0] : 0;
    for (;;) {
        size_t child = 2 * at + 1;
        if (child >= size) break;
        if (child + 1 < size && due_[child + 1] < due_[child]) ++child;
        if (moving <= due_[child]) break;
        due_[at] = due_[child];
        at = child;
    }
    if (size) due_[at] = moving;
}

void MidiParallelReader::makeDue(int32_t index) {
    const TrackCursor& cursor = tracks_[size_t(index)];
    if (cursor.finished) return;
    due_.push_back(dueKey(cursor.nextTime, index));
    std::push_heap(due_.begin(), due_.end(), std::greater<>());
}

// Delivers the events of one track that lie at the given tick.
bool MidiParallelReader::readTrackEvents(int32_t index, uint32_t time) {
    TrackCursor& cursor = tracks_[size_t(index)];
    while (!cursor.finished && cursor.nextTime == time) {
        if (index == longestTrack_) reportTrackProgress(cursor);
        currentTrack_ = index + 1;
        runningStatus_ = cursor.runningStatus;
        position_ = cursor.dataPosition;
        trackTime_ = time;
        if (readEvent(cursor.chunkEnd) <= 0) {
            abort_ = true;
            return false;
        }
        if (stopTrack_ || position_ >= cursor.chunkEnd) {
            cursor.finished = true;
            break;
        }
        cursor.runningStatus = runningStatus_;
        advanceTrack(cursor);
        if (abort_) return false;
    }
    return true;
}

// Reads the delta time of the track's next event.
void MidiParallelReader::advanceTrack(TrackCursor& cursor) {
    const uint32_t delta = readDeltaTime();
    if (abort_) return;
    if (delta >= kLargePause || uint64_t(cursor.nextTime) + delta > UINT32_MAX) {
        largePause(delta);
        cursor.finished = true;
        return;
    }
    cursor.nextTime += delta;
    cursor.dataPosition = position_;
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
