#include "tools/merge_slices.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <exception>
#include <latch>
#include <memory>
#include <new>
#include <thread>
#include <vector>

#include "smf/loser_tree.h"
#include "smf/midi_writer.h"
#include "smf/status_bytes.h"
#include "smf/varlen.h"

namespace sqmerge {
namespace {

// A longer pause makes the writer warn, which the merge of one reader per
// track then prints. Longer lengths are declined too: no plain event of a
// song that is sliced has them.
constexpr uint32_t kLongestQuantity = 16777215;
// Events of a track between two of its states kept by the scan: a slice
// starts at the one before its time and walks on from there.
constexpr uint64_t kKeepStateEvery = 256;
// Events a slice has at the least, so that it is worth taking.
constexpr uint64_t kLeastEventsASlice = 20000;

enum class Kind : uint8_t { Channel, Meta, Sysex, EndOfTrack };

struct Event {
    Kind kind = Kind::Channel;
    uint8_t status = 0;  // of a channel message; the type of a meta event
    const uint8_t* data = nullptr;
    uint32_t length = 0;  // of a meta event's data or a system-exclusive body
};

// A track in front of one of its events.
struct Cursor {
    int64_t tick = 0;
    int32_t pos = 0;       // the event's first byte, behind its delta
    int32_t running = -1;  // the track's running status before it
};

// Steps through a track's events as the merge of one reader per track takes
// them, and tells where one is not plain.
class TrackWalk {
public:
    TrackWalk(const uint8_t* song, TrackBytes bytes) : song_(song), end_(bytes.end) {}

    // At the first event; false when its delta is not plain.
    bool start(int32_t begin) {
        done_ = begin >= end_;
        doneAt_ = begin;
        at_ = {0, begin, -1};
        if (done_) return true;
        uint32_t delta = 0;
        int32_t pos = 0;
        if (!quantity(begin, delta, pos) || pos >= end_) return false;
        at_.tick = delta;
        at_.pos = pos;
        return true;
    }
    void resume(const Cursor& at) {
        at_ = at;
        done_ = false;
    }
    // Reads the event at the cursor and moves behind it; false when the
    // event or the delta behind it is not plain.
    bool step(Event& event) {
        int32_t behind = 0;
        return read(event, behind) && moveTo(behind);
    }
    bool done() const { return done_; }
    const Cursor& at() const { return at_; }
    // Where the bytes the merge has taken from the track end.
    int32_t taken() const { return done_ ? doneAt_ : at_.pos; }

private:
    // A delta time or length at pos that ends before the chunk does.
    bool quantity(int32_t pos, uint32_t& value, int32_t& behind) const {
        if (pos >= end_) return false;
        const auto room = uint32_t(std::min<int64_t>(end_ - pos, kMaxVarLenBytes));
        const VarLen read = decodeVarLen({song_ + pos, room});
        value = read.value;
        behind = pos + int32_t(read.length);
        return read.state == VarLen::Complete && value <= kLongestQuantity;
    }
    bool read(Event& event, int32_t& behind) {
        int32_t pos = at_.pos;
        uint32_t status = song_[pos];
        if (status < 0x80) {
            if (at_.running < 0) return false;
            status = uint32_t(at_.running);
        } else {
            ++pos;
        }
        if (status < 0xF0) return readChannelMessage(status, pos, event, behind);
        if (status == 0xFF) return readMeta(pos, event, behind);
        if (status == 0xF0) return readSysex(pos, event, behind);
        return false;
    }
    bool readChannelMessage(uint32_t status, int32_t pos, Event& event, int32_t& behind) {
        const auto count = int32_t(channelDataLength(status));
        if (end_ - pos < count) return false;
        const uint8_t* data = song_ + pos;
        if ((data[0] | data[count - 1]) & 0x80) return false;
        event = {Kind::Channel, uint8_t(status), data, 0};
        at_.running = int32_t(status);
        behind = pos + count;
        return true;
    }
    bool readMeta(int32_t pos, Event& event, int32_t& behind) {
        uint32_t length = 0;
        int32_t data = 0;
        if (pos >= end_ || !quantity(pos + 1, length, data) || end_ - data < int64_t(length))
            return false;
        const uint8_t type = song_[pos];
        behind = data + int32_t(length);
        if (type == 0x2F) {
            // Bytes behind an end of track would be read as further events.
            event = {Kind::EndOfTrack, type, nullptr, 0};
            return length == 0 && behind == end_;
        }
        event = {Kind::Meta, type, song_ + data, length};
        return true;
    }
    bool readSysex(int32_t pos, Event& event, int32_t& behind) {
        uint32_t length = 0;
        int32_t body = 0;
        if (!quantity(pos, length, body) || length == 0 || end_ - body < int64_t(length))
            return false;
        // The body the reader finds by its length and the writer copies as it
        // is: one F7, at its end, and no second F0 in front.
        const uint8_t* data = song_ + body;
        if (data[0] == 0xF0 || std::memchr(data, 0xF7, length) != data + length - 1) return false;
        event = {Kind::Sysex, 0xF0, data, length};
        behind = body + int32_t(length);
        return true;
    }
    bool moveTo(int32_t behind) {
        if (behind >= end_) return finish(behind);
        uint32_t delta = 0;
        int32_t pos = 0;
        if (!quantity(behind, delta, pos)) return false;
        if (pos >= end_) return finish(pos);
        // An end of track at the same tick adds nothing: the track is done.
        const uint8_t* next = song_ + pos;
        if (delta == 0 && end_ - pos >= 3 && next[0] == 0xFF && next[1] == 0x2F && next[2] == 0)
            return finish(pos);
        at_.tick += delta;
        at_.pos = pos;
        return true;
    }
    bool finish(int32_t at) {
        done_ = true;
        doneAt_ = at;
        return true;
    }

