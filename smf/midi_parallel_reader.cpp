#include "smf/midi_parallel_reader.h"

#include <algorithm>
#include <new>

namespace {

constexpr uint32_t kLargePause = 1u << 24;

int32_t offsetBehind(int32_t start, int64_t length) {
    const int64_t end = int64_t(start) + length;
    return end > INT32_MAX ? INT32_MAX : int32_t(end);
}

}  // namespace

MidiParallelReader::MidiParallelReader(const char* name, FILE* stream, int mode)
    : MidiReader(name, stream, mode) {
    allocateTracks();
}

MidiParallelReader::~MidiParallelReader() = default;

bool MidiParallelReader::open(const char* name, FILE* stream, int mode) {
    const bool opened = MidiReader::open(name, stream, mode);
    allocateTracks();
    return opened;
}

// The header is only looked at here, without callbacks or messages: prepare
// reads it again and reports what is wrong with it.
void MidiParallelReader::allocateTracks() {
    tracks_.clear();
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
        tracksAllocated_ = true;
    } catch (const std::bad_alloc&) {
        std::vector<TrackCursor>().swap(tracks_);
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
    lastProgress_ = 0;
    trackTime_ = trackTimeMs_ = msRemainder_ = 0;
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
    const int32_t first = nextTrackIndex();
    if (first < 0) return false;
    const uint32_t time = tracks_[size_t(first)].nextTime;
    const uint32_t delta = time - trackTime_;
    deltaTime(delta);
    trackTime_ = time;
    advanceClock(delta, trackTimeMs_, msRemainder_);
    // Tracks before the first one all lie later, so the tick starts there.
    for (int32_t index = first; index < numTracks_; ++index) {
        if (!readTrackEvents(index, time)) return false;
    }
    return true;
}

// The unfinished track with the smallest next time, the lowest among equals.
int32_t MidiParallelReader::nextTrackIndex() const {
    int32_t best = -1;
    for (int32_t index = 0; index < numTracks_; ++index) {
        const TrackCursor& cursor = tracks_[size_t(index)];
        if (cursor.finished) continue;
        if (best < 0 || cursor.nextTime < tracks_[size_t(best)].nextTime) best = index;
        // Nothing lies before the current time, so a track there wins at once.
        if (tracks_[size_t(best)].nextTime == trackTime_) break;
    }
    return best;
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
    const uint32_t delta = readVarLen();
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
