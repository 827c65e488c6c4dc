// sqslice: copies a part of a song, given in seconds or ticks, into a file
// whose timeline begins at the start of that part. Tempo, controller and
// program state from before the part arrives at its tick 0.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "tools/frame/conversion.h"
#include "transforms/channel_option.h"

namespace sqslice {
namespace {

// Means that no end time was given. timeOption() stops one below it, so a typed time is not
// mistaken for it.
constexpr uint32_t kNoEndTime = UINT32_MAX;
// Real ticks are not negative, so -1 can mark a tick that is still to be worked out.
constexpr int32_t kNotComputed = -1;
constexpr int32_t kEndOfSong = 2147483647;

// Settings from the command line plus the two ticks that the filter works out while it reads track
// 1. Ticks set by -units take precedence over the times, because a time is converted only while
// its tick is still kNotComputed.
struct Run {
    ChannelChoice channels;
    uint32_t startMs = 0;
    uint32_t endMs = kNoEndTime;
    int32_t startTick = kNotComputed;
    int32_t endTick = kNotComputed;
    bool quiet = false;
};

// Cuts by two means: deltaTime() writes just the time inside the part, and the event handlers
// decide what passes. State events from before the start pass without any time written, so they
// gather at output tick 0 in their original order and the latest value wins. Notes, bends and
// channel aftertouch from before the start are dropped.
class SliceFilter : public tool::ToolMessages<MidiFilter> {
public:
    SliceFilter(const char* name, Run& run) : ToolMessages(name), run_(run) {}

    void trackEnd(int32_t track) override;
    void deltaTime(uint32_t ticks) override;
    void rawEventInFile(int status, FILE* stream, int32_t offset, uint32_t length) override;
    void rawEvent(int status, uint32_t length, const uint8_t* data) override;
    void metaInFile(int type, FILE* stream, int32_t offset, uint32_t length) override;
    void metaEvent(int type, uint32_t length, const uint8_t* data) override;
    void timeSignature(int numerator, uint32_t denominator, int clocksPerClick,
                       int thirtySecondsPerQuarter) override;
    void tempo(uint32_t microsPerQuarter) override;
    void program(int channel, int program) override;
    void control(int channel, int controller, int value) override;
    void noteOn(int channel, int note, int velocity) override;
    void noteOff(int channel, int note, int velocity) override;
    void pitchBend(int channel, int value) override;
    void polyAftertouch(int channel, int note, int pressure) override;
    void aftertouch(int channel, int pressure) override;
    void sysexInFile(FILE* stream, int32_t offset, uint32_t length) override;
    void sysex(uint32_t length, const uint8_t* data) override;
    void progress(int percent) override;
    // Notes still sounding when the reading ends, also at a read error that
    // leaves the last track unfinished, are closed.
    bool readFile() override;

private:
    // A note whose note-off the track does not have would sound on for ever.
    void closeSoundingNotes();
    void resolveTicks(uint32_t delta);
    int32_t tickAtMs(uint32_t ms) const;
    bool beforeStart() const;
    bool atOrAfterEnd() const;
    bool selected(int channel) const { return run_.channels.chosen[channel & 0x0F]; }

