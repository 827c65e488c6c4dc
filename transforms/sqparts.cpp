// sqparts: rewrites a song as format 1 with every mixed track split: one
// track per channel, on drum channels one per drum note, optionally one per
// program. With only a source file it lists what each track uses.
#include <cctype>
#include <cstdio>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "smf/held_messages.h"
#include "smf/midi_filter.h"
#include "smf/names.h"
#include "smf/track_buffer.h"
#include "tools/frame/conversion.h"
#include "tools/frame/leading_number.h"
#include "tools/frame/tracks_apart.h"
#include "transforms/sqparts_profile.h"

namespace sqparts {
namespace {

// Selection values that let everything or nothing through.
constexpr int kAny = -1;
// These lie outside what a MIDI event carries (channels 0 to 15, programs and notes 0 to 127), so
// the comparison in a Selection fails for each event. kAny works the other way: it skips the
// comparison.
constexpr int kNoNoteChannel = 16;
constexpr int kNoControlChannel = 128;
constexpr int kNoProgram = 128;
constexpr int kNoNote = 128;

struct Options {
    // Indexed from 0, while the user counts from 1: channel 10 is drumChannels[9].
    bool drumChannels[16] = {};
    // Set by the first valid number after -channel; it keeps applyDefaults from adding channel 10
    // to the user's choice.
    bool drumChannelGiven = false;
    bool drumSplit = false;
    bool programSplit = false;
    bool names = false;
    bool verbose = false;
};

// What one pass lets through.
struct Selection {
    // Events that belong to no channel, which arrive through rawEvent and rawEventInFile. With the
    // defaults of all fields a Selection lets a whole track through, which is how writeParts
    // copies a track that needs no split.
    bool other = true;
    int noteChannel = kAny;
    int controlChannel = kAny;
    int program = kAny;
    int note = kAny;
    std::string trackName;
};

// The most of a track whose parts are written in one reading of it, all but
// the first held in memory until the first is done, and the most text of
// messages kept to be repeated for each held part.
constexpr uint32_t kLargestHeldTrack = 24'000'000;
constexpr size_t kMostHeldMessages = 1'000'000;

// Reads one source track and sends its events to the parts whose Selection accepts them. The part
// in selection_ goes straight to writer_, the parts in held_ go to memory, and deliver serves both
// in the same reading. The program state is rebuilt at each trackStart, so a part comes out the
// same whether it is held or has a pass of its own.
class PartsFilter : public MidiFilter {
public:
    PartsFilter(const char* name, const Options& options, const char* source)
        : MidiFilter(name), options_(options), source_(source) {
        // The same options as in PartsScanner, so that events arrive here through the same calls
        // by which they were profiled. If the two differed, the plan would not fit the events.
        setOptions(OPT_GENERIC_CONTROLS | OPT_GENERIC_META | OPT_PLAIN_SYSEX | OPT_RAW_SYSTEM);
    }

    // Writes track i of the source as one output track.
    void pass(int32_t track, const Selection& selection) {
        // Both must be set before the reading starts, because trackStart compares against track_
        // and writes the name from selection_. The position goes back to 0 since readUpToTrack
        // begins with the file header.
        track_ = track;
        selection_ = selection;
        setPosition(0);
        readUpToTrack(*this, track);
    }
    // Writes track i of the source as one output track per selection, in
    // their order, as one pass per selection would; a track of length
    // chunkLength small enough is read once for all of them.
    void passes(int32_t track, uint32_t chunkLength, const std::vector<Selection>& selections);

