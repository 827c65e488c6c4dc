#include "analysis/chord_track_reader.h"

#include <algorithm>
#include <new>
#include <utility>

#include "events/open_notes.h"

namespace {

constexpr uint32_t kLeastItemBytes = 3;

bool isDrumChannel(int channel) {
    return channel == 9 || channel == 10;
}

}  // namespace

ChordTrack ChordTrackReader::take() {
    return std::exchange(track_, {});
}

template <class Action>
void ChordTrackReader::guarded(Action action) {
    try {
        action();
    } catch (const std::bad_alloc&) {
        setAbort();
    }
}

// A song without a clock is rare enough to leave to the song's reader.
void ChordTrackReader::header(uint32_t, int32_t, int32_t) {
    if (clockDivision() <= 0) return setAbort();
}

void ChordTrackReader::trackStart(int32_t, uint32_t length, int32_t) {
    track_ = {};
    for (std::vector<OpenNote>& notes : open_) notes.clear();
    openCount_ = 0;
    time_ = 0;
    // The song's reader does not stop at the end of the file within a chunk.
    chunkEnd_ = int64_t(position()) + length;
    if (chunkEnd_ > fileSize()) return setAbort();
    // Each item takes three bytes at least: the vector never moves, which
    // on many threads at once would cost more than its pages.
    guarded([&] { track_.items.reserve(length / kLeastItemBytes); });
}

void ChordTrackReader::trackEnd(int32_t) {
    if (openCount_ > 0) setAbort();
}

void ChordTrackReader::deltaTime(uint32_t ticks) {
    time_ += ticks;
    // An event behind the chunk's end is read by either reader on its own terms.
    if (position() >= chunkEnd_ || time_ > UINT32_MAX) setAbort();
}

void ChordTrackReader::passTime() {
    track_.passes = true;
    track_.lastPassTick = trackTime();
    track_.itemsBeforeLastPass = track_.items.size();
}

void ChordTrackReader::tempo(uint32_t) {
    passTime();
}

void ChordTrackReader::noteOn(int channel, int note, int) {
    guarded([&] {
        const bool drum = isDrumChannel(channel);
        if (drum) passTime();
        openOf(channel, note).push_back({trackTime(), drum ? kDrum : track_.items.size()});
        ++openCount_;
        if (!drum) track_.items.push_back({trackTime(), 0, uint8_t(note), false});
    });
}

// Of a track's own notes the song's pairing takes the earliest, the last of
// those that start together; a note-off without one of its own may take a
// note of another track there.
void ChordTrackReader::noteOff(int channel, int note, int) {
    std::vector<OpenNote>& open = openOf(channel, note);
    if (open.empty()) return setAbort();
    const size_t closed = closedNote(
        open, 0, [](const OpenNote&) { return 0; }, [](const OpenNote& n) { return n.start; });
    const size_t item = open[closed].item;
    open.erase(open.begin() + std::ptrdiff_t(closed));
    --openCount_;
    if (item != kDrum) track_.items[item].stopOrDenominator = trackTime();
}

void ChordTrackReader::timeSignature(int numerator, uint32_t denominator, int, int) {
    guarded([&] { track_.items.push_back({trackTime(), denominator, uint8_t(numerator), true}); });
}
