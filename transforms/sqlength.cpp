// sqlength: changes note durations by a percentage and/or a number of ticks,
// for notes on chosen channels with a length inside chosen limits. Only
// note-offs move: the notes are loaded with their ends first, then the song
// is copied with the note-offs of the chosen channels written at the new ends.
#include <algorithm>
#include <cstdlib>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "events/event_collector.h"
#include "tools/frame/conversion.h"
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
// Ticks are song ticks, the same in every track.
struct HeldNoteOff {
    uint32_t start;
    uint32_t end;
    int channel;  // 0..15
    int note;
    int release;
};

// All notes of the song with their ends, in song-time order, so that each
// note-off read on a chosen channel is accounted for: it closes a note that is
// kept here, or, closing none, is kept as it is.
class LengthTable : public EventCollector {
public:
    LengthTable(const char* name, const Run& run);

    void noteOn(int channel, int note, int velocity) override;
    void noteOff(int channel, int note, int velocity) override;
    void handleEvent(Event* event) override;
    void unmatchedNoteOff() override;
    void openNotesAtEnd() override;
    void outOfMemory() override;

    // The new ends, each track's note-offs in the order of their ticks.
    void changeLengths();
    // The note-offs of a track, and how many of its own note-offs they stand for.
    std::vector<HeldNoteOff>& track(int32_t number);
    int64_t accountedNoteOffs(int32_t number) const;

private:
    bool chosen(int channel) const { return run_.channels.chosen[channel & 0x0F]; }
    std::vector<NoteEvent*>& openOf(int channel, int note) {
        return open_[(channel & 0x0F) * 128 + (note & 0x7F)];
    }
    uint32_t changedEnd(uint32_t start, uint32_t end) const;

    const Run& run_;
    std::vector<std::unique_ptr<NoteEvent>> notes_;  // handed over, in that order
    // The notes closed by a note-off of the song: its release velocity and track.
    struct Closing {
        int release;
        int32_t track;
    };
    std::unordered_map<const NoteEvent*, Closing> closings_;
    std::unordered_set<const NoteEvent*> neverStopped_;
    std::vector<std::vector<NoteEvent*>> open_;     // by channel and key
    std::vector<std::vector<HeldNoteOff>> tracks_;  // index: track number
    std::vector<int64_t> accounted_;
    int pendingChannel_ = 0, pendingNote_ = 0, pendingRelease_ = 0;
};

LengthTable::LengthTable(const char* name, const Run& run)
    : EventCollector(name, "N"), run_(run), open_(16 * 128) {
    setDeleteAfterHandling(false);
    setOptions(OPT_PLAIN_SYSEX);
}

std::vector<HeldNoteOff>& LengthTable::track(int32_t number) {
    if (number < 0) number = 0;
    if (size_t(number) >= tracks_.size()) tracks_.resize(size_t(number) + 1);
    return tracks_[size_t(number)];
}

int64_t LengthTable::accountedNoteOffs(int32_t number) const {
    return number >= 0 && size_t(number) < accounted_.size() ? accounted_[size_t(number)] : 0;
}

void LengthTable::noteOn(int channel, int note, int velocity) {
    const int32_t before = list_.count();
    EventCollector::noteOn(channel, note, velocity);
    if (list_.count() > before)
        openOf(channel, note).push_back(static_cast<NoteEvent*>(list_.at(list_.count() - 1)));
}

void LengthTable::noteOff(int channel, int note, int velocity) {
    if (chosen(channel)) {
        if (accounted_.size() <= size_t(currentTrack()))
            accounted_.resize(size_t(currentTrack()) + 1);
        ++accounted_[size_t(currentTrack())];
    }
    pendingChannel_ = channel;
    pendingNote_ = note;
    pendingRelease_ = velocity;
    EventCollector::noteOff(channel, note, velocity);
    // Handed-over notes stay alive with this table, so the one just closed
    // is found among the open ones.
    std::vector<NoteEvent*>& open = openOf(channel, note);
    const auto closed =
        std::find_if(open.begin(), open.end(), [](const NoteEvent* n) { return n->hasStop(); });
    if (closed == open.end()) return;
    closings_[*closed] = {velocity, currentTrack()};
    open.erase(closed);
}

void LengthTable::handleEvent(Event* event) {
    NoteEvent* note = static_cast<NoteEvent*>(event);
    try {
        notes_.emplace_back(note);
    } catch (const std::bad_alloc&) {
        delete note;
        outOfMemory();
    }
}

void LengthTable::unmatchedNoteOff() {
    if (!chosen(pendingChannel_)) return;
    const uint32_t tick = trackTime();
    track(currentTrack()).push_back({tick, tick, pendingChannel_, pendingNote_, pendingRelease_});
}