    // Shared with tool_main. The ticks stored here during track 1 serve all later tracks.
    Run& run_;
    // Note-ons passed to the writer and not yet closed, per channel and key.
    uint32_t sounding_[16][128] = {};
};

int32_t SliceFilter::tickAtMs(uint32_t ms) const {
    const uint32_t tick = ticksAtMs(ms, 0);
    // Limited before the cast, since a larger value would turn negative and could look like a tick
    // not yet computed.
    return tick > uint32_t(kEndOfSong) ? kEndOfSong : int32_t(tick);
}

// Seconds become ticks while the first track (the tempo track) is read: a
// time is resolved at the delta that reaches it.
void SliceFilter::resolveTicks(uint32_t delta) {
    // Ticks times microseconds per quarter, divided by division times 1000, gives milliseconds.
    // With division 480 and tempo 500000, a delta of 960 is 480000000 / 480000 = 1000 ms. The
    // product is taken in 64 bits because a delta of 9600 already exceeds 32 bits.
    const uint64_t unit = uint64_t(clockDivision()) * 1000;
    uint64_t msAfter = trackTimeMs();
    // msRemainder() is added in the same unit as the product, so fractions of a millisecond from
    // earlier deltas are not lost. A zero division skips the step and avoids dividing by zero.
    if (unit > 0) msAfter += (msRemainder() + uint64_t(delta) * currentTempo()) / unit;
    // Tested at every delta of track 1 until it succeeds; one long delta can settle both start and
    // end. A start of 0 ms is settled by the first delta.
    if (run_.startTick == kNotComputed && msAfter >= run_.startMs)
        run_.startTick = tickAtMs(run_.startMs);
    if (run_.endTick == kNotComputed && run_.endMs != kNoEndTime && msAfter >= run_.endMs)
        run_.endTick = tickAtMs(run_.endMs);
}

void SliceFilter::deltaTime(uint32_t ticks) {
    // Comes before the clipping below, so the delta that reaches the start is already cut at it.
    if (currentTrack() == 1) resolveTicks(ticks);
    // With no start tick yet, the whole delta lies before the part and no time is written.
    if (run_.startTick == kNotComputed || !writer_) return;
    const uint64_t previous = trackTime();
    // Writes the overlap of this delta with the part. For a part from 100 to 300, a delta of 50 at
    // tick 80 writes 130 - 100 = 30, one of 100 at tick 250 writes 300 - 250 = 50, and one that
    // ends before 100 writes nothing.
    const uint64_t from = std::max<uint64_t>(previous, uint64_t(run_.startTick));
    uint64_t to = previous + ticks;
    if (run_.endTick != kNotComputed) to = std::min<uint64_t>(to, uint64_t(run_.endTick));
    if (to > from) writer_->addDelta(uint32_t(to - from));
}

void SliceFilter::trackEnd(int32_t track) {
    if (track == 1) {
        // Track 1 may end before the requested times are reached. Both ticks are fixed here at the
        // latest, so the tracks that follow compare ticks and not milliseconds.
        if (run_.startTick == kNotComputed) run_.startTick = tickAtMs(run_.startMs);
        if (run_.endTick == kNotComputed)
            run_.endTick = run_.endMs == kNoEndTime ? kEndOfSong : tickAtMs(run_.endMs);
    }
    // The note-offs have to be written before MidiFilter::trackEnd finishes the track.
    closeSoundingNotes();
    MidiFilter::trackEnd(track);
}

bool SliceFilter::readFile() {
    const bool complete = MidiFilter::readFile();
    // After a regular track end the counts are already zero and this does nothing. The result is
    // saved first, so closing notes does not change what is reported.
    closeSoundingNotes();
    return complete;
}

// Sends one note-off for every open note-on, so a key struck twice is closed twice. It calls
// MidiFilter::noteOff directly: the override lowers the count too, and the second decrement would
// wrap the unsigned count below zero.
void SliceFilter::closeSoundingNotes() {
    for (int channel = 0; channel < 16; ++channel)
        for (int note = 0; note < 128; ++note)
            for (; sounding_[channel][note] > 0; --sounding_[channel][note])
                MidiFilter::noteOff(channel, note, 0);
}

// Until the ticks are known (only inside the first track) the song time decides.
bool SliceFilter::beforeStart() const {
    if (run_.startTick == kNotComputed) return trackTimeMs() < run_.startMs;
    // Together with atOrAfterEnd() this makes the start inclusive and the end exclusive: in a part
    // from 100 to 300 an event at 100 is kept and one at 300 is dropped.
    return trackTime() < uint32_t(run_.startTick);
}

bool SliceFilter::atOrAfterEnd() const {
    if (run_.endTick == kNotComputed)
        return run_.endMs != kNoEndTime && trackTimeMs() >= run_.endMs;
    return trackTime() >= uint32_t(run_.endTick);
}

// This handler and those up to sysex() test the end alone. They are given no channel to check
// against the selection, and what lies before the start is let through to tick 0.
void SliceFilter::rawEventInFile(int status, FILE* stream, int32_t offset, uint32_t length) {
    if (!atOrAfterEnd()) MidiFilter::rawEventInFile(status, stream, offset, length);
}
void SliceFilter::rawEvent(int status, uint32_t length, const uint8_t* data) {
    if (!atOrAfterEnd()) MidiFilter::rawEvent(status, length, data);
}
void SliceFilter::metaInFile(int type, FILE* stream, int32_t offset, uint32_t length) {
    if (!atOrAfterEnd()) MidiFilter::metaInFile(type, stream, offset, length);
}
void SliceFilter::metaEvent(int type, uint32_t length, const uint8_t* data) {
    if (!atOrAfterEnd()) MidiFilter::metaEvent(type, length, data);
}
void SliceFilter::timeSignature(int numerator, uint32_t denominator, int clocksPerClick,
                                int thirtySecondsPerQuarter) {
    if (!atOrAfterEnd())
        MidiFilter::timeSignature(numerator, denominator, clocksPerClick, thirtySecondsPerQuarter);
}
void SliceFilter::tempo(uint32_t microsPerQuarter) {
    if (!atOrAfterEnd()) MidiFilter::tempo(microsPerQuarter);
}
void SliceFilter::sysexInFile(FILE* stream, int32_t offset, uint32_t length) {
    if (!atOrAfterEnd()) MidiFilter::sysexInFile(stream, offset, length);
}
void SliceFilter::sysex(uint32_t length, const uint8_t* data) {
    if (!atOrAfterEnd()) MidiFilter::sysex(length, data);
}

// Lacks a test for the start, so the instrument chosen earlier is in force when the part begins.
// The same goes for control().
void SliceFilter::program(int channel, int value) {
    if (selected(channel) && !atOrAfterEnd()) MidiFilter::program(channel, value);
}
void SliceFilter::control(int channel, int controller, int value) {
    if (selected(channel) && !atOrAfterEnd()) MidiFilter::control(channel, controller, value);
}
void SliceFilter::polyAftertouch(int channel, int note, int pressure) {
    if (selected(channel) && !atOrAfterEnd()) MidiFilter::polyAftertouch(channel, note, pressure);
}
void SliceFilter::pitchBend(int channel, int value) {
    // Unlike programs and controllers, bends from before the start are not carried into the part.
    if (selected(channel) && !beforeStart() && !atOrAfterEnd())
        MidiFilter::pitchBend(channel, value);
}
void SliceFilter::aftertouch(int channel, int pressure) {
    if (selected(channel) && !beforeStart() && !atOrAfterEnd())
        MidiFilter::aftertouch(channel, pressure);
}

void SliceFilter::noteOn(int channel, int note, int velocity) {
    if (!selected(channel) || beforeStart() || atOrAfterEnd()) return;
    // Counted just for notes that really go to the output, since noteOff() and
    // closeSoundingNotes() rely on this number.
    ++sounding_[channel & 0x0F][note & 0x7F];
    MidiFilter::noteOn(channel, note, velocity);
}

// A note-off after the end still closes its note, at the end.
void SliceFilter::noteOff(int channel, int note, int velocity) {
    uint32_t& count = sounding_[channel & 0x0F][note & 0x7F];
    // A zero count means that the note-on was not passed. A note from 80 to 150 in a part starting
    // at 100 loses its note-on, and so its note-off is dropped too. For a part ending at 300, a
    // note-off at 350 is written at output tick 200, because deltaTime() adds no time after the
    // end.
    if (!selected(channel) || beforeStart() || count == 0) return;
    --count;
    MidiFilter::noteOff(channel, note, velocity);
}

void SliceFilter::progress(int percent) {
    if (!run_.quiet) tool::printProgress(stderr, percent);
}

// ---- options ---------------------------------------------------------------

// "-from 1.5": seconds with a fraction, as whole milliseconds.
tool::Option timeOption(const char* name, const char* missing, uint32_t& ms) {
    // The handler keeps a reference to ms, so the variable has to live as long as the option.
    return tool::argumentsOption(name, 2, [missing, &ms](tool::Rest rest) {
        // Requiring a digit rules out a negative time and a following option taken for a time.
        if (rest.empty() || !tool::startsWithDigit(rest[0])) {
            std::fputs(missing, stderr);
            return tool::Taken{};
        }
        const double value = std::strtod(rest[0], nullptr) * 1000;
        // Limited before the cast, as converting a double beyond the range of uint32_t is
        // undefined. The fraction of a millisecond is cut off: 1.5 gives 1500.
        ms = value >= double(kNoEndTime - 1) ? kNoEndTime - 1 : uint32_t(value);
        return tool::Taken{1};
    });
}

int32_t clampedTick(long value) {
    return value > kEndOfSong ? kEndOfSong : value < 0 ? kNotComputed : int32_t(value);
}

// "-units a-b" or "-units a".
tool::Taken takeUnits(tool::Rest rest, Run& run) {
    const bool digit = !rest.empty() && tool::startsWithDigit(rest[0]);
    if (digit) {
        char* end = nullptr;
        // strtol stops at the hyphen, so "100-300" gives first = 100 and leaves end at "-300".
        const long first = std::strtol(rest[0], &end, 10);
        long last = 0;
        bool pair = false;
        if (*end == '-') {
            char* after = nullptr;
            last = std::strtol(end + 1, &after, 10);
            // If no number follows the hyphen, after stays at end + 1 and "100-" is read like
            // "100".
            pair = after != end + 1;
        }
        // A range has to contain at least one tick: "300-300" and "300-100" go to the error below.
        if (!pair || first < last) {
            run.startTick = clampedTick(first);
            // Without a second number the end stays open, and -till or the end of the song decides
            // it in the filter.
            run.endTick = pair ? clampedTick(last) : kNotComputed;
            return tool::Taken{1};
        }
    }
    std::fputs("option -units needs range parameter (units from-till)\n", stderr);
    // Drops ticks from an earlier -units as well, which leaves the choice to the -from and -till
    // times.
    run.startTick = run.endTick = kNotComputed;
    return tool::Taken{digit ? 1 : 0};
}

}  // namespace

int tool_main(int argc, char** argv) {
    Run run;
    const tool::Interface interface = {
        .name = "sqslice",
        .version = "1.5",
        .bannerStream = stderr,
        .usageStream = stderr,
        .usage = {"sqslice copies a part of a midi song into a new file\n",
                  "usage: SqSlice [-q][-ch #[-#]][-from #][-till #][-units] file.mid "
                  "cutfile.mid\n",
                  "-version\tget program version\n", "-q\t\tbe quiet\n",
                  "-channel c[-d]\tcopy only selected channels c..d (1-16) to output\n",
                  "-from #\t\tstart cut at second # (default: 0.0)\n",
                  "-till #\t\tend cut at second # (default: end of song)\n",
                  "-units #-#\tcut range between units # - #\n"},
        .options =
            {tool::versionOption(2), tool::flagOption("-q", 0, run.quiet),
             tool::argumentsOption(
                 "-channel", 2,
                 [&run](tool::Rest rest) { return takeChannelOption(rest, run.channels, stderr); }),
             timeOption("-from", "option -from needs a time parameter (seconds)\n", run.startMs),
             timeOption("-start", "option -from needs a time parameter (seconds)\n", run.startMs),
             timeOption("-till", "option -till needs a time parameter (seconds)\n", run.endMs),
             timeOption("-end", "option -till needs a time parameter (seconds)\n", run.endMs),
             tool::argumentsOption("-units", 2,
                                   [&run](tool::Rest rest) { return takeUnits(rest, run); })},
        .fileArgs = 2};
    const auto buildFilter = [&run](const char* source) {
        // Done when the filter is built, so that it follows the reading of -channel.
        run.channels.defaultToAll();
        auto filter = std::make_unique<SliceFilter>(source, run);
        filter->setOptions(OPT_GENERIC_CONTROLS | OPT_PLAIN_SYSEX);
        return filter;
    };
    // No builder for single tracks is passed: every later track needs the ticks that track 1
    // leaves in run, so one filter has to read the tracks in order.
    return tool::runConversion(interface, argc, argv, {.buildFilter = buildFilter});
}

}  // namespace sqslice