    const uint8_t* song_;
    int32_t end_;
    Cursor at_;
    bool done_ = false;
    int32_t doneAt_ = 0;
};

// What the scan learnt of a track.
struct TrackScan {
    std::vector<Cursor> states;  // before every kKeepStateEvery-th event
    uint64_t events = 0;
    int64_t lastTick = 0;  // of its last event
    int32_t taken = 0;     // where the merge stops taking its bytes
    bool plain = false;
};

TrackScan scanTrack(const uint8_t* song, TrackBytes bytes) {
    TrackScan scan;
    TrackWalk walk(song, bytes);
    if (!walk.start(bytes.begin)) return scan;
    Event event;
    for (; !walk.done(); ++scan.events) {
        if (scan.events % kKeepStateEvery == 0) scan.states.push_back(walk.at());
        scan.lastTick = walk.at().tick;
        if (!walk.step(event)) return scan;
    }
    scan.taken = walk.taken();
    scan.plain = true;
    return scan;
}

// What the writer wrote last.
struct OutputState {
    int32_t status = -1;
    int64_t tick = 0;
};

uint8_t* putQuantity(uint8_t* p, uint32_t value) {
    return p + encodeVarLen(value, std::span<uint8_t, kMaxVarLenBytes>(p, kMaxVarLenBytes));
}

// A note-off of velocity 0, which the writer gives the status of a note-on
// after one: its bytes depend on the status written before it.
bool isSilentNoteOff(const Event& event) {
    return event.kind == Kind::Channel && event.status < 0xA0 && event.data[1] == 0;
}

// The most bytes an event takes written.
size_t writtenSize(const Event& event) {
    return 2 * kMaxVarLenBytes + 3 + event.length;
}

// Puts the event at tick behind what the state says was written, as the
// writer writes it, and moves the state on.
uint8_t* put(uint8_t* p, OutputState& state, int64_t tick, const Event& event) {
    p = putQuantity(p, uint32_t(tick - state.tick));
    state.tick = tick;
    uint32_t status = event.status;
    switch (event.kind) {
        case Kind::Channel:
            if (isSilentNoteOff(event)) {
                const bool afterNoteOn = uint32_t(state.status - 0x90) < 0x10;
                status = (afterNoteOn ? 0x90 : 0x80) | (status & 0x0F);
            }
            // Running status for note messages only.
            if (status != uint32_t(state.status) || status > 0x9F) *p++ = uint8_t(status);
            state.status = int32_t(status);
            *p++ = event.data[0];
            if (channelDataLength(status) > 1) *p++ = event.data[1];
            return p;
        case Kind::Meta:
            *p++ = 0xFF;
            *p++ = uint8_t(status);
            state.status = 0xFF;
            break;
        default:
            *p++ = 0xF0;
            state.status = 0xF0;
            break;
    }
    p = putQuantity(p, event.length);
    std::memcpy(p, event.data, event.length);
    return p + event.length;
}

// The output of one slice of time. Its first events are written only when
// the slices before it are: their bytes depend on the status and tick
// written before. From the first event that has a status of its own on, the
// slice writes them itself.
struct Slice {
    int64_t from = 0, to = 0;  // ticks
    std::vector<std::pair<int64_t, Event>> head;
    std::unique_ptr<uint8_t[]> bytes;
    size_t used = 0, room = 0;
    OutputState end;  // after its last event, once it has one of a status of its own
    std::vector<int> percentages;
    enum : int { Pending, Ready, OutOfMemory };
    std::atomic<int> state{Pending};

