// sqlength: changes note durations by a percentage and/or a number of ticks,
// for notes on chosen channels with a length inside chosen limits. Only
// note-offs move: the note-offs are read first with their new ticks, then the
// song is copied with the note-offs of the chosen channels written at them.
// The one part of the song held in memory is a small entry per note-off.
#include <algorithm>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <new>
#include <vector>

#include "events/open_notes.h"
#include "smf/midi_parallel_reader.h"
#include "tools/frame/conversion.h"
#include "tools/frame/tracks_apart.h"
#include "transforms/channel_option.h"

namespace sqlength {
namespace {

struct Run {
    int32_t stretch = 0;    // percent, 0: none
    int32_t increment = 0;  // ticks, 0: none
    int32_t minimum = 0;
    int32_t maximum = 2147483647;
    ChannelChoice channels;
};

// A note-off to be written: at the new end of its note, or where it was.
// Ticks are song ticks, the same in every track. A song holds one for every
// note-off on a chosen channel, so they are kept small.
class HeldNoteOff {
public:
    // A note-off that closes no note stays where it was; order: the how-manieth such.
    static HeldNoteOff unmatched(uint32_t tick, int channel, int note, int release,
                                 uint32_t order) {
        return {tick, tick, channel, note, release, false, order};
    }
    // The note-off of a note; order: the how-manieth note-on the note was.
    static HeldNoteOff ending(uint32_t start, uint32_t end, int channel, int note, int release,
                              uint32_t order) {
        return {start, end, channel, note, release, true, order};
    }

    uint32_t start() const { return start_; }
    uint32_t end() const { return end_; }
    int channel() const { return int(bits_ & 0x0F); }
    int note() const { return int(bits_ >> 4 & 0xFF); }
    int release() const { return int(bits_ >> 12 & 0xFF); }
    // Each track's note-offs by their end; at one tick those that close no
    // note first, then the others by their note-ons.
    bool operator<(const HeldNoteOff& other) const {
        if (end_ != other.end_) return end_ < other.end_;
        if (endsNote() != other.endsNote()) return !endsNote();
        return order_ < other.order_;
    }

private:
    HeldNoteOff(uint32_t start, uint32_t end, int channel, int note, int release, bool endsNote,
                uint32_t order)
        : start_(start),
          end_(end),
          bits_(uint32_t(channel & 0x0F) | uint32_t(note & 0xFF) << 4 |
                uint32_t(release & 0xFF) << 12 | uint32_t(endsNote) << 20),
          order_(order) {}
    bool endsNote() const { return bits_ >> 20 & 1; }

    uint32_t start_;
    uint32_t end_;
    uint32_t bits_;  // channel, note, release velocity, whether it ends a note
    uint32_t order_;
};

uint32_t changedNoteEnd(const Run& run, uint32_t start, uint32_t end) {
    int64_t length = int64_t(end) - start;
    auto inLimits = [&run](int64_t l) { return l >= run.minimum && l <= run.maximum; };
    if (run.stretch > 0 && run.stretch != 100 && inLimits(length))
        length = std::max<int64_t>(length * run.stretch / 100, 1);
    if (run.increment != 0 && inLimits(length))
        length = std::max<int64_t>(length + run.increment, 1);
    return uint32_t(std::min<int64_t>(start + length, UINT32_MAX));
}

// Every note-off on a chosen channel with the tick it is to be written at,
// each track's in the order of their ticks: the note-off of a note at its new
// end, one that closes no note where it was. The notes are paired with their
// ends in song-time order, as the event list pairs them, but only the open
// ones are held.
class LengthTable : public MidiParallelReader {
public:
    LengthTable(const char* name, const Run& run);

    void noteOn(int channel, int note, int velocity) override;
    void noteOff(int channel, int note, int velocity) override;

    // The new ends, each track's note-offs in the order of their ticks.
    void changeLengths();
    // The note-offs of a track, and how many of its own note-offs they stand for.
    std::vector<HeldNoteOff>& track(int32_t number) {
        if (number >= 0 && size_t(number) < tracks_.size()) return tracks_[size_t(number)];
        return addTrack(number);
    }
    // The same for the copy, which only reads the table.
    const std::vector<HeldNoteOff>& offsOf(int32_t number) const {
        static const std::vector<HeldNoteOff> none;
        return number >= 0 && size_t(number) < tracks_.size() ? tracks_[size_t(number)] : none;
    }
    int64_t accountedNoteOffs(int32_t number) const;
    // The note-offs of a track found by a reading of the track alone; false
    // without the memory for it.
    bool adoptTrack(int32_t number, std::vector<HeldNoteOff> offs, int64_t accounted);

private:
    struct OpenNote {
        int32_t track;
        uint32_t start;
        uint32_t order;  // the how-manieth note-on
    };

