// sqsplit: turns a format 0 file into format 1: a tempo track with every meta
// and system event, then one track per channel that is used. Every output
// track keeps all delta times, so all tracks keep the source's timing and
// length. One reading of the source writes the tempo track and holds the
// channel tracks in memory; a source too large for that is read once per
// output track instead. Either way the output and the messages are the same:
// the messages of the first reading are repeated for every channel track, as
// a reading of its own would print them.
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "smf/midi_reader.h"
#include "smf/midi_writer.h"
#include "smf/track_buffer.h"
#include "tools/frame/conversion.h"
#include "tools/split_pieces.h"

namespace sqsplit {
namespace {

constexpr int kTempoTrack = -1;
// The largest source whose channel tracks are held in memory while the tempo
// track is written, and the most text of warnings kept to be repeated.
constexpr int32_t kLargestHeldSource = 24'000'000;
constexpr size_t kMostHeldWarnings = 1'000'000;

// The channel tracks of the first reading, while they can be held.
struct HeldTracks {
    bool holding = false;
    std::unique_ptr<TrackBuffer> tracks[16];
    std::vector<std::string> warnings;  // of the reading, in their order
    size_t warningBytes = 0;

    void give_up() {
        holding = false;
        for (auto& track : tracks) track.reset();
        std::vector<std::string>().swap(warnings);
    }
};

struct Run {
    bool channelUsed[16] = {};
    bool failed = false;
    MidiWriter* writer = nullptr;
    HeldTracks held;
};

class SplitReader : public tool::ToolMessages<MidiReader, tool::kCommentedError> {
public:
    SplitReader(const char* name, int target, Run& run)
        : ToolMessages(name, nullptr), target_(target), run_(run) {
        setOptions(OPT_GENERIC_CONTROLS | OPT_GENERIC_META | OPT_PLAIN_SYSEX);
    }

    void error(const char* message) override {
        ToolMessages::error(message);
        run_.failed = true;
    }
    void warning(const char* message) override {
        ToolMessages::warning(message);
        if (run_.held.holding) keepWarning(message);
    }
    // Prints the warnings of the first reading again, for a track it wrote.
    void repeatWarnings() {
        for (const std::string& message : run_.held.warnings)
            ToolMessages::warning(message.c_str());
    }

    void header(uint32_t, int32_t, int32_t division) override {
        if (tempoPass()) out().header(1, 0, division);
        // Only the first chunk is split: a second chunk of a format 0 file
        // would land outside any output track.
        if (numTracks_ > 1) numTracks_ = 1;
    }
    void trackStart(int32_t track, uint32_t, int32_t) override {
        if (track == 1) out().startTrack();
    }
    void trackEnd(int32_t track) override {
        if (track != 1) return;
        out().endTrack();
        if (run_.held.holding)
            for (auto& held : run_.held.tracks)
                if (held) held->finish(trackTime());
    }
    void deltaTime(uint32_t ticks) override { out().addDelta(ticks); }

    // meta and system events belong to the tempo track
    void metaEvent(int type, uint32_t length, const uint8_t* data) override {
        if (tempoPass()) out().meta(type, length, data);
    }
    void metaInFile(int type, FILE* stream, int32_t offset, uint32_t length) override {
        if (tempoPass()) out().metaFromFile(type, stream, offset, length);
    }
    void songPosition(int value) override {
        if (tempoPass()) out().songPosition(value);
    }
    void songSelect(int song) override {
        if (tempoPass()) out().songSelect(song);
    }
    void tuneRequest() override {
        if (tempoPass()) out().tuneRequest();
    }
    void timingClock() override {
        if (tempoPass()) out().timingClock();
    }
    void startSong() override {
        if (tempoPass()) out().startSong();
    }
    void continueSong() override {
        if (tempoPass()) out().continueSong();
    }
    void stopSong() override {
        if (tempoPass()) out().stopSong();
    }
    void activeSensing() override {
        if (tempoPass()) out().activeSensing();
    }
    void sysex(uint32_t length, const uint8_t* data) override {
        if (tempoPass()) out().sysex(length, data);
    }
    void sysexInFile(FILE* stream, int32_t offset, uint32_t length) override {
        if (tempoPass()) out().sysexFromFile(stream, offset, length);
    }

    // channel events belong to their channel's track
    void program(int channel, int value) override {
        channelEvent(channel, [&](MidiWriter& w) { w.program(channel, value); });
    }
    void control(int channel, int controller, int value) override {
        channelEvent(channel, [&](MidiWriter& w) { w.control(channel, controller, value); });
    }
    void noteOn(int channel, int note, int velocity) override {
        channelEvent(channel, [&](MidiWriter& w) { w.noteOn(channel, note, velocity); });
    }
    void noteOff(int channel, int note, int velocity) override {
        channelEvent(channel, [&](MidiWriter& w) { w.noteOff(channel, note, velocity); });
    }
    void pitchBend(int channel, int value) override {
        channelEvent(channel, [&](MidiWriter& w) { w.pitchBend(channel, value); });
    }
    void polyAftertouch(int channel, int note, int pressure) override {
        channelEvent(channel, [&](MidiWriter& w) { w.polyAftertouch(channel, note, pressure); });
    }
    void aftertouch(int channel, int pressure) override {
        channelEvent(channel, [&](MidiWriter& w) { w.aftertouch(channel, pressure); });
    }

private:
    bool tempoPass() const { return target_ == kTempoTrack; }
    MidiWriter& out() const { return *run_.writer; }
    // The tempo pass notes which channels need a track of their own, and
    // writes their events into the tracks it holds.
    template <class Write>
    void channelEvent(int channel, Write write) {
        if (!tempoPass()) {
            if (channel == target_) write(out());
            return;
        }
        run_.channelUsed[channel & 0x0F] = true;
        if (run_.held.holding) write(heldTrack(channel & 0x0F).at(trackTime()));
    }
    TrackBuffer& heldTrack(int channel) {
        std::unique_ptr<TrackBuffer>& track = run_.held.tracks[channel];
        if (!track) track.reset(new (std::nothrow) TrackBuffer);
        if (track && track->isOpen()) return *track;
        // Without the memory for it, the channel tracks get readings of their own.
        run_.held.give_up();
        return scratch_;
    }
    void keepWarning(const char* message) {
        HeldTracks& held = run_.held;
        held.warningBytes += std::char_traits<char>::length(message);
        if (held.warningBytes > kMostHeldWarnings) return held.give_up();
        try {
            held.warnings.emplace_back(message);
        } catch (const std::bad_alloc&) {
            held.give_up();
        }
    }

