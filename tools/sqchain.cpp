// sqchain: joins format 0 songs into one format 0 medley. Every input is read
// twice: a measuring pass (format, resolution, time of the last sounding
// event) and a copying pass at the common resolution. Each song is preceded
// by a marker and default settings; songs are one quarter note apart.
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <vector>

#include "smf/division.h"
#include "smf/frames_to_beats.h"
#include "smf/midi_reader.h"
#include "smf/midi_writer.h"
#include "tools/frame/conversion.h"

namespace sqchain {
namespace {

constexpr size_t kMaxInputs = 52;
constexpr int32_t kMaxDivision = 0x7FFF;  // above it the header means SMPTE time
// A song timed in frames joins as quarter notes under its tempo events, at the
// resolution of the other songs, or at this one (half a millisecond at 120
// beats per minute) when all are timed in frames.
constexpr int32_t kResolutionForFrames = 960;
constexpr char kMarker[] = "-- midi file added by sqchain --";

struct Run {
    int32_t common = 0;            // common resolution, 0 = none yet
    bool framesSeen = false;       // a song is timed in frames
    MidiWriter* writer = nullptr;  // absent while measuring
};

// Ticks per quarter note that all songs so far can be expressed in.
int32_t commonResolution(int32_t common, int32_t division) {
    if (common == 0) return division;
    if (common == division) return common;
    int32_t factor = 1;
    for (int32_t i = std::min(common, division); i >= 2; --i)
        if (common % i == 0 && division % i == 0) {
            factor = i;
            break;
        }
    if (factor > 1) {
        const int64_t multiple = int64_t(common) * (division / factor);
        if (multiple <= kMaxDivision) return int32_t(multiple);
    }
    return division > 1 ? division : common;
}

class ChainReader : public tool::ToolMessages<MidiReader> {
public:
    // Measuring pass: finds the end of the song and its resolution.
    ChainReader(const char* name, Run& run) : ToolMessages(name, nullptr), run_(run) {
        setOptions(OPT_GENERIC_CONTROLS | OPT_GENERIC_META | OPT_PLAIN_SYSEX);
    }
    // Copying pass: writes the song up to endTime at the common resolution.
    ChainReader(const char* name, Run& run, uint32_t endTime)
        : ToolMessages(name, nullptr), run_(run), endTime_(endTime) {
        setOptions(OPT_GENERIC_CONTROLS | OPT_PLAIN_SYSEX);
    }

    uint32_t endTime() const { return endTime_; }

    void progress(int percent) override { tool::printProgress(stderr, percent); }

    void header(uint32_t format, int32_t tracks, int32_t division) override {
        if (copying()) {
            if (timedInFrames()) frames_ = FramesToBeats::ofFile(fileName(), uint32_t(run_.common));
            return;
        }
        if (timedInFrames()) {
            std::fprintf(stdout, "%s: format %d, %d tracks, resolution %s\n", fileName(),
                         int(format), int(tracks), smpteDivisionText(division).c_str());
            run_.framesSeen = true;
            return;
        }
        std::fprintf(stdout, "%s: format %d, %d tracks, resolution %d\n", fileName(), int(format),
                     int(tracks), int(division));
        run_.common = commonResolution(run_.common, division);
    }

    void deltaTime(uint32_t ticks) override {
        if (!copying() || endTime_ < trackTime()) return;
        run_.writer->addDelta(scaled(trackTime() + uint64_t(ticks)) - scaled(trackTime()));
    }

    // meta events
    void metaEvent(int type, uint32_t length, const uint8_t* data) override {
        if (live()) out().meta(type, length, data);
    }
    void metaInFile(int type, FILE* stream, int32_t offset, uint32_t length) override {
        if (live()) out().metaFromFile(type, stream, offset, length);
    }
    void textEvent(int type, uint32_t length, const char*, const uint8_t* data) override {
        if (live()) out().meta(type, length, data);
    }
    void timeSignature(int numerator, uint32_t denominator, int clocks, int notes) override {
        if (live()) out().timeSignature(numerator, denominator, clocks, notes);
    }
    void tempo(uint32_t micros) override {
        if (live()) out().tempo(micros);
    }

    // channel messages; the sounding ones mark the end of the song
    void program(int channel, int value) override {
        if (live()) out().program(channel, value);
    }
    void control(int channel, int controller, int value) override {
        if (live()) out().control(channel, controller, value);
    }
    void noteOn(int channel, int note, int velocity) override {
        if (sounding()) out().noteOn(channel, note, velocity);
    }
    void noteOff(int channel, int note, int velocity) override {
        if (sounding()) out().noteOff(channel, note, velocity);
    }
    void pitchBend(int channel, int value) override {
        if (sounding()) out().pitchBend(channel, value);
    }
    void polyAftertouch(int channel, int note, int pressure) override {
        if (sounding()) out().polyAftertouch(channel, note, pressure);
    }
    void aftertouch(int channel, int pressure) override {
        if (sounding()) out().aftertouch(channel, pressure);
    }

    // system common and real time
    void songPosition(int value) override {
        if (live()) out().songPosition(value);
    }
    void songSelect(int song) override {
        if (live()) out().songSelect(song);
    }
    void tuneRequest() override {
        if (live()) out().tuneRequest();
    }
    void timingClock() override {
        if (live()) out().timingClock();
    }
    void startSong() override {
        if (live()) out().startSong();
    }
    void continueSong() override {
        if (live()) out().continueSong();
    }
    void stopSong() override {
        if (live()) out().stopSong();
    }
    void activeSensing() override {
        if (live()) out().activeSensing();
    }

