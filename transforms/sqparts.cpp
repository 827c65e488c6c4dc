// sqparts: rewrites a song as format 1 with every mixed track split: one
// track per channel, on drum channels one per drum note, optionally one per
// program. With only a source file it lists what each track uses.
#include <cctype>
#include <cstdio>
#include <memory>
#include <new>
#include <string>

#include "smf/midi_filter.h"
#include "smf/names.h"
#include "tools/frame/conversion.h"
#include "tools/frame/leading_number.h"
#include "transforms/sqparts_profile.h"

namespace sqparts {
namespace {

// Selection values that let everything or nothing through.
constexpr int kAny = -1;
constexpr int kNoNoteChannel = 16;
constexpr int kNoControlChannel = 128;
constexpr int kNoProgram = 128;
constexpr int kNoNote = 128;

struct Options {
    bool drumChannels[16] = {};
    bool drumChannelGiven = false;
    bool drumSplit = false;
    bool programSplit = false;
    bool names = false;
    bool verbose = false;
};

// What one pass lets through.
struct Selection {
    bool other = true;
    int noteChannel = kAny;
    int controlChannel = kAny;
    int program = kAny;
    int note = kAny;
    std::string trackName;
};

class PartsFilter : public MidiFilter {
public:
    PartsFilter(const char* name, const Options& options, const char* source)
        : MidiFilter(name), options_(options), source_(source) {
        setOptions(OPT_GENERIC_CONTROLS | OPT_GENERIC_META | OPT_PLAIN_SYSEX | OPT_RAW_SYSTEM);
    }

    // Writes track i of the source as one output track.
    void pass(int32_t track, const Selection& selection) {
        track_ = track;
        selection_ = selection;
        setPosition(0);
        readUpToTrack(*this, track);
    }

    void error(const char* message) override {
        std::fprintf(stderr, "error in %s: %s\n", source_, message);
        setAbort();
    }
    void header(uint32_t, int32_t, int32_t) override {}
    void trackStart(int32_t track, uint32_t length, int32_t channel) override;
    void trackEnd(int32_t track) override {
        if (track == track_) MidiFilter::trackEnd(track);
    }
    void rawEvent(int status, uint32_t length, const uint8_t* data) override {
        if (selection_.other) MidiFilter::rawEvent(status, length, data);
    }
    void rawEventInFile(int status, FILE* stream, int32_t offset, uint32_t length) override {
        if (selection_.other) MidiFilter::rawEventInFile(status, stream, offset, length);
    }
    void program(int channel, int program) override;
    void control(int channel, int controller, int value) override {
        if (controlPasses(channel)) MidiFilter::control(channel, controller, value);
    }
    void noteOn(int channel, int note, int velocity) override {
        noteProgram_[channel][note & 0x7F] = program_[channel];
        if (notePasses(channel, note, program_[channel]))
            MidiFilter::noteOn(channel, note, velocity);
    }
    // A note that sounds across a program change ends in the track it began in.
    void noteOff(int channel, int note, int velocity) override {
        int& started = noteProgram_[channel][note & 0x7F];
        const int program = started >= 0 ? started : program_[channel];
        started = -1;
        if (notePasses(channel, note, program)) MidiFilter::noteOff(channel, note, velocity);
    }
    void pitchBend(int channel, int value) override {
        if (controlPasses(channel)) MidiFilter::pitchBend(channel, value);
    }
    void polyAftertouch(int channel, int note, int pressure) override {
        if (controlPasses(channel)) MidiFilter::polyAftertouch(channel, note, pressure);
    }
    void aftertouch(int channel, int pressure) override {
        if (controlPasses(channel)) MidiFilter::aftertouch(channel, pressure);
    }

private:
    bool controlPasses(int channel) const {
        return selection_.controlChannel == kAny || selection_.controlChannel == channel;
    }
    bool notePasses(int channel, int note, int program) const {
        return (selection_.noteChannel == kAny || selection_.noteChannel == channel) &&
               (selection_.program == kAny || selection_.program == program) &&
               (selection_.note == kAny || selection_.note == note);
    }