    bool anchored() const { return end.status >= 0; }
    void add(int64_t tick, const Event& event) {
        if (!anchored()) {
            head.emplace_back(tick, event);
            if (isSilentNoteOff(event)) return;
            const int32_t status = event.kind == Kind::Channel ? event.status
                                   : event.kind == Kind::Meta  ? 0xFF
                                                               : 0xF0;
            end = {status, tick};
            return;
        }
        if (room - used < writtenSize(event)) grow(used + writtenSize(event));
        used = size_t(put(bytes.get() + used, end, tick, event) - bytes.get());
    }
    // The percentage, where one is due before the event at taken bytes.
    void countPercentage(PercentageCount& count, int64_t taken) {
        if (!count.due(taken)) return;
        const int now = count.at(taken);
        if (percentages.empty() || percentages.back() != now) percentages.push_back(now);
    }
    void grow(size_t least) {
        const size_t size = std::max(2 * room, least);
        std::unique_ptr<uint8_t[]> larger = std::make_unique_for_overwrite<uint8_t[]>(size);
        if (used) std::memcpy(larger.get(), bytes.get(), used);
        bytes = std::move(larger);
        room = size;
    }
};

struct Plan {
    std::vector<TrackScan> tracks;
    std::unique_ptr<Slice[]> slices;
    size_t sliceCount = 0;
};

// The tracks' kept states' ticks cut into slices of about as many events.
void cutIntoSlices(Plan& plan, int threads) {
    std::vector<int64_t> ticks;
    uint64_t events = 0;
    for (const TrackScan& track : plan.tracks) {
        events += track.events;
        for (const Cursor& state : track.states) ticks.push_back(state.tick);
    }
    std::sort(ticks.begin(), ticks.end());
    const size_t wanted =
        std::clamp<uint64_t>(events / kLeastEventsASlice, 1, 4 * uint64_t(threads));
    std::vector<int64_t> bounds{0};
    for (size_t i = 1; i < wanted; ++i) {
        const int64_t tick = ticks[i * ticks.size() / wanted];
        if (tick > bounds.back()) bounds.push_back(tick);
    }
    bounds.push_back(INT64_MAX);
    plan.sliceCount = bounds.size() - 1;
    plan.slices = std::make_unique<Slice[]>(plan.sliceCount);
    for (size_t i = 0; i < plan.sliceCount; ++i) {
        plan.slices[i].from = bounds[i];
        plan.slices[i].to = bounds[i + 1];
    }
}

// The walk at the track's first event at or after the tick.
void walkTo(TrackWalk& walk, const TrackScan& scan, int32_t begin, int64_t tick) {
    walk.start(begin);
    if (scan.states.empty()) return;
    const auto later = std::lower_bound(scan.states.begin(), scan.states.end(), tick,
                                        [](const Cursor& c, int64_t t) { return c.tick < t; });
    walk.resume(later == scan.states.begin() ? *later : *(later - 1));
    Event skipped;
    while (!walk.done() && walk.at().tick < tick) walk.step(skipped);
}

uint64_t dueKey(const TrackWalk& walk, size_t index, int64_t to) {
    const bool due = !walk.done() && walk.at().tick < to;
    return due ? uint64_t(walk.at().tick) << 8 | index : LoserTree::kNone;
}

// The events from the slice's first tick to before its last, in the order of
// tick, then track, then file, with the percentages due before each.
void mergeSlice(const SliceMerge& merge, const Plan& plan, Slice& slice) {
    std::vector<TrackWalk> walks;
    walks.reserve(merge.tracks.size());
    int64_t taken = 0;
    LoserTree due;
    due.reset(merge.tracks.size());
    for (size_t i = 0; i < merge.tracks.size(); ++i) {
        const TrackBytes bytes = merge.tracks[i];
        TrackWalk& walk = walks.emplace_back(merge.song.data(), bytes);
        walkTo(walk, plan.tracks[i], bytes.begin, slice.from);
        taken += walk.taken() - bytes.begin;
        due.set(i, dueKey(walk, i, slice.to));
    }
    due.build();
    slice.grow(size_t(merge.totalBytes) / plan.sliceCount * 5 / 4 + 4096);
    PercentageCount percentage(merge.totalBytes, bool(merge.percentage));
    Event event;
    while (due.top() != LoserTree::kNone) {
        const size_t index = due.topSlot();
        TrackWalk& walk = walks[index];
        const int64_t tick = walk.at().tick;
        do {
            slice.countPercentage(percentage, taken);
            const int32_t from = walk.at().pos;
            walk.step(event);
            if (event.kind != Kind::EndOfTrack) slice.add(tick, event);
            taken += walk.taken() - from;
        } while (!walk.done() && walk.at().tick == tick);
        due.replaceTop(dueKey(walk, index, slice.to));
    }
}

class SlicedMerge {
public:
    explicit SlicedMerge(const SliceMerge& merge)
        : merge_(merge),
          threads_(size_t(std::max(1, merge.threads))),
          scanned_(std::ptrdiff_t(threads_)) {
        plan_.tracks.resize(merge.tracks.size());
        // The longest tracks first, so that no thread is left with one at the end.
        for (size_t i = 0; i < merge.tracks.size(); ++i) order_.push_back(i);
        std::sort(order_.begin(), order_.end(),
                  [&](size_t a, size_t b) { return length(a) > length(b); });
    }
    SliceMergeEnd run();

private:
    int32_t length(size_t track) const {
        return merge_.tracks[track].end - merge_.tracks[track].begin;
    }
    void work();
    bool plan();
    SliceMergeEnd write(MidiWriter& writer);