    int target_;
    Run& run_;
    TrackBuffer scratch_;  // takes the events of a track given up halfway
};

// The source must be a readable format 0 file; says why not.
bool checkSource(const char* source) {
    MidiReader reader(source, nullptr);
    if (!reader.isOpen()) {
        tool::printOpenError(source, reader.openErrno());
        return false;
    }
    if (!reader.readHeader()) {
        std::fprintf(stderr, "file %s is not a valid standard midi file\n", source);
        return false;
    }
    if (reader.format() == 1) {
        std::fprintf(stderr, "file %s is already format 1\n", source);
        return false;
    }
    if (reader.format() != 0) {
        std::fprintf(stderr, "%s: cannot convert midi format %d to format 1\n", source,
                     int(reader.format()));
        return false;
    }
    return true;
}

bool splitPass(const char* source, int target, Run& run) {
    SplitReader reader(source, target, run);
    if (!reader.isOpen()) {
        tool::printOpenError(source, reader.openErrno());
        return false;
    }
    return reader.readFile() && !run.failed;
}

void announceChannel(int channel) {
    std::fprintf(stderr, "write track (channel %d)\n", channel + 1);
}

// The first reading writes the tempo track and, a source small enough,
// holds the channel tracks, which then follow it as if read one by one.
bool splitOnce(const char* source, Run& run) {
    SplitReader reader(source, kTempoTrack, run);
    if (!reader.isOpen()) {
        tool::printOpenError(source, reader.openErrno());
        return false;
    }
    run.held.holding = reader.fileSize() <= kLargestHeldSource;
    if (!reader.readFile() || run.failed) return false;
    for (int channel = 0; channel < 16 && run.held.holding; ++channel)
        if (run.channelUsed[channel] && !run.held.tracks[channel]->finished()) run.held.give_up();
    if (!run.held.holding) return true;
    for (int channel = 0; channel < 16; ++channel) {
        if (!run.channelUsed[channel]) continue;
        announceChannel(channel);
        reader.repeatWarnings();
        run.writer->appendTrack(run.held.tracks[channel]->chunk());
    }
    return true;
}

// The same from the parts of the track read on every core.
bool splitOnCores(const char* source, Run& run) {
    SplitPieces pieces;
    if (!pieces.read(source, kLargestHeldSource)) return false;
    SplitReader reader(source, kTempoTrack, run);
    if (!reader.isOpen() || !reader.readHeader()) return false;
    run.writer->startTrack();
    pieces.writeTempoEvents(*run.writer);
    for (int channel = 0; channel < 16; ++channel) {
        const std::span<const uint8_t> track = pieces.channelTrack(channel);
        if (track.empty()) continue;
        announceChannel(channel);
        run.writer->appendTrack(track);
    }
    return true;
}

bool split(const char* source, Run& run) {
    std::fputs("write tempo track\n", stderr);
    if (splitOnCores(source, run)) return true;
    if (!splitOnce(source, run)) return false;
    if (run.held.holding) return true;
    for (int channel = 0; channel < 16; ++channel) {
        if (!run.channelUsed[channel]) continue;
        announceChannel(channel);
        if (!splitPass(source, channel, run)) return false;
    }
    return true;
}

int convertToFormat1(Run& run, const char* source, const char* destination) {
    if (!checkSource(source)) return 1;
    std::unique_ptr<MidiWriter> writer = tool::createWriter(destination);
    if (!writer) return 1;
    run.writer = writer.get();
    const bool ok = split(source, run);
    writer.reset();
    if (!ok) return 1;
    std::fprintf(stderr, "output written to %s\n", destination);
    return 0;
}

}  // namespace

int tool_main(int argc, char** argv) {
    Run run;
    const tool::Interface interface = {
        .name = "sqsplit",
        .version = "1.3",
        .bannerStream = stdout,
        .usageStream = stderr,
        .usage = {"usage: sqsplit srcfile.mid dstfile.mid\n",
                  "split channels into separate tracks\n",
                  "This program only converts format 0 midi files.\n"},
        .options = {tool::versionOption(2)},
        .fileArgs = 2};
    // Not a filter: the source is read once for every output track.
    const auto ownConversion = [&run](const char* source, const char* destination) {
        return convertToFormat1(run, source, destination);
    };
    return tool::runConversion(interface, argc, argv, {.ownConversion = ownConversion});
}

}  // namespace sqsplit