    const Options& options_;
    const char* source_;
    int32_t track_ = 0;
    Selection selection_;
    int program_[16] = {};
    int noteProgram_[16][128];  // program at the note-on of a sounding note, -1 = none
};

void PartsFilter::trackStart(int32_t track, uint32_t length, int32_t channel) {
    if (track != track_) return setStopTrack();
    for (int& program : program_) program = 0;
    for (auto& notes : noteProgram_)
        for (int& program : notes) program = -1;
    MidiFilter::trackStart(track, length, channel);
    const std::string& name = selection_.trackName;
    if (writer_ && !name.empty())
        writer_->meta(0x03, uint32_t(name.size()), reinterpret_cast<const uint8_t*>(name.data()));
}

void PartsFilter::program(int channel, int program) {
    const bool passes =
        options_.programSplit
            ? (selection_.noteChannel == kAny || selection_.noteChannel == channel) &&
                  (selection_.program == kAny || selection_.program == program)
            : controlPasses(channel);
    if (passes) MidiFilter::program(channel, program);
    program_[channel] = program;
}

// The output tracks of one split input track, in their order.
class SplitPlan {
public:
    SplitPlan(const TrackProfile& profile, const Options& options, int32_t track)
        : profile_(profile), options_(options), track_(track) {}

    template <class Write>
    void forEachTrack(Write write) {
        const int only = profile_.onlyChannel();
        if (profile_.other) {
            Selection s{true, kNoNoteChannel, kNoControlChannel, kNoProgram, kNoNote, {}};
            if (track_ >= 2 && profile_.channelCount() <= 1 && only >= 0) {
                s.controlChannel = only;
                controlsPlaced_ = true;
            }
            emit(write, s);
        }
        for (int channel = 0; channel < 16; ++channel)
            if (profile_.channels[channel]) channelTracks(write, channel);
    }

private:
    template <class Write>
    void emit(Write& write, const Selection& s) {
        write(s);
        first_ = false;
    }

    template <class Write>
    void channelTracks(Write& write, int channel) {
        if (!controlsPlaced_ && profile_.controls[channel])
            emit(write, Selection{false, channel, channel, kNoProgram, kNoNote, {}});
        const bool byProgram = options_.programSplit && profile_.programVariety();
        if (!byProgram) return noteTracks(write, channel, kAny);
        for (int program = 0; program < 128; ++program)
            if (profile_.programs[channel][program]) noteTracks(write, channel, program);
    }

    template <class Write>
    void noteTracks(Write& write, int channel, int program) {
        const bool byDrum =
            options_.drumSplit && profile_.drumVariety() && options_.drumChannels[channel];
        if (!byDrum) {
            Selection s{first_, channel, kNoControlChannel, program, kAny, {}};
            if (options_.names && program >= 0 && program <= 127)
                if (const char* name = gmVoiceName(channel, program)) s.trackName = name;
            return emit(write, s);
        }
        for (int note = 0; note < 128; ++note) {
            if (!profile_.drumNotes[channel][note]) continue;
            Selection s{first_, channel, kNoControlChannel, program, note, {}};
            if (options_.names) s.trackName = drumName(note);
            emit(write, s);
        }
    }