    const SliceMerge& merge_;
    const size_t threads_;
    Plan plan_;
    std::vector<size_t> order_;
    std::atomic<size_t> nextTrack_{0};
    std::atomic<size_t> nextSlice_{0};
    std::atomic<bool> scanFailed_{false};
    std::atomic<bool> stop_{false};
    bool go_ = false;
    std::latch scanned_;     // by every worker, its tracks scanned
    std::latch planned_{1};  // by the caller, the slices cut or the merge given up
};

void SlicedMerge::work() {
    try {
        for (size_t i; !scanFailed_ && (i = nextTrack_++) < order_.size();) {
            const size_t track = order_[i];
            plan_.tracks[track] = scanTrack(merge_.song.data(), merge_.tracks[track]);
            if (!plan_.tracks[track].plain) scanFailed_ = true;
        }
    } catch (const std::bad_alloc&) {
        scanFailed_ = true;
    }
    scanned_.count_down();
    planned_.wait();
    if (!go_) return;
    for (size_t i; !stop_ && (i = nextSlice_++) < plan_.sliceCount;) {
        Slice& slice = plan_.slices[i];
        try {
            mergeSlice(merge_, plan_, slice);
            slice.state = Slice::Ready;
        } catch (const std::bad_alloc&) {
            slice.state = Slice::OutOfMemory;
        }
        slice.state.notify_one();
    }
}

bool SlicedMerge::plan() {
    if (scanFailed_) return false;
    try {
        cutIntoSlices(plan_, merge_.threads);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

SliceMergeEnd SlicedMerge::write(MidiWriter& writer) {
    OutputState state;
    int printed = -1;
    const auto tell = [&](int percentage) {
        if (percentage <= printed) return;
        merge_.percentage(percentage);
        printed = percentage;
    };
    std::vector<uint8_t> head;
    for (size_t i = 0; i < plan_.sliceCount; ++i) {
        Slice& slice = plan_.slices[i];
        slice.state.wait(Slice::Pending);
        if (slice.state == Slice::OutOfMemory) {
            stop_ = true;
            return SliceMergeEnd::OutOfMemory;
        }
        for (const int percentage : slice.percentages) tell(percentage);
        size_t room = 0;
        for (const auto& [tick, event] : slice.head) room += writtenSize(event);
        head.resize(room);
        uint8_t* p = head.data();
        for (const auto& [tick, event] : slice.head) p = put(p, state, tick, event);
        writer.writeBytes(head.data(), uint32_t(p - head.data()));
        if (slice.anchored()) {
            writer.writeBytes(slice.bytes.get(), uint32_t(slice.used));
            state = slice.end;
        }
    }
    int64_t taken = 0;
    int64_t lastTick = 0;
    for (size_t i = 0; i < plan_.tracks.size(); ++i) {
        taken += plan_.tracks[i].taken - merge_.tracks[i].begin;
        lastTick = std::max(lastTick, plan_.tracks[i].lastTick);
    }
    if (merge_.percentage) {
        PercentageCount percentage(merge_.totalBytes, true);
        tell(percentage.at(taken));
    }
    writer.addDelta(uint32_t(lastTick - state.tick));
    return SliceMergeEnd::Merged;
}

SliceMergeEnd SlicedMerge::run() {
    std::vector<std::jthread> workers;
    size_t started = 0;
    try {
        workers.reserve(threads_);
        for (; started < threads_; ++started) workers.emplace_back([this] { work(); });
    } catch (const std::exception&) {
        scanned_.count_down(std::ptrdiff_t(threads_ - started));
    }
    scanned_.wait();
    go_ = started == threads_ && plan();
    planned_.count_down();
    if (!go_) return SliceMergeEnd::Declined;
    MidiWriter* writer = merge_.openWriter();
    if (!writer) {
        stop_ = true;
        return SliceMergeEnd::NoWriter;
    }
    try {
        return write(*writer);
    } catch (const std::bad_alloc&) {
        stop_ = true;
        return SliceMergeEnd::OutOfMemory;
    }
}

}  // namespace

SliceMergeEnd mergeInSlices(const SliceMerge& merge) {
    std::unique_ptr<SlicedMerge> sliced;
    try {
        sliced = std::make_unique<SlicedMerge>(merge);
    } catch (const std::bad_alloc&) {
        return SliceMergeEnd::Declined;
    }
    return sliced->run();
}

}  // namespace sqmerge
