// sqcrop: removes the silence before the first note and after the last one
// by moving events in time; no event is dropped. With only a source file it
// reports what could be trimmed.
#include <algorithm>
#include <memory>
#include <mutex>

#include "tools/frame/conversion.h"
#include "tools/frame/tracks_apart.h"

namespace sqcrop {
namespace {

// Every channel message but the notes arrives raw, so that one callback sees it.
constexpr int32_t kScanOptions = OPT_GENERIC_CONTROLS | OPT_PLAIN_SYSEX | OPT_RAW_POLY_AFTERTOUCH |
                                 OPT_RAW_CONTROLS | OPT_RAW_PROGRAMS | OPT_RAW_AFTERTOUCH |
                                 OPT_RAW_PITCHBEND;

// Song ticks, each -1 until something of its kind turns up. The last note is the latest note-on or
// the note-off of a sounding note, so it marks where the sound stops. In a scan, end never lies
// before the last event.
struct Positions {
    int64_t firstEvent = -1;
    int64_t lastEvent = -1;
    int64_t firstNote = -1;
    int64_t lastNote = -1;
    int64_t end = -1;
};

class CropScanner : public tool::ToolMessages<MidiReader> {
public:
    explicit CropScanner(const char* name) : ToolMessages(name, nullptr) {
        setOptions(kScanOptions);
    }

    void trackStart(int32_t track, uint32_t length, int32_t channel) override;
    void rawEventInFile(int status, FILE* stream, int32_t offset, uint32_t length) override;
    void rawEvent(int status, uint32_t length, const uint8_t* data) override;
    void metaInFile(int type, FILE* stream, int32_t offset, uint32_t length) override;
    void metaEvent(int type, uint32_t length, const uint8_t* data) override;
    void endOfTrack() override;
    void noteOn(int channel, int note, int velocity) override;
    void noteOff(int channel, int note, int velocity) override;
    void progress(int percent) override;

    Positions found;

private:
    void update(bool note);

    // Keys now down in the track being read; noteOff asks it whether a note really ends.
    bool sounding_[16][128] = {};
};

// Widens the range found so far to the current tick. Ranges run over all tracks read, so an event
// at tick 0 of a later track still lowers a first event of 480.
void CropScanner::update(bool note) {
    // Signed, so that the comparisons below work against the -1 for none.
    const int64_t t = trackTime();
    auto lower = [t](int64_t& v) {
        if (v < 0 || t < v) v = t;
    };
    auto raise = [t](int64_t& v) {
        if (v < 0 || t > v) v = t;
    };
    lower(found.firstEvent);
    raise(found.lastEvent);
    if (note) {
        lower(found.firstNote);
        raise(found.lastNote);
    }
    raise(found.end);
}

// A key left down at the end of one track must not turn a stray note-off in the next into a note.
// The positions are kept, as they gather over the tracks.
void CropScanner::trackStart(int32_t, uint32_t, int32_t) {
    for (auto& channel : sounding_) std::fill(std::begin(channel), std::end(channel), false);
}
void CropScanner::rawEventInFile(int, FILE*, int32_t, uint32_t) {
    update(false);
}
void CropScanner::rawEvent(int, uint32_t, const uint8_t*) {
    update(false);
}
void CropScanner::metaInFile(int, FILE*, int32_t, uint32_t) {
    update(false);
}
void CropScanner::metaEvent(int, uint32_t, const uint8_t*) {
    update(false);
}
// The pause between the last event and the end of a track raises end alone here, which is how
// silence at the tail shows up as end lying past the last note.
void CropScanner::endOfTrack() {
    found.end = std::max<int64_t>(found.end, trackTime());
}

// The masks keep the index inside the table whatever the file holds: key 130 shares the flag of
// key 2.
void CropScanner::noteOn(int channel, int note, int) {
    update(true);
    sounding_[channel & 0x0F][note & 0x7F] = true;
}

// The note-off of a note that never started is no note.
void CropScanner::noteOff(int channel, int note, int) {
    // The flag is read before it is cleared, else no note-off would count as a note.
    bool& sounding = sounding_[channel & 0x0F][note & 0x7F];
    update(sounding);
    sounding = false;
}

void CropScanner::progress(int percent) {
    tool::printProgress(stderr, percent);
}

// Earliest and latest of two findings, -1 standing for none.
void join(Positions& song, const Positions& tracks) {
    // A track without notes brings -1, which must not win as the earliest tick; the latest needs
    // no such test, since -1 loses to every tick there.
    const auto lower = [](int64_t& v, int64_t t) {
        if (t >= 0 && (v < 0 || t < v)) v = t;
    };
    const auto raise = [](int64_t& v, int64_t t) { v = std::max(v, t); };
    lower(song.firstEvent, tracks.firstEvent);
    lower(song.firstNote, tracks.firstNote);
    raise(song.lastEvent, tracks.lastEvent);
    raise(song.lastNote, tracks.lastNote);
    raise(song.end, tracks.end);
}

// The scan of the tracks a thread is given, joined to the song's when done.
class TrackScan : public tool::ReaderTracks {
public:
    TrackScan(const char* source, Positions& song, std::mutex& lock)
        : ReaderTracks(scanner_), scanner_(source), song_(song), lock_(lock) {}
    // The findings reach the song only here, so the song's positions are complete once each
    // TrackScan is destroyed. The lock keeps two threads from joining at once.
    ~TrackScan() override {
        const std::lock_guard<std::mutex> hold(lock_);
        join(song_, scanner_.found);
    }

private:
    CropScanner scanner_;
    Positions& song_;
    std::mutex& lock_;
};

// The positions of the song, its tracks scanned on every core where that pays.
Positions scan(CropScanner& scanner) {
    const char* source = scanner.fileName();
    tool::TracksApart apart;
    Positions found;
    std::mutex lock;
    // When the tracks are not scanned apart, the given scanner reads the whole song, and whatever
    // the threads joined into found is left behind.
    if (!apart.convert(source, [&] { return std::make_unique<TrackScan>(source, found, lock); })) {
        scanner.readFile();
        return scanner.found;
    }
    apart.readInto(scanner, nullptr);
    return found;
}

// Cuts the song to the ticks from start to end by shortening deltas alone, so notes may pass raw
// too; the scanner leaves that option out because it needs its note callbacks.
class CropFilter : public tool::ToolMessages<MidiFilter> {
public:
    CropFilter(const char* name, int64_t start, int64_t end)
        : ToolMessages(name), start_(start), end_(end) {
        setOptions(kScanOptions | OPT_RAW_NOTES);
    }