    bool chosen(int channel) const { return run_.channels.chosen[channel & 0x0F]; }
    // Channels and keys as bytes: damaged files carry keys above 127.
    std::vector<OpenNote>& openOf(int channel, int note) {
        return open_[size_t(channel & 0x0F) * 256 + size_t(note & 0xFF)];
    }
    uint32_t changedEnd(uint32_t start, uint32_t end) const;
    std::vector<HeldNoteOff>& addTrack(int32_t number);
    void hold(const HeldNoteOff& off);
    void outOfMemory();

    const Run& run_;
    std::vector<std::vector<OpenNote>> open_;       // by channel and key, in arrival order
    std::vector<std::vector<HeldNoteOff>> tracks_;  // index: track number
    std::vector<int64_t> accounted_;
    uint32_t noteOns_ = 0, unmatched_ = 0;
};

LengthTable::LengthTable(const char* name, const Run& run)
    : MidiParallelReader(name, nullptr), run_(run), open_(16 * 256) {
    setOptions(OPT_PLAIN_SYSEX);
}

std::vector<HeldNoteOff>& LengthTable::addTrack(int32_t number) {
    if (number < 0) return track(0);
    tracks_.resize(size_t(number) + 1);
    return tracks_[size_t(number)];
}

bool LengthTable::adoptTrack(int32_t number, std::vector<HeldNoteOff> offs, int64_t accounted) {
    try {
        if (tracks_.size() <= size_t(number)) tracks_.resize(size_t(number) + 1);
        if (accounted_.size() <= size_t(number)) accounted_.resize(size_t(number) + 1);
    } catch (const std::bad_alloc&) {
        return false;
    }
    tracks_[size_t(number)] = std::move(offs);
    accounted_[size_t(number)] = accounted;
    return true;
}

int64_t LengthTable::accountedNoteOffs(int32_t number) const {
    return number >= 0 && size_t(number) < accounted_.size() ? accounted_[size_t(number)] : 0;
}

void LengthTable::noteOn(int channel, int note, int) {
    try {
        openOf(channel, note).push_back({currentTrack(), trackTime(), noteOns_++});
    } catch (const std::bad_alloc&) {
        outOfMemory();
    }
}

void LengthTable::noteOff(int channel, int note, int velocity) {
    if (chosen(channel)) {
        try {
            if (accounted_.size() <= size_t(currentTrack()))
                accounted_.resize(size_t(currentTrack()) + 1);
        } catch (const std::bad_alloc&) {
            return outOfMemory();
        }
        ++accounted_[size_t(currentTrack())];
    }
    std::vector<OpenNote>& open = openOf(channel, note);
    const size_t closed = closedNote(
        open, currentTrack(), [](const OpenNote& n) { return n.track; },
        [](const OpenNote& n) { return n.start; });
    const uint32_t tick = trackTime();
    if (closed == open.size()) {
        if (chosen(channel))
            hold(HeldNoteOff::unmatched(tick, channel, note, velocity, unmatched_++));
        return;
    }
    const OpenNote started = open[closed];
    open.erase(open.begin() + std::ptrdiff_t(closed));
    // A note-off stays in the track it was read from, even when it closes a
    // note of another track.
    if (chosen(channel))
        hold(HeldNoteOff::ending(started.start, changedEnd(started.start, tick), channel, note,
                                 velocity, started.order));
}

void LengthTable::hold(const HeldNoteOff& off) {
    try {
        track(currentTrack()).push_back(off);
    } catch (const std::bad_alloc&) {
        outOfMemory();
    }
}

void LengthTable::outOfMemory() {
    std::fputs("out of memory\n", stderr);
    setAbort();
}

uint32_t LengthTable::changedEnd(uint32_t start, uint32_t end) const {
    return changedNoteEnd(run_, start, end);
}

void LengthTable::changeLengths() {
    std::vector<std::vector<OpenNote>>().swap(open_);
    // Tracks paired apart come in order already.
    for (std::vector<HeldNoteOff>& offs : tracks_)
        if (!std::is_sorted(offs.begin(), offs.end())) std::sort(offs.begin(), offs.end());
}

// The note-offs of one track paired with the notes of that track alone.
// Where every note-off of every track closes a note of its own track, the
// song's pairing pairs them so too: a note-off takes a note of another track
// only where its own has none open. Else the reading stops.
class TrackLengths : public MidiReader {
public:
    TrackLengths(const char* name, const Run& run)
        : MidiReader(name, nullptr), run_(run), open_(16 * 256) {
        setOptions(OPT_PLAIN_SYSEX);
    }
    void trackStart(int32_t track, uint32_t length, int32_t channel) override;
    void noteOn(int channel, int note, int velocity) override;
    void noteOff(int channel, int note, int velocity) override;

