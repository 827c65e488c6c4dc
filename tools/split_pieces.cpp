#include "tools/split_pieces.h"

#include <sys/mman.h>

#include <algorithm>
#include <atomic>
#include <new>

#include "smf/held_messages.h"
#include "smf/side_by_side.h"
#include "smf/track_cutter.h"
#include "tools/frame/tool_frame.h"

namespace sqsplit {
namespace {

// Below this the one reading is done before the threads would be.
constexpr int32_t kWorthBytes = 1 << 20;
// The places a part notes where the reading of the part before may join it.
constexpr size_t kJoinPlaces = 512;
constexpr int kOptions = OPT_GENERIC_CONTROLS | OPT_GENERIC_META | OPT_PLAIN_SYSEX;

// Where the song's one track lies, as the one reading finds it.
class TrackFinder : public MidiReader {
public:
    explicit TrackFinder(std::span<const uint8_t> song) : MidiReader(song, kReadWhole) {
        setOptions(OPT_SKIP_EVENTS);
    }
    void trackStart(int32_t, uint32_t length, int32_t) override {
        start = position();
        end = int32_t(std::min<int64_t>(int64_t(start) + length, INT32_MAX));
    }
    int32_t start = -1;
    int32_t end = -1;
};

// A place a part's reading passed, and what it had found and told by then.
struct JoinPlace {
    MidiReader::TrackPlace place;
    std::array<uint32_t, 16> channelEvents;
    uint32_t systemEvents;
    int messages;
};

// Memory for a part's blocks of events, reserved at once for all a part's
// bytes may hold, of which only what is used is touched: threads that each
// grew a heap of their own would wait for one another at every step.
class BlockMemory {
public:
    explicit BlockMemory(size_t bytes) {
        void* memory = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE,
                              MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        if (memory == MAP_FAILED) return;
        start_ = static_cast<uint8_t*>(memory);
        size_ = bytes;
    }
    ~BlockMemory() {
        if (start_) ::munmap(start_, size_);
    }
    BlockMemory(const BlockMemory&) = delete;
    BlockMemory& operator=(const BlockMemory&) = delete;
    // The next bytes, or null when they are all taken.
    void* take(size_t bytes) {
        if (size_ - used_ < bytes) return nullptr;
        used_ += bytes;
        return start_ + used_ - bytes;
    }

private:
    uint8_t* start_ = nullptr;
    size_t size_ = 0;
    size_t used_ = 0;
};

// A part's events of one channel, in blocks that stay where they are: they
// are not copied as they grow.
class EventBlocks {
public:
    static constexpr size_t kBlockEvents = 4096;

    void push(const ChannelEvent& event, BlockMemory& memory) {
        if (used_ == kBlockEvents) addBlock(memory);
        blocks_.back()[used_++] = event;
    }
    size_t size() const {
        return blocks_.empty() ? 0 : (blocks_.size() - 1) * kBlockEvents + used_;
    }
    // Each event from the first one on, in order.
    template <class Visit>
    void visitFrom(size_t first, Visit visit) const {
        for (size_t block = first / kBlockEvents; block < blocks_.size(); ++block) {
            const size_t end = block + 1 == blocks_.size() ? used_ : kBlockEvents;
            for (size_t i = block == first / kBlockEvents ? first % kBlockEvents : 0; i < end; ++i)
                visit(blocks_[block][i]);
        }
    }

private:
    void addBlock(BlockMemory& memory) {
        auto* block = static_cast<ChannelEvent*>(memory.take(kBlockEvents * sizeof(ChannelEvent)));
        if (!block) {
            owned_.push_back(std::make_unique_for_overwrite<ChannelEvent[]>(kBlockEvents));
            block = owned_.back().get();
        }
        blocks_.push_back(block);
        used_ = 0;
    }
    std::vector<ChannelEvent*> blocks_;
    std::vector<std::unique_ptr<ChannelEvent[]>> owned_;  // beyond the memory reserved
    size_t used_ = kBlockEvents;
};

// Every channel event takes two bytes at least; every channel may leave a
// block partly used.
size_t mostBlockBytes(int32_t partBytes) {
    const size_t events = size_t(std::max(partBytes, 0)) / 2 + 16 * EventBlocks::kBlockEvents;
    return events * sizeof(ChannelEvent);
}

}  // namespace

// One part of the track and the events a thread found in it. Its ticks count
// from its start; shift makes them the song's.
struct SplitPart {
    MidiReader::TrackPlace from;
    int32_t stop = 0;
    MidiReader::TrackPlace reached;
    bool read = false;  // to the stop, without failing
    int messages = 0;   // held
    std::unique_ptr<BlockMemory> memory;
    std::array<EventBlocks, 16> channels;
    std::vector<SystemEvent> system;
    std::vector<JoinPlace> joinPlaces;  // the first ones, in order
    // Once joined to the part before: the events before these are its.
    std::array<size_t, 16> firstEvents{};
    size_t firstSystemEvent = 0;
    uint32_t shift = 0;