// Notes the song never stops get no note-off from here either.
void LengthTable::openNotesAtEnd() {
    for (int32_t i = 0; i < list_.count(); ++i)
        if (!list_.at(i)->isComplete()) neverStopped_.insert(static_cast<NoteEvent*>(list_.at(i)));
}

void LengthTable::outOfMemory() {
    std::fputs("out of memory\n", stderr);
    setAbort();
}

uint32_t LengthTable::changedEnd(uint32_t start, uint32_t end) const {
    int64_t length = int64_t(end) - start;
    auto inLimits = [this](int64_t l) { return l >= run_.minimum && l <= run_.maximum; };
    if (run_.stretch > 0 && run_.stretch != 100 && inLimits(length))
        length = std::max<int64_t>(length * run_.stretch / 100, 1);
    if (run_.increment != 0 && inLimits(length))
        length = std::max<int64_t>(length + run_.increment, 1);
    return uint32_t(std::min<int64_t>(start + length, UINT32_MAX));
}

void LengthTable::changeLengths() {
    // A note-off stays in the track it was read from, even when it closes a
    // note of another track.
    for (const std::unique_ptr<NoteEvent>& note : notes_) {
        const auto closing = closings_.find(note.get());
        if (!chosen(note->channel - 1) || closing == closings_.end() ||
            neverStopped_.count(note.get()))
            continue;
        track(closing->second.track)
            .push_back({note->startTick, changedEnd(note->startTick, note->stopTick),
                        note->channel - 1, note->note, closing->second.release});
    }
    for (std::vector<HeldNoteOff>& notes : tracks_)
        std::stable_sort(notes.begin(), notes.end(),
                         [](const HeldNoteOff& a, const HeldNoteOff& b) { return a.end < b.end; });
}

class LengthFilter : public tool::ToolMessages<MidiFilter> {
public:
    // The filter keeps the table of new ends it writes.
    LengthFilter(const char* name, const Run& run, std::unique_ptr<LengthTable> table)
        : ToolMessages(name), run_(run), table_(std::move(table)) {
        setOptions(OPT_PLAIN_SYSEX);
    }

    void trackStart(int32_t track, uint32_t length, int32_t channel) override;
    void trackEnd(int32_t track) override;
    void deltaTime(uint32_t ticks) override;
    void noteOff(int channel, int note, int velocity) override;
    void progress(int percent) override { tool::printProgress(stderr, percent); }

private:
    void write(const HeldNoteOff& off) { MidiFilter::noteOff(off.channel, off.note, off.release); }

    const Run& run_;
    std::unique_ptr<LengthTable> table_;
    size_t next_ = 0;     // the first note-off of the track not yet written
    int64_t toDrop_ = 0;  // the track's own note-offs that the table stands for
};

void LengthFilter::trackStart(int32_t track, uint32_t length, int32_t channel) {
    next_ = 0;
    toDrop_ = table_->accountedNoteOffs(track);
    MidiFilter::trackStart(track, length, channel);
}

// A note-off due at the end of the delta comes before the events there,
// unless its note-on is one of them.
void LengthFilter::deltaTime(uint32_t ticks) {
    if (!writer_) return;
    const std::vector<HeldNoteOff>& offs = table_->track(currentTrack());
    uint64_t at = trackTime();
    const uint64_t to = at + ticks;
    for (; ticks > 0 && next_ < offs.size(); ++next_) {
        const HeldNoteOff& off = offs[next_];
        if (off.end > to || (off.end == to && off.start == off.end)) break;
        const uint64_t tick = std::max<uint64_t>(off.end, at);
        writer_->addDelta(uint32_t(tick - at));
        at = tick;
        write(off);
    }
    writer_->addDelta(uint32_t(to - at));
}

void LengthFilter::trackEnd(int32_t track) {
    const std::vector<HeldNoteOff>& offs = table_->track(track);
    uint64_t at = trackTime();
    for (; writer_ && next_ < offs.size(); ++next_) {
        const HeldNoteOff& off = offs[next_];
        if (off.start > trackTime()) continue;  // the copy never reached its note-on
        const uint64_t tick = std::max<uint64_t>(off.end, at);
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
    const auto buildFilter = [&run](const char* source) -> std::unique_ptr<MidiFilter> {
        run.channels.defaultToAll();
        auto table = std::make_unique<LengthTable>(source, run);
        if (!tool::readAhead(*table, source)) return nullptr;
        table->changeLengths();
        return std::make_unique<LengthFilter>(source, run, std::move(table));
    };
    return tool::runConversion(interface, argc, argv, {.buildFilter = buildFilter});
}

}  // namespace sqlength