    const TrackProfile& profile_;
    const Options& options_;
    int32_t track_;
    bool first_ = true;
    bool controlsPlaced_ = false;
};

bool needsSplit(const TrackProfile& profile, const Options& options) {
    return (options.drumSplit && profile.drumVariety()) ||
           (options.programSplit && profile.programVariety()) || profile.channelCount() > 1;
}

tool::Taken takeDrumChannels(Options& options, tool::Rest rest) {
    tool::Taken taken;
    for (; size_t(taken.count) < rest.size(); ++taken.count) {
        const char* next = rest[size_t(taken.count)];
        if (!tool::startsWithDigit(next)) break;
        uint32_t channel = 0;
        const char* after = readLeadingNumber(next, channel);
        if (*after != '\0' || channel < 1 || channel > 16) {
            std::fprintf(stderr, "invalid drum channel %s, must be 1-16\n", next);
            continue;
        }
        options.drumChannels[channel - 1] = true;
        options.drumChannelGiven = true;
    }
    if (taken.count == 0)
        std::fputs("option -channel needs drum channel number(s) as parameter\n", stderr);
    return taken;
}

void applyDefaults(Options& options) {
    if (!options.drumChannelGiven) options.drumChannels[9] = true;
    if (!options.drumSplit && !options.programSplit) options.drumSplit = true;
}

struct Job {
    const char* source;
    const char* destination;  // null: listing only
    Options options;
};

int run(Job& job) {
    std::unique_ptr<TrackProfile> profile(new (std::nothrow) TrackProfile);
    if (!profile) {
        std::fputs("out of memory\n", stderr);
        return 1;
    }
    const ScanSettings settings{job.options.drumChannels, job.options.programSplit, job.source};
    PartsScanner scanner(job.source, settings, *profile);
    if (!scanner.isOpen() || !scanner.readHeader()) {
        std::fprintf(stderr, "error reading midi file %s\n", job.source);
        return 1;
    }
    const int32_t tracks = scanner.numTracks();
    std::unique_ptr<MidiWriter> writer;
    std::unique_ptr<PartsFilter> filter;
    if (job.destination) {
        writer = tool::createWriter(job.destination);
        if (!writer) return 1;
        filter.reset(new (std::nothrow) PartsFilter(job.source, job.options, job.source));
        if (!filter) {
            std::fputs("out of memory\n", stderr);
            return 1;
        }
        writer->header(1, 0, scanner.division());
        filter->setWriter(writer.get());
    }
    for (int32_t track = 1; track <= tracks; ++track) {
        if (!scanner.profileTrack(track)) {
            std::fprintf(stderr, "error reading midi file %s\n", job.source);
            return 1;
        }
        if (!job.destination || job.options.verbose) profile->print(stdout, track);
        if (!filter) continue;
        if (!needsSplit(*profile, job.options)) {
            filter->pass(track, Selection{});
            continue;
        }
        SplitPlan(*profile, job.options, track).forEachTrack([&](const Selection& s) {
            filter->pass(track, s);
        });
    }
    if (!writer) return 0;
    std::fprintf(stderr, "%s: sqparts output written to %s\n", job.source, job.destination);
    filter->detachWriter();
    writer.reset();
    return 0;
}

}  // namespace

int tool_main(int argc, char** argv) {
    Job job{};
    Options& options = job.options;
    const tool::Interface interface = {
        .name = "sqparts",
        .version = "2.0",
        .bannerStream = stderr,
        .usageStream = stdout,
        .usage = {"usage: sqparts [-drum][-program][-both][-channel #][-name] srcfile.mid "
                  "dstfile.mid\n",
                  "splits drum instruments into separate tracks\n",
                  "This program only accepts format 0 and 1 midi files.\n",
                  "-version\tget program version\n",
                  "-drum\t\tsplit drum tracks by drum instruments (default)\n",
                  "-program\tsplit non-drum tracks by programs\n",
                  "-both\t\tsplit drums and programs\n",
                  "-channel # ...\tassume channel(s) # (1-16) to contain drums\n",
                  "-name\t\tadd drum instrument track name for splitted GM drums\n"},
        .options = {tool::versionOption(0),
                    tool::flagOption("-verbose", 2, options.verbose),
                    tool::flagOption("-program", 2, options.programSplit),
                    tool::flagOption("-drum", 2, options.drumSplit),
                    tool::flagOption("-name", 2, options.names),
                    tool::argumentsOption(
                        "-channel", 2,
                        [&options](tool::Rest rest) { return takeDrumChannels(options, rest); }),
                    {"-both", 2, tool::OptionKind::Flag,
                     [&options](
                         const char*) { return options.drumSplit = options.programSplit = true; }}},
        .fileArgs = 1};
    // Without an output the parts are listed; with one, every track is read
    // once per part it is split into.
    const tool::Parsed args = tool::parseArguments(interface, argc, argv);
    if (!args.run) return args.status;
    applyDefaults(options);
    job.source = args.files[0];
    job.destination = args.files.size() > 1 ? args.files[1] : nullptr;
    if (job.destination && tool::sameFile(job.source, job.destination)) return 1;
    return run(job);
}

}  // namespace sqparts