    void deltaTime(uint32_t ticks) override;
    void progress(int percent) override { tool::printProgress(stderr, percent); }

private:
    int64_t start_, end_;
};

// What lies before the start moves to tick 0, what lies after the end to the end.
void CropFilter::deltaTime(uint32_t ticks) {
    // Writes the part of the delta inside the limits. With start 480 and end 1920, a delta from 0
    // to 960 becomes 480, one from 960 to 2400 becomes 960, and one from 0 to 240 becomes 0. The
    // result depends on song ticks only, so the tracks stay aligned.
    const int64_t previous = trackTime();
    const int64_t from = std::max(previous, start_);
    const int64_t to = std::min(previous + ticks, end_);
    MidiFilter::deltaTime(to > from ? uint32_t(to - from) : 0);
}

void report(const char* source, const Positions& p) {
    std::printf("File: %s\n", source);
    std::printf("first event: %ld\n", long(p.firstEvent));
    std::printf("last event: %ld\n", long(p.lastEvent));
    std::printf("first note: %ld\n", long(p.firstNote));
    std::printf("last note: %ld\n", long(p.lastNote));
    std::printf("end: %ld\n", long(p.end));
    if (p.firstNote > 0) std::printf("pause 0-%ld could be trimmed.\n", long(p.firstNote));
    if (p.lastNote < p.end)
        std::printf("pause %ld-%ld could be trimmed.\n", long(p.lastNote), long(p.end));
}

}  // namespace

int tool_main(int argc, char** argv) {
    bool trimStart = false, trimEnd = false, both = false;
    const tool::Interface interface = {
        .name = "sqcrop",
        .version = "1.2",
        .bannerStream = stderr,
        .usageStream = stdout,
        .usage = {"sqcrop removes pauses at beginning and end of song\n",
                  "usage: sqcrop [-start] [-end] [-both] file.mid newfile.mid\n",
                  "-version\tget program version\n",
                  "-start\t\tremove pauses before first note in song is played\n",
                  "-end\t\tremove pauses after last note in song has stopped\n",
                  "-both\t\ttrim start and end of song (is default)\n"},
        .options = {tool::versionOption(2), tool::flagOption("-start", 2, trimStart),
                    tool::flagOption("-end", 2, trimEnd), tool::flagOption("-both", 2, both)},
        .fileArgs = 1};
    // Without an output the pauses are reported; the song is read before the
    // filter either way.
    const tool::Parsed args = tool::parseArguments(interface, argc, argv);
    if (!args.run) return args.status;
    // The flag for both ends wins over a single one, and no flag at all means the same.
    if (both || (!trimStart && !trimEnd)) trimStart = trimEnd = true;
    const char* source = args.files[0];
    const char* destination = args.files.size() > 1 ? args.files[1] : nullptr;
    // Refused before anything is opened for writing, as the source is still read during the
    // conversion.
    if (destination && tool::sameFile(source, destination)) return 1;

    CropScanner scanner(source);
    if (!scanner.isOpen()) {
        tool::printOpenError(source, scanner.openErrno());
        return 1;
    }
    Positions p = scan(scanner);
    // None becomes tick 0. A song without notes is thus reported as one pause up to its end, and
    // trimming its end puts every event at tick 0.
    for (int64_t* v : {&p.firstEvent, &p.lastEvent, &p.firstNote, &p.lastNote})
        *v = std::max<int64_t>(*v, 0);
    if (!destination) report(source, p);
    // Only a message: with a destination the copy is still written.
    if (p.firstNote == 0 && p.lastNote == p.end) std::printf("%s is already trimmed.\n", source);
    if (!destination) return 0;

    const int64_t start = trimStart ? p.firstNote : 0;
    // With the end left alone, the limit is the last event, so no event is pulled forward on that
    // side.
    const int64_t end = trimEnd ? p.lastNote : p.lastEvent;
    CropFilter filter(source, start, end);
    // Each track filter gets the same limits, found over the whole song; limits of its own would
    // shift a track against the others.
    const auto makeTrackFilter = [start, end](const char* name) {
        return std::make_unique<CropFilter>(name, start, end);
    };
    bool complete = false;
    const int status =
        tool::convert(filter, source, destination, stderr, &complete, makeTrackFilter);
    if (status == 0 && complete) std::printf("output written to %s\n", destination);
    return status;
}

}  // namespace sqcrop