    // system exclusive
    void sysex(uint32_t length, const uint8_t* data) override {
        if (sounding()) out().sysex(length, data);
    }
    void sysexInFile(FILE* stream, int32_t offset, uint32_t length) override {
        if (sounding()) out().sysexFromFile(stream, offset, length);
    }

private:
    bool copying() const { return run_.writer != nullptr; }
    // Copying, and not yet behind the song's last sounding event.
    bool live() const { return copying() && endTime_ >= trackTime(); }
    // A sounding event: measured while measuring, written while copying.
    bool sounding() {
        if (!copying()) endTime_ = trackTime();
        return live();
    }
    MidiWriter& out() const { return *run_.writer; }
    // Scaled from the song's absolute time, so truncation never accumulates.
    uint32_t scaled(uint64_t ticks) const {
        if (frames_) return frames_->beatTicksAt(uint32_t(std::min<uint64_t>(ticks, UINT32_MAX)));
        const int32_t own = division();
        if (own <= 0 || own == run_.common) return uint32_t(ticks);
        return uint32_t(ticks * uint64_t(run_.common) / uint64_t(own));
    }

    Run& run_;
    uint32_t endTime_ = 0;
    std::optional<FramesToBeats> frames_;
};

// The marker and the default settings that precede every song.
void writeSongStart(MidiWriter& out) {
    out.meta(6, uint32_t(std::strlen(kMarker)), reinterpret_cast<const uint8_t*>(kMarker));
    out.timeSignature(4, 4, 24, 8);
    out.tempo(500000);
    for (int channel = 0; channel < 16; ++channel) {
        if (channel != 9) out.program(channel, 0);
        out.volume(channel, 127);
        out.balance(channel, 64);
        out.reverb(channel, 13);
        out.chorus(channel, 13);
    }
}

bool fileExists(const char* name) {
    FILE* file = std::fopen(name, "rb");
    if (!file) return false;
    std::fclose(file);
    return true;
}

bool checkNames(const std::vector<const char*>& inputs, const char* output) {
    for (const char* input : inputs)
        if (std::strcmp(input, output) == 0) {
            std::fputs("cannot convert midi to one of the input files\n", stderr);
            return false;
        }
    if (inputs.size() > kMaxInputs) {
        std::fprintf(stderr, "too many input files (at most %d)\n", int(kMaxInputs));
        return false;
    }
    if (fileExists(output)) {
        std::fprintf(stderr, "output file %s already existing. aborting...\n", output);
        return false;
    }
    return true;
}

// Measures one input; false (with the reason printed) when it cannot join.
bool measure(const char* name, Run& run, uint32_t& endTime) {
    ChainReader reader(name, run);
    if (!reader.isOpen()) {
        tool::printOpenError(name, reader.openErrno());
        return false;
    }
    if (!reader.readFile()) {
        std::fprintf(stderr, "%s is not a correct midi\n", name);
        return false;
    }
    if (reader.format() != 0) {
        std::fprintf(stderr, "%s is format %d midi!\nConvert it to format 0 using sqmerge\n", name,
                     int(reader.format()));
        return false;
    }
    endTime = reader.endTime();
    return true;
}

// Copies one song; false only when it cannot be opened any more.
bool copySong(const char* name, Run& run, uint32_t endTime) {
    MidiWriter& out = *run.writer;
    writeSongStart(out);
    ChainReader reader(name, run, endTime);
    if (!reader.isOpen()) {
        tool::printOpenError(name, reader.openErrno());
        return false;
    }
    if (!reader.readFile()) tool::printReadError(stderr, name, long(reader.eventStart()));
    // Whatever followed the last sounding event gives way to one quarter note,
    // also for a song that ended without an end of track.
    out.dropDelta();
    out.addDelta(uint32_t(run.common));
    return true;
}

int writeMedley(const std::vector<const char*>& inputs, const std::vector<uint32_t>& endTimes,
                const char* output, Run& run) {
    std::unique_ptr<MidiWriter> writer = tool::createWriter(output);
    if (!writer) return 1;
    run.writer = writer.get();
    writer->header(0, 1, run.common);
    writer->startTrack();
    for (size_t i = 0; i < inputs.size(); ++i) {
        if (copySong(inputs[i], run, endTimes[i])) continue;
        // A medley with a song missing is no result.
        writer.reset();
        std::remove(output);
        return 1;
    }
    writer->endOfTrack();
    writer.reset();
    run.writer = nullptr;
    std::fprintf(stdout, "output written to %s:\n", output);
    Run check;
    ChainReader(output, check).readFile();
    return 0;
}

}  // namespace

int tool_main(int argc, char** argv) {
    Run run;
    const tool::Interface interface = {
        .name = "sqchain",
        .version = "1.1",
        .bannerStream = stdout,
        .usageStream = stderr,
        .usage = {"SqChain concatenates midi format 0 files to play sequentially\n",
                  "usage: SqChain file1.mid file2.mid ... result.mid\n"},
        .options = {tool::versionOption(2)},
        .fileArgs = 2};
    // Several inputs, one output.
    const tool::Parsed args = tool::parseArguments(interface, argc, argv);
    if (!args.run) return args.status;
    const std::vector<const char*> inputs(args.files.begin(), args.files.end() - 1);
    const char* output = args.files.back();
    if (!checkNames(inputs, output)) return 1;

    std::vector<uint32_t> endTimes(inputs.size(), 0);
    for (size_t i = 0; i < inputs.size(); ++i)
        if (!measure(inputs[i], run, endTimes[i])) return 1;
    if (run.framesSeen && run.common == 0) run.common = kResolutionForFrames;
    return writeMedley(inputs, endTimes, output, run);
}

}  // namespace sqchain
