// sqsplit: turns a format 0 file into format 1: a tempo track with every meta
// and system event, then one track per channel that is used. The source is
// read once per output track; every pass keeps all delta times, so all tracks
// keep the source's timing and length.
#include <memory>
#include <new>

#include "smf/midi_reader.h"
#include "smf/midi_writer.h"
#include "tools/frame/conversion.h"

namespace sqsplit {
namespace {

constexpr int kTempoTrack = -1;

struct Run {
    bool channelUsed[16] = {};
    bool failed = false;
    MidiWriter* writer = nullptr;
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
        if (track == 1) out().endTrack();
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
        if (ownChannel(channel)) out().program(channel, value);
    }
    void control(int channel, int controller, int value) override {
        if (ownChannel(channel)) out().control(channel, controller, value);
    }
    void noteOn(int channel, int note, int velocity) override {
        if (ownChannel(channel)) out().noteOn(channel, note, velocity);
    }
    void noteOff(int channel, int note, int velocity) override {
        if (ownChannel(channel)) out().noteOff(channel, note, velocity);
    }
    void pitchBend(int channel, int value) override {
        if (ownChannel(channel)) out().pitchBend(channel, value);
    }
    void polyAftertouch(int channel, int note, int pressure) override {
        if (ownChannel(channel)) out().polyAftertouch(channel, note, pressure);
    }
    void aftertouch(int channel, int pressure) override {
        if (ownChannel(channel)) out().aftertouch(channel, pressure);
    }

private:
    bool tempoPass() const { return target_ == kTempoTrack; }
    MidiWriter& out() const { return *run_.writer; }
    // The tempo pass only notes which channels need a track of their own.
    bool ownChannel(int channel) {
        if (tempoPass()) run_.channelUsed[channel & 0x0F] = true;
        return channel == target_;
    }

    int target_;
    Run& run_;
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

bool split(const char* source, Run& run) {
    std::fputs("write tempo track\n", stderr);
    if (!splitPass(source, kTempoTrack, run)) return false;
    for (int channel = 0; channel < 16; ++channel) {
        if (!run.channelUsed[channel]) continue;
        std::fprintf(stderr, "write track (channel %d)\n", channel + 1);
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