    std::vector<HeldNoteOff> offs;
    int64_t accounted = 0;

private:
    struct OpenNote {
        uint32_t start;
        uint32_t order;  // the how-manieth note-on of the track
    };
    std::vector<OpenNote>& openOf(int channel, int note) {
        return open_[size_t(channel & 0x0F) * 256 + size_t(note & 0xFF)];
    }

    const Run& run_;
    std::vector<std::vector<OpenNote>> open_;
    uint32_t noteOns_ = 0;
};

void TrackLengths::trackStart(int32_t, uint32_t, int32_t) {
    for (std::vector<OpenNote>& notes : open_) notes.clear();
    offs.clear();
    accounted = 0;
    noteOns_ = 0;
}

// Notes of the other channels are no business of the table's.
void TrackLengths::noteOn(int channel, int note, int) {
    if (!run_.channels.chosen[channel & 0x0F]) return;
    try {
        openOf(channel, note).push_back({trackTime(), noteOns_++});
    } catch (const std::bad_alloc&) {
        setAbort();
    }
}

void TrackLengths::noteOff(int channel, int note, int velocity) {
    if (!run_.channels.chosen[channel & 0x0F]) return;
    ++accounted;
    std::vector<OpenNote>& open = openOf(channel, note);
    if (open.empty()) return setAbort();
    const size_t closed = closedNote(
        open, 0, [](const OpenNote&) { return 0; }, [](const OpenNote& n) { return n.start; });
    const OpenNote started = open[closed];
    open.erase(open.begin() + std::ptrdiff_t(closed));
    const uint32_t end = changedNoteEnd(run_, started.start, trackTime());
    try {
        offs.push_back(
            HeldNoteOff::ending(started.start, end, channel, note, velocity, started.order));
    } catch (const std::bad_alloc&) {
        setAbort();
    }
}

// The pairing of the tracks a thread is given, each put into the table.
class TrackLengthScan : public tool::ReaderTracks {
public:
    TrackLengthScan(const char* source, const Run& run, LengthTable& table, std::mutex& lock)
        : ReaderTracks(lengths_), lengths_(source, run), table_(table), lock_(lock) {}
    bool convertTrack(int32_t track, int32_t start) override {
        if (!ReaderTracks::convertTrack(track, start)) return false;
        std::sort(lengths_.offs.begin(), lengths_.offs.end());
        const std::lock_guard<std::mutex> hold(lock_);
        return table_.adoptTrack(track, std::move(lengths_.offs), lengths_.accounted);
    }

private:
    TrackLengths lengths_;
    LengthTable& table_;
    std::mutex& lock_;
};

// The table made of the tracks on every core; false where a note-off closes
// no note of its own track, or the song is not worth the threads.
bool pairTracksApart(LengthTable& table, const char* source, const Run& run) {
    tool::TracksApart apart;
    std::mutex lock;
    return apart.convert(
        source, [&] { return std::make_unique<TrackLengthScan>(source, run, table, lock); });
}

// The new ends of the song's notes, paired as the song is played.
std::shared_ptr<LengthTable> pairedNotes(const char* source, const Run& run) {
    auto table = std::make_shared<LengthTable>(source, run);
    if (!pairTracksApart(*table, source, run)) {
        // Afresh: what the threads paired goes.
        table = std::make_shared<LengthTable>(source, run);
        if (!tool::readAhead(*table, source)) return nullptr;
    }
    table->changeLengths();
    return table;
}

class LengthFilter : public tool::ToolMessages<MidiFilter> {
public:
    // The filter keeps the table of new ends it writes.
    LengthFilter(const char* name, const Run& run, std::shared_ptr<const LengthTable> table)
        : ToolMessages(name), run_(run), table_(std::move(table)) {
        setOptions(OPT_PLAIN_SYSEX);
    }

    void trackStart(int32_t track, uint32_t length, int32_t channel) override;
    void trackEnd(int32_t track) override;
    void deltaTime(uint32_t ticks) override;
    void noteOff(int channel, int note, int velocity) override;
    void progress(int percent) override { tool::printProgress(stderr, percent); }

private:
    void write(const HeldNoteOff& off) {
        MidiFilter::noteOff(off.channel(), off.note(), off.release());
    }

