// sqclick: puts a measure in front of a song in which a hi-hat counts the
// beats; every track moves one measure later.
#include <cstdint>
#include <cstdio>
#include <memory>

#include "smf/midi_filter.h"
#include "tools/frame/conversion.h"

namespace sqclick {
namespace {

constexpr int kDrumChannel = 9;
constexpr int kClosedHiHat = 42;

struct Meter {
    int numerator = 4;
    uint32_t denominator = 4;
};

// The time signature at tick 0, looked up before the copy: every track must
// move by the same measure, also the tracks read before the one that holds it.
class MeterScanner : public MidiReader {
public:
    explicit MeterScanner(const char* name) : MidiReader(name, nullptr) {}
    Meter meter;

    void error(const char*) override { setAbort(); }  // the copy reports the same file
    void warning(const char*) override {}
    void deltaTime(uint32_t ticks) override {
        if (ticks != 0) setStopTrack();
    }
    void timeSignature(int numerator, uint32_t denominator, int, int) override {
        if (trackTime() == 0) meter = {numerator, denominator};
    }
};

Meter meterAtStart(const char* name) {
    MeterScanner scanner(name);
    if (scanner.isOpen()) scanner.readFile();
    return scanner.meter;
}

class ClickFilter : public tool::ToolMessages<MidiFilter> {
public:
    ClickFilter(const char* name, const Meter& meter)
        : ToolMessages(name), numerator_(meter.numerator), denominator_(meter.denominator) {
        setOptions(OPT_GENERIC_CONTROLS);
    }

    void progress(int percent) override { tool::printProgress(stderr, percent); }
    void trackStart(int32_t track, uint32_t length, int32_t channel) override;
    void trackEnd(int32_t track) override;
    void deltaTime(uint32_t ticks) override;
    void noteOn(int channel, int note, int velocity) override;
    void endOfFile() override;

private:
    void placeMeasure();
    void writeClick(uint32_t measure);
    uint32_t measureLength() const;
    bool trackTakesClick() const {
        return trackChannel_ == kDrumChannel || trackChannel_ == kMultiChannel || format() == 0;
    }

    int numerator_;
    uint32_t denominator_;
    bool clickWritten_ = false;
    int32_t trackChannel_ = kNoChannel;
    bool measurePlaced_ = false;
};

void ClickFilter::trackStart(int32_t track, uint32_t length, int32_t channel) {
    trackChannel_ = channel;
    measurePlaced_ = false;
    MidiFilter::trackStart(track, length, channel);
}

// A track without notes and without any pause still gets its measure, so
// that its end moves too and a format 0 song keeps its count-in in its only track.
void ClickFilter::trackEnd(int32_t track) {
    placeMeasure();
    MidiFilter::trackEnd(track);
}

void ClickFilter::deltaTime(uint32_t ticks) {
    if (ticks != 0) placeMeasure();
    MidiFilter::deltaTime(ticks);
}

void ClickFilter::noteOn(int channel, int note, int velocity) {
    placeMeasure();
    MidiFilter::noteOn(channel, note, velocity);
}

void ClickFilter::endOfFile() {
    if (clickWritten_ || !writer_) return;
    writer_->startTrack();
    trackChannel_ = kDrumChannel;
    measurePlaced_ = false;
    placeMeasure();
    writer_->endTrack();
}

uint32_t ClickFilter::measureLength() const {
    if (denominator_ == 0) return 0;
    const uint64_t length = uint64_t(numerator_) * uint32_t(clockDivision()) * 4 / denominator_;
    return length > UINT32_MAX ? UINT32_MAX : uint32_t(length);
}

void ClickFilter::placeMeasure() {
    if (measurePlaced_ || !writer_) return;
    measurePlaced_ = true;
    const uint32_t measure = measureLength();
    if (!clickWritten_ && trackTakesClick()) {
        clickWritten_ = true;
        writeClick(measure);
    } else {
        writer_->addDelta(measure);
    }
}

void ClickFilter::writeClick(uint32_t measure) {
    const uint32_t beats = numerator_ > 0 ? uint32_t(numerator_) : 0;
    const uint32_t beat = beats ? measure / beats : 0;
    for (uint32_t i = 0; i < beats; ++i) {
        writer_->noteOn(kDrumChannel, kClosedHiHat, i == 0 ? 127 : 100);
        writer_->addDelta(beat / 2);
        writer_->noteOff(kDrumChannel, kClosedHiHat, 0);
        writer_->addDelta(beat - beat / 2);
    }
    if (uint64_t(beat) * beats < measure) writer_->addDelta(measure - beat * beats);
}

}  // namespace

int tool_main(int argc, char** argv) {
    const tool::Interface interface = {
        .name = "sqclick",
        .version = "1.1",
        .bannerStream = stderr,
        .usageStream = stderr,
        .usage = {"sqclick inserts a tact that counts in the tempo\n",
                  "usage: sqclick input.mid output.mid\n", "-version\tget program version\n"},
        .options = {tool::versionOption(2)},
        .fileArgs = 2};
    const auto buildFilter = [](const char* source) {
        return std::make_unique<ClickFilter>(source, meterAtStart(source));
    };
    return tool::runConversion(interface, argc, argv, {.buildFilter = buildFilter});
}

}  // namespace sqclick