    size_t eventsOf(int channel) const {
        return channels[size_t(channel)].size() - firstEvents[size_t(channel)];
    }
    // Joined to nothing: the part before read its bytes itself.
    void drop() {
        for (size_t channel = 0; channel < 16; ++channel)
            firstEvents[channel] = channels[channel].size();
        firstSystemEvent = system.size();
    }
};

namespace {

// Reads a part of the track as the tool's one reading reads it, with its
// options, and notes each event where that reading would write it.
class PartReader : public MidiReader {
public:
    // A reading that notes places notes the first ones it passes.
    PartReader(std::span<const uint8_t> song, SplitPart& part, const HeldMessages& held,
               bool notePlaces)
        : MidiReader(song, kReadWhole),
          part_(part),
          held_(held),
          bytes_(song.data()),
          placesToNote_(notePlaces ? kJoinPlaces : 0) {
        setOptions(kOptions);
    }

    void deltaTime(uint32_t) override {
        if (part_.joinPlaces.size() >= placesToNote_) return;
        JoinPlace& join = part_.joinPlaces.emplace_back();
        join.place = {position() - lengthByteCount(), runningStatus(), trackTime()};
        for (size_t channel = 0; channel < 16; ++channel)
            join.channelEvents[channel] = uint32_t(part_.channels[channel].size());
        join.systemEvents = uint32_t(part_.system.size());
        join.messages = held_.messages();
    }

    void program(int channel, int value) override {
        note(channel, ChannelEvent::Program, value, 0);
    }
    void control(int channel, int controller, int value) override {
        note(channel, ChannelEvent::Control, controller, value);
    }
    void noteOn(int channel, int key, int velocity) override {
        note(channel, ChannelEvent::NoteOn, key, velocity);
    }
    void noteOff(int channel, int key, int velocity) override {
        note(channel, ChannelEvent::NoteOff, key, velocity);
    }
    void pitchBend(int channel, int value) override {
        note(channel, ChannelEvent::PitchBend, 0, value);
    }
    void polyAftertouch(int channel, int key, int pressure) override {
        note(channel, ChannelEvent::PolyAftertouch, key, pressure);
    }
    void aftertouch(int channel, int pressure) override {
        note(channel, ChannelEvent::Aftertouch, pressure, 0);
    }