    const Run& run_;
    std::shared_ptr<const LengthTable> table_;
    const std::vector<HeldNoteOff>* offs_ = nullptr;  // the note-offs of the track
    size_t next_ = 0;                                 // the first of them not yet written
    int64_t toDrop_ = 0;  // the track's own note-offs that the table stands for
};

void LengthFilter::trackStart(int32_t track, uint32_t length, int32_t channel) {
    offs_ = &table_->offsOf(track);
    next_ = 0;
    toDrop_ = table_->accountedNoteOffs(track);
    MidiFilter::trackStart(track, length, channel);
}

// A note-off due at the end of the delta comes before the events there,
// unless its note-on is one of them.
void LengthFilter::deltaTime(uint32_t ticks) {
    if (!writer_) return;
    const std::vector<HeldNoteOff>& offs = *offs_;
    uint64_t at = trackTime();
    const uint64_t to = at + ticks;
    for (; ticks > 0 && next_ < offs.size(); ++next_) {
        const HeldNoteOff& off = offs[next_];
        if (off.end() > to || (off.end() == to && off.start() == off.end())) break;
        const uint64_t tick = std::max<uint64_t>(off.end(), at);
        writer_->addDelta(uint32_t(tick - at));
        at = tick;
        write(off);
    }
    writer_->addDelta(uint32_t(to - at));
}

void LengthFilter::trackEnd(int32_t track) {
    const std::vector<HeldNoteOff>& offs = table_->offsOf(track);
    uint64_t at = trackTime();
    for (; writer_ && next_ < offs.size(); ++next_) {
        const HeldNoteOff& off = offs[next_];
        if (off.start() > trackTime()) continue;  // the copy never reached its note-on
        const uint64_t tick = std::max<uint64_t>(off.end(), at);
        writer_->addDelta(uint32_t(tick - at));
        at = tick;
        write(off);
    }
    MidiFilter::trackEnd(track);
}

void LengthFilter::noteOff(int channel, int note, int velocity) {
    if (run_.channels.chosen[channel & 0x0F] && toDrop_ > 0) {
        --toDrop_;
        return;
    }
    MidiFilter::noteOff(channel, note, velocity);
}

// ---- options ---------------------------------------------------------------

// The value is read as a number whatever it looks like.
tool::Option integerOption(const char* name, int match, int32_t& target) {
    return tool::valueOption(name, match, [&target](const char* value) {
        const long long n = std::strtoll(value, nullptr, 10);
        target = int32_t(std::clamp<long long>(n, INT32_MIN, INT32_MAX));
        return true;
    });
}

}  // namespace

int tool_main(int argc, char** argv) {
    Run run;
    const tool::Interface interface = {
        .name = "sqlength",
        .version = "1.0",
        .bareVersion = true,
        .bannerStream = stderr,
        .usageStream = stdout,
        .usage =
            {"sqlength stretches note length\n",
             "usage: [-stretch #][-increment #][-channel #[-#]][-min #][-max #] sqlength file.mid "
             "stretch.mid\n",
             "-version\tget program version\n",
             "-stretch #\tstretch note length by percentage # (1..500)\n",
             "-increment #\tstretch note length by adding # (-100..100)\n",
             "following options limit the notes which will be modified\n",
             "-channel #[-#]\tstretch only notes on listed channels or channel ranges "
             "(default:1-16)\n",
             "-minlen #\tstretch only if note length is larger than or equal to # midi units "
             "(default:0)\n",
             "-maxlen #\tstretch only if note length is smaller than or equal to # midi units "
             "(default:any)\n"},
        .options = {tool::versionOption(2), integerOption("-stretch", 2, run.stretch),
                    integerOption("-increment", 2, run.increment),
                    integerOption("-minlen", 3, run.minimum),
                    integerOption("-maxlen", 3, run.maximum),
                    tool::argumentsOption("-channel", 2,
                                          [&run](tool::Rest rest) {
                                              return takeChannelOption(rest, run.channels, stderr);
                                          })},
        .fileArgs = 2};
    std::shared_ptr<const LengthTable> table;
    const auto buildFilter = [&run, &table](const char* source) -> std::unique_ptr<MidiFilter> {
        run.channels.defaultToAll();
        table = pairedNotes(source, run);
        if (!table) return nullptr;
        return std::make_unique<LengthFilter>(source, run, table);
    };
    const auto buildTrackFilter = [&run, &table](const char* source) {
        return std::make_unique<LengthFilter>(source, run, table);
    };
    return tool::runConversion(interface, argc, argv,
                               {.buildFilter = buildFilter, .buildTrackFilter = buildTrackFilter});
}

}  // namespace sqlength