    // Kept first, then printed: the copy is for the held parts, the printed one for the part now
    // being written.
    void error(const char* message) override {
        keepMessage(true, message);
        printError(message);
        setAbort();
    }
    void warning(const char* message) override {
        keepMessage(false, message);
        MidiFilter::warning(message);
    }
    // Left empty because each pass reads the source header again. The output header is written
    // once, by run or by PartsConverter::begin.
    void header(uint32_t, int32_t, int32_t) override {}
    void trackStart(int32_t track, uint32_t length, int32_t channel) override;
    void trackEnd(int32_t track) override;
    void rawEvent(int status, uint32_t length, const uint8_t* data) override {
        deliver([](const Selection& s) { return s.other; },
                [&](MidiWriter& w) { w.rawEvent(status, length, data); });
    }
    void rawEventInFile(int status, FILE* stream, int32_t offset, uint32_t length) override {
        deliver([](const Selection& s) { return s.other; },
                [&](MidiWriter& w) { w.rawEventFromFile(status, stream, offset, length); });
    }
    void program(int channel, int program) override;
    void control(int channel, int controller, int value) override {
        deliver([&](const Selection& s) { return controlPasses(s, channel); },
                [&](MidiWriter& w) { w.control(channel, controller, value); });
    }
    void noteOn(int channel, int note, int velocity) override {
        // Remembers the program for the note-off to come. The mask keeps the index within the 128
        // entries.
        const int program = noteProgram_[channel][note & 0x7F] = program_[channel];
        deliver([&](const Selection& s) { return notePasses(s, channel, note, program); },
                [&](MidiWriter& w) { w.noteOn(channel, note, velocity); });
    }
    // A note that sounds across a program change ends in the track it began in.
    void noteOff(int channel, int note, int velocity) override {
        int& started = noteProgram_[channel][note & 0x7F];
        // If note 60 starts under program 5 and the channel then changes to 8, its note-off still
        // goes by 5. A note-off with no noted start goes by the program now in force.
        const int program = started >= 0 ? started : program_[channel];
        started = -1;
        deliver([&](const Selection& s) { return notePasses(s, channel, note, program); },
                [&](MidiWriter& w) { w.noteOff(channel, note, velocity); });
    }
    void pitchBend(int channel, int value) override {
        deliver([&](const Selection& s) { return controlPasses(s, channel); },
                [&](MidiWriter& w) { w.pitchBend(channel, value); });
    }
    void polyAftertouch(int channel, int note, int pressure) override {
        deliver([&](const Selection& s) { return controlPasses(s, channel); },
                [&](MidiWriter& w) { w.polyAftertouch(channel, note, pressure); });
    }
    void aftertouch(int channel, int pressure) override {
        deliver([&](const Selection& s) { return controlPasses(s, channel); },
                [&](MidiWriter& w) { w.aftertouch(channel, pressure); });
    }

private:
    // A part written in the pass of another, held until it is its turn.
    struct HeldPart {
        Selection selection;
        std::unique_ptr<TrackBuffer> track;
    };
    // What the pass printed, to be printed again for each held part.
    struct Message {
        // Decides on repetition whether the text goes out through printError or as a warning.
        bool error;
        std::string text;
    };

    static bool controlPasses(const Selection& s, int channel) {
        return s.controlChannel == kAny || s.controlChannel == channel;
    }
    // All three conditions have to hold. A part with noteChannel 9, any program and note 38 takes
    // that one drum and refuses note 36 on the same channel.
    static bool notePasses(const Selection& s, int channel, int note, int program) {
        return (s.noteChannel == kAny || s.noteChannel == channel) &&
               (s.program == kAny || s.program == program) && (s.note == kAny || s.note == note);
    }
    // The event to the part of the pass and to the held parts it passes for.
    template <class Passes, class Write>
    void deliver(Passes passes, Write write) {
        if (writer_ && passes(selection_)) write(*writer_);
        // A held part is given the track time with each event, because it lacks the events of the
        // other parts and the last delta read would not be its own distance. One event may go to
        // several parts, so write has to be repeatable.
        for (HeldPart& part : held_)
            if (passes(part.selection)) write(part.track->at(trackTime()));
    }
    void printError(const char* message) const {
        if (!HeldMessages::holdMessage())
            std::fprintf(stderr, "error in %s: %s\n", source_, message);
    }
    void keepMessage(bool error, const char* text);
    bool holdParts(const std::vector<Selection>& selections);
    void releaseParts();