    void metaEvent(int type, uint32_t length, const uint8_t* data) override {
        body(SystemEvent::Meta, type, length ? uint32_t(data - bytes_) : 0, length);
    }
    void metaInFile(int type, FILE*, int32_t offset, uint32_t length) override {
        body(SystemEvent::Meta, type, uint32_t(offset), length);
    }
    void sysex(uint32_t length, const uint8_t* data) override {
        body(SystemEvent::Sysex, 0, uint32_t(data - bytes_), length);
    }
    void sysexInFile(FILE*, int32_t offset, uint32_t length) override {
        body(SystemEvent::Sysex, 0, uint32_t(offset), length);
    }
    void songPosition(int value) override { system(SystemEvent::SongPosition, uint32_t(value)); }
    void songSelect(int song) override { system(SystemEvent::SongSelect, uint32_t(song)); }
    void tuneRequest() override { system(SystemEvent::Tune, 0); }
    void timingClock() override { system(SystemEvent::Clock, 0); }
    void startSong() override { system(SystemEvent::Start, 0); }
    void continueSong() override { system(SystemEvent::Continue, 0); }
    void stopSong() override { system(SystemEvent::Stop, 0); }
    void activeSensing() override { system(SystemEvent::Active, 0); }

private:
    void note(int channel, ChannelEvent::Kind kind, int first, int second) {
        part_.channels[size_t(channel & 0x0F)].push(
            {trackTime(), kind, uint8_t(first), uint16_t(second)}, *part_.memory);
    }
    void system(SystemEvent::Kind kind, uint32_t value) {
        part_.system.push_back({trackTime(), kind, 0, value, 0});
    }
    // A body too long for the window of the one reading is handed over in
    // the file there, and copied as it stands.
    void body(SystemEvent::Kind kind, int type, uint32_t offset, uint32_t length) {
        const int64_t inWindow = std::min<int64_t>(fileSize() - int64_t(offset), kWindowSize);
        if (length > 0 && length >= inWindow)
            kind = kind == SystemEvent::Meta ? SystemEvent::MetaInFile : SystemEvent::SysexInFile;
        part_.system.push_back({trackTime(), kind, uint8_t(type), offset, length});
    }

