// sqprime: reset messages at the start of the song, an optional empty setup
// measure, and start values for every channel that the song leaves unset.
#include <cstdint>
#include <cstdio>
#include <memory>
#include <new>

#include "smf/midi_filter.h"
#include "tools/frame/conversion.h"

namespace sqprime {
namespace {

// Copies a song and puts extra events in front of what its tracks hold. The work hangs on
// PrimeFilter::trackStart, which writes the resets in track 1, then the start values of the
// track's channels, then the delay that makes room for the setup measure. To know which start
// values the song lacks, the filter reads the same input a second time through a PrimeScanner, on
// the first call of initChannel, and keeps the result for later tracks. The options are filled in
// by tool_main and only read by the filters.
constexpr int kDrumChannel = 9;
constexpr uint32_t kSetupQuarters = 4;  // one measure of 4/4

struct Options {
    bool xgReset = false;
    bool gsReset = false;
    bool gmReset = false;
    uint32_t setupQuarters = 0;  // kSetupQuarters with a setup measure
    bool initChannels = false;
};

// Which start values the song sets itself before each track's first note.
class PrimeScanner : public MidiReader {
public:
    explicit PrimeScanner(const char* name) : MidiReader(name, nullptr) {}

    // The flags cover the whole file and are not cleared between tracks: a channel that gets its
    // volume in one track counts as set in all of them.
    bool volumeSeen[16] = {};
    bool panSeen[16] = {};
    bool programSeen[16] = {};
    bool pitchBendSeen[16] = {};
    bool pitchBendRangeSeen[16] = {};

    void error(const char*) override { setAbort(); }  // the filter reports the same file
    void warning(const char*) override {}
    void volume(int channel, int) override { volumeSeen[channel & 0x0F] = true; }
    void balance(int channel, int) override { panSeen[channel & 0x0F] = true; }
    void program(int channel, int) override { programSeen[channel & 0x0F] = true; }
    void pitchBend(int channel, int) override { pitchBendSeen[channel & 0x0F] = true; }
    void pitchBendRange(int channel, int) override { pitchBendRangeSeen[channel & 0x0F] = true; }
    void noteOn(int, int, int) override { setStopTrack(); }
};

class PrimeFilter : public tool::ToolMessages<MidiFilter> {
public:
    PrimeFilter(const char* name, const Options& options) : ToolMessages(name), options_(options) {
        setOptions(OPT_GENERIC_CONTROLS);
    }

    void progress(int percent) override { tool::printProgress(stderr, percent); }
    void trackStart(int32_t track, uint32_t length, int32_t channel) override;
    // The song's own resets would undo the ones written at its start.
    void xgReset() override {}
    void gmReset() override {}
    void gsReset() override {}
    void gsExit() override {}

    virtual void initChannel(int channel);

private:
    const PrimeScanner* scanner();
    void writeResets();

    const Options& options_;
    std::unique_ptr<PrimeScanner> scanner_;
    // Kept apart from scanner_, which stays null after a failed open: without this flag the open
    // would be tried again for each channel.
    bool scanned_ = false;
};

void PrimeFilter::trackStart(int32_t track, uint32_t length, int32_t channel) {
    // The base class comes first, so that the additions below follow whatever it does to begin the
    // track.
    MidiFilter::trackStart(track, length, channel);
    if (!writer_) return;
    // The resets have to come before the start values, because a reset puts controllers and
    // programs back to their defaults.
    if (track == 1) writeResets();
    if (options_.initChannels) {
        // A track with several channels gets start values for all 16, a track with one channel
        // only for that one, and any other track none.
        if (channel == kMultiChannel)
            for (int c = 0; c < 16; ++c) initChannel(c);
        else if (channel >= 0 && channel < 16)
            initChannel(channel);
    }
    // Added last, so the resets and start values stay ahead of the gap and the song's own events
    // move behind it. With 480 ticks per quarter the gap is 4 * 480 = 1920 ticks; it goes into
    // every track written, which keeps the tracks aligned.
    if (options_.setupQuarters)
        writer_->addDelta(options_.setupQuarters * uint32_t(clockDivision()));
}

void PrimeFilter::writeResets() {
    if (options_.setupQuarters) writer_->timeSignature(4, 4, 24, 8);
    // With several flags set, all chosen resets go out in this order, so an XG or GS reset is not
    // undone by the GM one.
    if (options_.gmReset) writer_->gmReset();
    if (options_.xgReset) writer_->xgReset();
    if (options_.gsReset) writer_->gsReset();
}

const PrimeScanner* PrimeFilter::scanner() {
    if (!scanned_) {
        scanned_ = true;
        scanner_.reset(new (std::nothrow) PrimeScanner(fileName()));
        if (scanner_ && scanner_->isOpen())
            scanner_->readFile();
        else
            scanner_.reset();
    }
    return scanner_.get();
}

void PrimeFilter::initChannel(int channel) {
    const PrimeScanner* seen = scanner();
    int c;
    MidiWriter* w = channelTarget(channel, c);
    // Without a scan nobody knows what the song sets itself, so nothing is written. The flags are
    // looked up by the song's channel, while the events go to c, the channel that channelTarget
    // gives for it.
    if (!seen || !w) return;
    if (!seen->pitchBendRangeSeen[channel]) w->pitchBendRange(c, 2);
    // 8192 is the middle of the 14-bit bend range, so no bend; likewise 64 below is the middle of
    // the pan range.
    if (!seen->pitchBendSeen[channel]) w->pitchBend(c, 8192);
    if (!seen->volumeSeen[channel]) w->volume(c, 100);
    if (!seen->panSeen[channel]) w->balance(c, 64);
    if (!seen->programSeen[channel] && channel != kDrumChannel) w->program(c, 0);
}

}  // namespace

int tool_main(int argc, char** argv) {
    Options options;
    const tool::Interface interface = {
        .name = "sqprime",
        .version = "1.2",
        .bannerStream = stderr,
        .usageStream = stdout,
        .usage = {"sqprime adds a sysex reset commands and setup measure to beginning of a midi "
                  "file\n",
                  "usage: sqprime [-xg][-gs][-gm][-setup][-init] input.mid output.mid\n",
                  "-version\tget program version\n", "-xg\t\tadd XG reset command\n",
                  "-gs\t\tadd GS reset command\n", "-gm\t\tadd GM reset command\n",
                  "-setup\t\tinsert setup 4/4 measure\n", "-init\t\tinit channel settings\n"},
        .options = {tool::versionOption(2),
                    tool::flagOption("-xg", 0, options.xgReset),
                    tool::flagOption("-gs", 0, options.gsReset),
                    tool::flagOption("-gm", 0, options.gmReset),
                    {"-setup", 2, tool::OptionKind::Flag,
                     [&options](const char*) {
                         // Stores a length instead of a flag: 0 means no setup measure, and
                         // trackStart can multiply the value directly.
                         options.setupQuarters = kSetupQuarters;
                         return true;
                     }},
                    tool::flagOption("-init", 2, options.initChannels)},
        .fileArgs = 2};
    const auto buildFilter = [&options](const char* source) {
        return std::make_unique<PrimeFilter>(source, options);
    };
    // Each thread's filter looks up the song's start values for itself.
    return tool::runConversion(interface, argc, argv,
                               {.buildFilter = buildFilter, .buildTrackFilter = buildFilter});
}

}  // namespace sqprime