    const Options& options_;
    const char* source_;
    int32_t track_ = 0;
    // The part that goes directly to writer_ in the current pass.
    Selection selection_;
    std::vector<HeldPart> held_;
    std::vector<Message> messages_;
    // Total length of the texts kept, measured against kMostHeldMessages.
    size_t messageBytes_ = 0;
    // True only during the shared pass of passes(); a part with its own pass prints its messages
    // itself.
    bool keepingMessages_ = false;
    int program_[16] = {};
    int noteProgram_[16][128];  // program at the note-on of a sounding note, -1 = none
};

void PartsFilter::trackStart(int32_t track, uint32_t length, int32_t channel) {
    // readUpToTrack also goes through the tracks in front of the wanted one. They are stopped
    // here, before they can touch the program state or any part.
    if (track != track_) return setStopTrack();
    // Each pass must start from the same state, or a second pass would begin with the programs the
    // first one ended on. Program 0 holds until a change comes, just as PartsScanner::note
    // assumes.
    for (int& program : program_) program = 0;
    for (auto& notes : noteProgram_)
        for (int& program : notes) program = -1;
    // Comes before the names, which are the first events of the opened track.
    MidiFilter::trackStart(track, length, channel);
    const auto writeName = [](MidiWriter& w, const std::string& name) {
        // Meta event 0x03 is the track name in a MIDI file. An empty name writes no event at all.
        if (!name.empty())
            w.meta(0x03, uint32_t(name.size()), reinterpret_cast<const uint8_t*>(name.data()));
    };
    if (writer_) writeName(*writer_, selection_.trackName);
    for (HeldPart& part : held_) writeName(part.track->at(0), part.selection.trackName);
}

void PartsFilter::trackEnd(int32_t track) {
    if (track != track_) return;
    MidiFilter::trackEnd(track);
    // Held parts end at the time of the whole track, even if their own last event came much
    // earlier.
    for (HeldPart& part : held_) part.track->finish(trackTime());
}

void PartsFilter::program(int channel, int program) {
    const bool split = options_.programSplit;
    deliver(
        [&](const Selection& s) {
            // When splitting by program, a change goes to the note parts of its own number: a
            // change to 5 reaches the channel's part for program 5, while the controls part, with
            // kNoProgram, refuses it. Without that split it travels with the channel's controls.
            return split ? (s.noteChannel == kAny || s.noteChannel == channel) &&
                               (s.program == kAny || s.program == program)
                         : controlPasses(s, channel);
        },
        [&](MidiWriter& w) { w.program(channel, program); });
    program_[channel] = program;
}

void PartsFilter::keepMessage(bool error, const char* text) {
    if (!keepingMessages_) return;
    // Counted before the text is stored, so the message that would pass the limit is not kept.
    messageBytes_ += std::char_traits<char>::length(text);
    try {
        if (messageBytes_ <= kMostHeldMessages) return messages_.push_back({error, text});
    } catch (const std::bad_alloc&) {
    }
    keepingMessages_ = false;  // the held parts cannot say what their passes said
    // The running pass goes on for the first part alone, since deliver now finds no held parts.
    // Afterwards passes() finds none to append and reads the track again for each of the others.
    releaseParts();
}

// The parts after the first, each in a track of its own in memory.
bool PartsFilter::holdParts(const std::vector<Selection>& selections) {
    try {
        for (size_t i = 1; i < selections.size(); ++i) {
            held_.push_back({selections[i], std::make_unique<TrackBuffer>()});
            if (!held_.back().track->isOpen()) return false;
        }
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

void PartsFilter::releaseParts() {
    // Swapping with an empty vector gives the memory back, where clear() would keep the capacity.
    std::vector<HeldPart>().swap(held_);
    std::vector<Message>().swap(messages_);
    messageBytes_ = 0;
}

void PartsFilter::passes(int32_t track, uint32_t chunkLength,
                         const std::vector<Selection>& selections) {
    // The first selection not yet written. Whatever the shared pass does not settle is picked up
    // from here by the loop at the end.
    size_t next = 0;
    // With three selections, 0 is written during the reading while 1 and 2 are held, then both are
    // appended in that order. If 1 is finished but 2 is not, next stops at 2 and that part gets a
    // pass of its own.
    if (selections.size() > 1 && chunkLength <= kLargestHeldTrack && holdParts(selections)) {
        keepingMessages_ = true;
        pass(track, selections[0]);
        keepingMessages_ = false;
        next = 1;
        // A part that could not be held to its end gets a pass of its own,
        // and so do the parts after it.
        for (HeldPart& part : held_) {
            // Stops at the first unfinished part and does not skip it: appending a later one would
            // change the order of the output tracks.
            if (!part.track->finished()) break;
            // Repeated in front of each held part, so that the messages read as if the track had
            // been read once per part. printError is used because error() would also set the
            // abort.
            for (const Message& m : messages_)
                m.error ? printError(m.text.c_str()) : MidiFilter::warning(m.text.c_str());
            if (writer_) writer_->appendTrack(part.track->chunk());
            ++next;
        }
        // Has to come before the passes below, as deliver writes into whatever is still in held_.
        releaseParts();
    }
    for (; next < selections.size(); ++next) pass(track, selections[next]);
}

// The output tracks of one split input track, in their order.
class SplitPlan {
public:
    SplitPlan(const TrackProfile& profile, const Options& options, int32_t track)
        : profile_(profile), options_(options), track_(track) {}

    // Order of the tracks: events without a channel first, then for each channel its controls and
    // its notes, the latter by program and by drum note where asked. Track 1 with other events,
    // controls and notes on channels 1 and 10, and drums 36 and 38 split on channel 10, gives six:
    // other, controls 1, notes 1, controls 10, drum 36, drum 38. The call changes first_ and
    // controlsPlaced_, so a plan serves for one call.
    template <class Write>
    void forEachTrack(Write write) {
        const int only = profile_.onlyChannel();
        if (profile_.other) {
            Selection s{true, kNoNoteChannel, kNoControlChannel, kNoProgram, kNoNote, {}};
            // From the second track on, a track with a single channel keeps its controls together
            // with the other events and gets no controls track. In track 1, which in format 1
            // usually holds the tempo map, they stay apart.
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
        // The channel's notes stay out because neither kNoProgram nor kNoNote can match; controls
        // pass, and program changes too when there is no split by program.
        if (!controlsPlaced_ && profile_.controls[channel])
            emit(write, Selection{false, channel, channel, kNoProgram, kNoNote, {}});
        // Variety on one channel splits all channels of the track by program. None of them is
        // lost, since PartsScanner::trackEnd gives each used channel at least one program.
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
            // first_ is still true only if no track was emitted before this one, so at most one
            // part of a plan accepts the events without a channel.
            Selection s{first_, channel, kNoControlChannel, program, kAny, {}};
            // The range leaves out kAny: a part holding all programs has no single voice to be
            // named after.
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

// A split has to be both asked for and of use. A track with one channel and no variety in drums or
// programs is copied whole, in its original event order.
bool needsSplit(const TrackProfile& profile, const Options& options) {
    return (options.drumSplit && profile.drumVariety()) ||
           (options.programSplit && profile.programVariety()) || profile.channelCount() > 1;
}

// Takes arguments for as long as they begin with a digit, so "-channel 10 11 a.mid" takes two and
// leaves the file name. A number that is refused still counts as taken and the loop goes on to the
// next.
tool::Taken takeDrumChannels(Options& options, tool::Rest rest) {
    tool::Taken taken;
    for (; size_t(taken.count) < rest.size(); ++taken.count) {
        const char* next = rest[size_t(taken.count)];
        if (!tool::startsWithDigit(next)) break;
        uint32_t channel = 0;
        const char* after = readLeadingNumber(next, channel);
        // Text behind the number, as in "10x", is refused along with numbers outside 1 to 16.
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

// Must run after the command line is read, since it fills in only what was not given. Index 9 is
// channel 10, the drum channel of General MIDI.
void applyDefaults(Options& options) {
    if (!options.drumChannelGiven) options.drumChannels[9] = true;
    if (!options.drumSplit && !options.programSplit) options.drumSplit = true;
}

struct Job {
    const char* source;
    const char* destination;  // null: listing only
    Options options;
};

// Writes the parts of one track, profiled, into the filter's writer.
void writeParts(PartsFilter& filter, const TrackProfile& profile, const Options& options,
                int32_t track, uint32_t chunkLength) {
    if (!needsSplit(profile, options)) return filter.pass(track, Selection{});
    std::vector<Selection> parts;
    SplitPlan(profile, options, track).forEachTrack([&](const Selection& s) {
        parts.push_back(s);
    });
    filter.passes(track, chunkLength, parts);
}

// The tracks given to one thread, each profiled and split as one reader does.
class PartsConverter : public tool::TrackConverter {
public:
    explicit PartsConverter(const Job& job)
        : job_(job),
          settings_{job.options.drumChannels, job.options.programSplit, job.source},
          scanner_(job.source, settings_, profile_),
          filter_(job.source, job.options, job.source) {}
    // The writer belongs to the caller of begin, so the filter lets go of it before it is
    // destroyed.
    ~PartsConverter() override { filter_.detachWriter(); }

    bool begin(MidiWriter& writer) override {
        if (!scanner_.isOpen() || !filter_.isOpen() || !scanner_.readHeader()) return false;
        writer.header(1, 0, scanner_.division());
        filter_.setWriter(&writer);
        return true;
    }
    bool convertTrack(int32_t track, int32_t) override {
        if (!scanner_.profileTrack(track)) return false;
        writeParts(filter_, profile_, job_.options, track, scanner_.chunkLength());
        return !filter_.aborted();
    }

private:
    const Job& job_;
    // profile_ and settings_ stand before scanner_ because members are constructed in the order of
    // their declaration and the scanner is constructed from both.
    TrackProfile profile_;
    ScanSettings settings_;
    PartsScanner scanner_;
    PartsFilter filter_;
};

// Tries first to convert the tracks apart from each other; if that is not done, or a listing is
// wanted, it profiles and writes them one after another. Returns 0 on success and 1 after a
// failure, as the exit status.
int run(Job& job) {
    std::unique_ptr<TrackProfile> profile(new (std::nothrow) TrackProfile);
    if (!profile) {
        std::fputs("out of memory\n", stderr);
        return 1;
    }
    const ScanSettings settings{job.options.drumChannels, job.options.programSplit, job.source};
    PartsScanner scanner(job.source, settings, *profile);
    // Checked before any writer is created, so a source that cannot be read does not cost the user
    // an existing destination file.
    if (!scanner.isOpen() || !scanner.readHeader()) {
        std::fprintf(stderr, "error reading midi file %s\n", job.source);
        return 1;
    }
    const int32_t tracks = scanner.numTracks();
    // A listing is printed track by track as they are read.
    tool::TracksApart apart;
    // The conditions are tested from left to right, so convert runs only with a destination and
    // without -verbose. If it returns false, the loop below does the whole work.
    const bool apartDone =
        job.destination && !job.options.verbose &&
        apart.convert(job.source, [&job] { return std::make_unique<PartsConverter>(job); });
    // Declared before filter and so destroyed after it on an early return; the filter holds only a
    // plain pointer to it.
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
    if (apartDone) apart.tellTracks(writer.get(), [](int) {});
    for (int32_t track = 1; !apartDone && track <= tracks; ++track) {
        if (!scanner.profileTrack(track)) {
            std::fprintf(stderr, "error reading midi file %s\n", job.source);
            return 1;
        }
        if (!job.destination || job.options.verbose) profile->print(stdout, track);
        // Uses the profile just filled for this track; the next profileTrack clears it.
        if (filter) writeParts(*filter, *profile, job.options, track, scanner.chunkLength());
    }
    if (!writer) return 0;
    std::fprintf(stderr, "%s: sqparts output written to %s\n", job.source, job.destination);
    // Comes before writer.reset(), which would leave the filter pointing to a destroyed writer.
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
    // once for all the parts it is split into (a very long one once per part).
    const tool::Parsed args = tool::parseArguments(interface, argc, argv);
    if (!args.run) return args.status;
    applyDefaults(options);
    job.source = args.files[0];
    job.destination = args.files.size() > 1 ? args.files[1] : nullptr;
    // Source and destination must differ, because the source is still being read from its start,
    // track by track, while the output is written.
    if (job.destination && tool::sameFile(job.source, job.destination)) return 1;
    return run(job);
}

}  // namespace sqparts