    SplitPart& part_;
    const HeldMessages& held_;
    const uint8_t* bytes_;
    size_t placesToNote_;
};

// Reads the part from its place to its stop; nothing is told.
void readPart(std::span<const uint8_t> song, SplitPart& part, int32_t end, bool notePlaces) {
    HeldMessages held;
    try {
        part.memory = std::make_unique<BlockMemory>(mostBlockBytes(part.stop - part.from.position));
        PartReader reader(song, part, held, notePlaces);
        if (!reader.readHeader()) return;
        reader.setCurrentTrack(1);
        part.read = reader.readTrackPart(part.from, part.stop, end) && !reader.aborted();
        part.reached = reader.place();
        part.messages = held.messages();
    } catch (const std::bad_alloc&) {
        part.read = false;
    }
}

bool samePlace(const MidiReader::TrackPlace& a, const MidiReader::TrackPlace& b) {
    return a.position == b.position && a.runningStatus == b.runningStatus;
}

}  // namespace

SplitPieces::SplitPieces() = default;
SplitPieces::~SplitPieces() = default;

bool SplitPieces::read(const char* source, int32_t largestSource) {
    if (tool::readingThreads() < 2) return false;
    try {
        song_ = std::make_unique<MidiReader>(source, nullptr, MidiFileBuffer::kReadWhole);
        const int32_t size = song_->isOpen() ? song_->fileSize() : 0;
        if (size <= kWorthBytes || size > largestSource) return false;
        const uint8_t* bytes = song_->window(0, uint32_t(size));
        if (!bytes) return false;
        bytes_ = {bytes, size_t(size)};
        HeldMessages held;
        TrackFinder finder(bytes_);
        if (!finder.readFile() || held.messages() > 0) return false;
        if (finder.format() != 0 || finder.numTracks() != 1 || finder.start < 0) return false;
        return readParts(finder.start, finder.end) && joinParts(finder.end) && writeChannelTracks();
    } catch (const std::bad_alloc&) {
        return false;
    }
}

// The parts after the first begin at a likely place behind their start.
bool SplitPieces::readParts(int32_t start, int32_t end) {
    const int count = tool::readingThreads();
    for (int i = 0; i < count; ++i) {
        auto part = std::make_unique<SplitPart>();
        const int32_t first = start + int32_t(int64_t(end - start) * i / count);
        part->from = i == 0 ? MidiReader::TrackPlace{start, -1, 0} : MidiReader::TrackPlace{first};
        part->stop = start + int32_t(int64_t(end - start) * (i + 1) / count);
        parts_.push_back(std::move(part));
    }
    runSideBySide(count, [&](int i) {
        SplitPart& part = *parts_[size_t(i)];
        if (i > 0) part.from = likelyTrackPlace(bytes_, part.from.position, part.stop, end);
        readPart(bytes_, part, end, i > 0);
    });
    const SplitPart& first = *parts_.front();
    return first.read && first.messages == 0;
}

// Each part's reading goes on to the first place the next one passed in the
// same running status: from there on the next one read what it would have.
// A next part it does not meet there, it reads itself, and so the end.
bool SplitPieces::joinParts(int32_t end) {
    SplitPart* part = parts_.front().get();
    for (size_t i = 1; i < parts_.size(); ++i) {
        SplitPart& next = *parts_[i];
        if (joinPart(*part, next, end)) {
            part = &next;
        } else {
            if (!part->read) return false;
            next.drop();
        }
    }
    if (!readOn(*part, end, end)) return false;
    endTime_ = part->reached.time + part->shift;
    return true;
}

bool SplitPieces::joinPart(SplitPart& part, SplitPart& next, int32_t end) {
    if (!next.read || next.joinPlaces.empty()) return false;
    const auto& places = next.joinPlaces;
    if (!readOn(part, places.front().place.position, end)) return false;
    for (;;) {
        const auto at = std::lower_bound(
            places.begin(), places.end(), part.reached.position,
            [](const JoinPlace& join, int32_t position) { return join.place.position < position; });
        if (at == places.end()) return false;
        if (samePlace(at->place, part.reached)) {
            std::copy(at->channelEvents.begin(), at->channelEvents.end(), next.firstEvents.begin());
            next.firstSystemEvent = at->systemEvents;
            next.shift = part.shift + part.reached.time - at->place.time;
            // What the next part told behind the place, this reading would tell.
            return next.messages == at->messages;
        }
        if (!readOn(part, part.reached.position + 1, end)) return false;
    }
}

// Reads the part on from where it stands to the first event at or behind
// stop; false, and the part not read, where it fails or has anything to tell.
bool SplitPieces::readOn(SplitPart& part, int32_t stop, int32_t end) {
    if (!part.read) return false;
    if (part.reached.position >= stop) return true;
    HeldMessages held;
    PartReader reader(bytes_, part, held, false);
    if (!reader.readHeader()) return part.read = false;
    reader.setCurrentTrack(1);
    const bool read = reader.readTrackPart(part.reached, stop, end) && !reader.aborted() &&
                      held.messages() == 0 && reader.place().position > part.reached.position;
    part.reached = reader.place();
    return part.read = read;
}

bool SplitPieces::writeChannelTracks() {
    std::vector<int> used;
    for (int channel = 0; channel < 16; ++channel)
        if (std::any_of(parts_.begin(), parts_.end(),
                        [channel](const auto& part) { return part->eventsOf(channel) > 0; }))
            used.push_back(channel);
    std::atomic<bool> whole{true};
    runSideBySide(int(used.size()), [&](int i) {
        try {
            writeChannelTrack(used[size_t(i)]);
        } catch (const std::bad_alloc&) {
            whole = false;
        }
    });
    if (!whole) return false;
    return std::all_of(used.begin(), used.end(), [this](int channel) {
        return channelTracks_[size_t(channel)] && channelTracks_[size_t(channel)]->finished();
    });
}

namespace {

void writeChannelEvent(MidiWriter& writer, int channel, const ChannelEvent& event) {
    switch (event.kind) {
        case ChannelEvent::NoteOn:
            return writer.noteOn(channel, event.first, event.second);
        case ChannelEvent::NoteOff:
            return writer.noteOff(channel, event.first, event.second);
        case ChannelEvent::PolyAftertouch:
            return writer.polyAftertouch(channel, event.first, event.second);
        case ChannelEvent::Control:
            return writer.control(channel, event.first, event.second);
        case ChannelEvent::Program:
            return writer.program(channel, event.first);
        case ChannelEvent::Aftertouch:
            return writer.aftertouch(channel, event.first);
        case ChannelEvent::PitchBend:
            return writer.pitchBend(channel, event.second);
    }
}

}  // namespace

// The calls the one reading makes on the channel's track, in its order.
void SplitPieces::writeChannelTrack(int channel) {
    size_t events = 0;
    for (const auto& part : parts_) events += part->eventsOf(channel);
    // The longest delta time and three bytes an event, and the end of the track.
    auto track = std::make_unique<TrackBuffer>(events * 7 + 64);
    if (!track->isOpen()) return;
    for (const auto& part : parts_) {
        const uint32_t shift = part->shift;
        part->channels[size_t(channel)].visitFrom(
            part->firstEvents[size_t(channel)], [&](const ChannelEvent& event) {
                writeChannelEvent(track->at(event.tick + shift), channel, event);
            });
    }
    track->finish(endTime_);
    channelTracks_[size_t(channel)] = std::move(track);
}

std::span<const uint8_t> SplitPieces::channelTrack(int channel) const {
    const auto& track = channelTracks_[size_t(channel & 0x0F)];
    return track ? track->chunk() : std::span<const uint8_t>();
}

namespace {

// The one reading hands every delta on, none of a large pause: a sum of
// them goes on in steps the writer takes without a word.
void passTicks(MidiWriter& writer, uint32_t ticks) {
    constexpr uint32_t kLongestStep = 16777215;
    for (; ticks > kLongestStep; ticks -= kLongestStep) writer.addDelta(kLongestStep);
    writer.addDelta(ticks);
}

void writeSystemEvent(MidiWriter& writer, const SystemEvent& event, const uint8_t* bytes,
                      FILE* stream) {
    switch (event.kind) {
        case SystemEvent::Meta:
            return writer.meta(event.type, event.length, bytes + event.value);
        case SystemEvent::MetaInFile:
            return writer.metaFromFile(event.type, stream, int32_t(event.value), event.length);
        case SystemEvent::Sysex:
            return writer.sysex(event.length, bytes + event.value);
        case SystemEvent::SysexInFile:
            return writer.sysexFromFile(stream, int32_t(event.value), event.length);
        case SystemEvent::SongPosition:
            return writer.songPosition(int(event.value));
        case SystemEvent::SongSelect:
            return writer.songSelect(int(event.value));
        case SystemEvent::Tune:
            return writer.tuneRequest();
        case SystemEvent::Clock:
            return writer.timingClock();
        case SystemEvent::Start:
            return writer.startSong();
        case SystemEvent::Continue:
            return writer.continueSong();
        case SystemEvent::Stop:
            return writer.stopSong();
        case SystemEvent::Active:
            return writer.activeSensing();
    }
}

}  // namespace

void SplitPieces::writeTempoEvents(MidiWriter& writer) const {
    uint32_t time = 0;
    for (const auto& part : parts_) {
        for (size_t i = part->firstSystemEvent; i < part->system.size(); ++i) {
            const SystemEvent& event = part->system[i];
            const uint32_t tick = event.tick + part->shift;
            passTicks(writer, tick - time);
            time = tick;
            writeSystemEvent(writer, event, bytes_.data(), song_->stream());
        }
    }
    passTicks(writer, endTime_ - time);
    writer.endTrack();
}

}  // namespace sqsplit
