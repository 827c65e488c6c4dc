// sqmerge: interleaves the tracks of a format 1 file by time into one track.
// One reader per track on the same open file; the track whose next event
// comes first is always advanced. A larger song of plain tracks is merged in
// slices of time on every core instead (merge_slices.h), to the same bytes.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <span>
#include <vector>

#include "smf/channel_messages.h"
#include "smf/loser_tree.h"
#include "smf/midi_reader.h"
#include "smf/midi_writer.h"
#include "tools/frame/conversion.h"
#include "tools/frame/tool_frame.h"
#include "tools/merge_slices.h"

namespace sqmerge {
namespace {

constexpr int kMaxTracks = 255;

// The last values set on a channel; -1 = never set.
struct ChannelState {
    int32_t controller[128];
    int32_t program;
    int32_t polyPressure[128];
    int32_t pressure;
    int32_t pitchBend;

    ChannelState() { std::memset(this, 0xFF, sizeof *this); }
};

struct Run;
struct Track;

using MergeMessages = tool::ToolMessages<MidiReader, tool::kLowerCaseError>;

class Scanner : public MergeMessages {
public:
    Scanner(const char* name, Run& run) : MergeMessages(name, nullptr), run_(run) { configure(); }
    Scanner(std::span<const uint8_t> song, Run& run) : MergeMessages(song), run_(run) {
        configure();
    }
    void header(uint32_t format, int32_t tracks, int32_t division) override;
    void trackStart(int32_t track, uint32_t length, int32_t channel) override;

private:
    void configure() {
        setOptions(OPT_GENERIC_CONTROLS | OPT_SKIP_EVENTS | OPT_GENERIC_META | OPT_PLAIN_SYSEX);
    }
    Run& run_;
};

class TrackReader final : public MergeMessages {
public:
    TrackReader(FILE* stream, Run& run) : MergeMessages(nullptr, stream), run_(run) { configure(); }
    // Reads the song in memory, sharing the stream over it with the others.
    TrackReader(std::span<const uint8_t> song, FILE* stream, Run& run)
        : MergeMessages(song, kReadWindow, stream), run_(run) {
        configure();
    }
    void metaEvent(int type, uint32_t length, const uint8_t* data) override;
    void metaInFile(int type, FILE* stream, int32_t offset, uint32_t length) override;
    void program(int channel, int value) override;
    void control(int channel, int controller, int value) override;
    void noteOn(int channel, int note, int velocity) override;
    void noteOff(int channel, int note, int velocity) override;
    void pitchBend(int channel, int value) override;
    void polyAftertouch(int channel, int note, int pressure) override;
    void aftertouch(int channel, int pressure) override;
    void songPosition(int value) override;
    void songSelect(int song) override;
    void tuneRequest() override;
    void timingClock() override;
    void startSong() override;
    void continueSong() override;
    void stopSong() override;
    void activeSensing() override;
    void sysex(uint32_t length, const uint8_t* data) override;
    void sysexInFile(FILE* stream, int32_t offset, uint32_t length) override;

    // How reading the events of one tick of a track ended.
    enum class TickEnd { Later, TrackDone, Failed };
    // Writes the track's events at its next time, in file order: no other
    // track can come between them.
    TickEnd readTick(Track& track);

private:
    void configure() { setOptions(OPT_GENERIC_CONTROLS | OPT_GENERIC_META | OPT_PLAIN_SYSEX); }
    // Reads the track's next delta time; false when the track has ended.
    bool readNextDelta(Track& track, int32_t& pos, WindowView& view);
    [[gnu::noinline]] void refresh(int channel);
    MidiWriter& out() const;
    ChannelState& output(int channel) const;

    Run& run_;
    ChannelState state_;  // what this track set last, whatever the channel
};

struct Track {
    int32_t chunkEnd = 0;
    int32_t dataPosition = 0;
    int64_t nextTime = 0;
    std::unique_ptr<TrackReader> reader;
};

struct Run {
    bool quiet = false;
    bool exact = false;
    int32_t numTracks = 0;
    int32_t division = 0;
    std::vector<Track> tracks;
    std::vector<uint8_t> song;  // the whole song when it was read at once
    int64_t totalBytes = 0;
    int64_t bytesDone = 0;
    PercentageCount percentage{0, false};
    int64_t currentTime = 0;
    int lastPercentage = -1;
    ChannelState output[16];
    MidiWriter* writer = nullptr;
    const char* source = nullptr;
};

void Scanner::header(uint32_t format, int32_t tracks, int32_t division) {
    if (format == 0) {
        if (!run_.quiet) std::fprintf(stderr, "%s is already format 0\n", run_.source);
        setAbort();
    } else if (format == 1) {
        run_.numTracks = tracks;
        run_.division = division;
        run_.tracks.resize(size_t(tracks));
    } else {
        std::fprintf(stderr, "%s is format %d. This program does not convert it to 0.\n",
                     run_.source, int(format));
        setAbort();
    }
}

void Scanner::trackStart(int32_t track, uint32_t length, int32_t) {
    if (track < 1 || track > int32_t(run_.tracks.size())) return;
    Track& t = run_.tracks[size_t(track - 1)];
    const int64_t end = int64_t(position()) + length;
    t.chunkEnd = end > INT32_MAX ? INT32_MAX : int32_t(end);
    t.dataPosition = position();
    t.nextTime = 0;
    run_.totalBytes += length;
}

MidiWriter& TrackReader::out() const {
    return *run_.writer;
}
ChannelState& TrackReader::output(int channel) const {
    return run_.output[channel & 0x0F];
}

void TrackReader::metaEvent(int type, uint32_t length, const uint8_t* data) {
    if (type != 0x2F) out().meta(type, length, data);
}
void TrackReader::metaInFile(int type, FILE* stream, int32_t offset, uint32_t length) {
    out().metaFromFile(type, stream, offset, length);
}
void TrackReader::program(int channel, int value) {
    out().program(channel, value);
    output(channel).program = state_.program = value;
}
void TrackReader::control(int channel, int controller, int value) {
    out().control(channel, controller, value);
    output(channel).controller[controller & 0x7F] = state_.controller[controller & 0x7F] = value;
}
void TrackReader::noteOn(int channel, int note, int velocity) {
    if (run_.exact) refresh(channel);
    out().noteOn(channel, note, velocity);
}
void TrackReader::noteOff(int channel, int note, int velocity) {
    out().noteOff(channel, note, velocity);
}
void TrackReader::pitchBend(int channel, int value) {
    out().pitchBend(channel, value);
    output(channel).pitchBend = state_.pitchBend = value;
}
void TrackReader::polyAftertouch(int channel, int note, int pressure) {
    out().polyAftertouch(channel, note, pressure);
    output(channel).polyPressure[note & 0x7F] = state_.polyPressure[note & 0x7F] = pressure;
}
void TrackReader::aftertouch(int channel, int pressure) {
    out().aftertouch(channel, pressure);
    output(channel).pressure = state_.pressure = pressure;
}
void TrackReader::songPosition(int value) {
    out().songPosition(value);
}
void TrackReader::songSelect(int song) {
    out().songSelect(song);
}
void TrackReader::tuneRequest() {
    out().tuneRequest();
}
void TrackReader::timingClock() {
    out().timingClock();
}
void TrackReader::startSong() {
    out().startSong();
}
void TrackReader::continueSong() {
    out().continueSong();
}
void TrackReader::stopSong() {
    out().stopSong();
}
void TrackReader::activeSensing() {
    out().activeSensing();
}
void TrackReader::sysex(uint32_t length, const uint8_t* data) {
    out().sysex(length, data);
}
void TrackReader::sysexInFile(FILE* stream, int32_t offset, uint32_t length) {
    out().sysexFromFile(stream, offset, length);
}

// Another track may have changed this channel since this track last set it:
// its values are sent again, at the note's tick, before the note.
void TrackReader::refresh(int channel) {
    for (int c = 0; c < 128; ++c) {
        const int32_t value = state_.controller[c];
        if (value >= 0 && value != output(channel).controller[c]) control(channel, c, value);
        const int32_t pressure = state_.polyPressure[c];
        if (pressure >= 0 && pressure != output(channel).polyPressure[c])
            polyAftertouch(channel, c, pressure);
    }
    if (state_.pressure >= 0 && state_.pressure != output(channel).pressure)
        aftertouch(channel, state_.pressure);
    if (state_.pitchBend >= 0 && state_.pitchBend != output(channel).pitchBend)
        pitchBend(channel, state_.pitchBend);
    if (state_.program >= 0 && state_.program != output(channel).program)
        program(channel, state_.program);
}

void printPercentage(int percentage) {
    std::fprintf(stderr, "%d%%\r", percentage);
}

void showProgress(Run& run) {
    const int percentage = run.percentage.at(run.bytesDone);
    if (percentage == run.lastPercentage) return;
    printPercentage(percentage);
    run.lastPercentage = percentage;
}

bool percentagesShown(const Run& run) {
    return !run.quiet && tool::progressShown();
}

// The position stays in a register from event to event; whatever moved the
// reader, the general path or a callback, is taken up again from its fields.
TrackReader::TickEnd TrackReader::readTick(Track& track) {
    Run& run = run_;
    int32_t pos = track.dataPosition;
    WindowView view = windowView();
    // Up to here a channel message, a delta time of one byte and an end of
    // track behind it lie in the window and the chunk: no bounds to check.
    int64_t limit = std::min<int64_t>(view.end, track.chunkEnd) - 4;
    const auto reload = [&] {
        pos = position();
        view = windowView();
        limit = std::min<int64_t>(view.end, track.chunkEnd) - 4;
    };
    for (;;) {
        if (run.percentage.due(run.bytesDone)) showProgress(run);
        if (const int64_t gap = track.nextTime - run.currentTime; gap != 0)
            run.writer->addDelta(gap > UINT32_MAX ? UINT32_MAX : uint32_t(gap));
        run.currentTime = track.nextTime;
        const int32_t start = pos;
        setPosition(pos);
        const bool inside = pos >= view.start && pos <= limit;
        if (!inside || !readShortEvent(pos, view)) {
            if (readEvent(track.chunkEnd) == 0) return TickEnd::Failed;
            reload();
        } else if (movedFrom(pos, view)) {
            reload();
        }
        bool more = true;
        if (pos >= view.start && pos <= limit && *view.at(pos) < 0x80) {
            const uint8_t* next = view.at(pos);
            setPosition(++pos);
            lengthByteCount_ = 1;
            track.nextTime += next[0];
            track.dataPosition = pos;
            // An end of track at the same tick adds nothing: the track is done.
            more = next[0] != 0 || next[1] != 0xFF || next[2] != 0x2F || next[3] != 0x00;
        } else {
            more = readNextDelta(track, pos, view);
            limit = std::min<int64_t>(view.end, track.chunkEnd) - 4;
        }
        run.bytesDone += pos - start;
        if (!more) return TickEnd::TrackDone;
        if (track.nextTime != run.currentTime) return TickEnd::Later;
    }
}

__attribute__((always_inline)) inline bool TrackReader::readNextDelta(Track& track, int32_t& pos,
                                                                      WindowView& view) {
    if (pos >= track.chunkEnd) return false;
    uint32_t delta = 0;
    if (view.holds(pos, 1) && *view.at(pos) < 0x80) {
        delta = *view.at(pos);
        setPosition(++pos);
        lengthByteCount_ = 1;
    } else {
        delta = readVarLen();
        pos = position();
        view = windowView();
    }
    track.nextTime += delta;
    track.dataPosition = pos;
    if (pos >= track.chunkEnd) return false;
    // An end of track at the same tick adds nothing: the track is done.
    if (delta == 0 && track.chunkEnd - pos >= 3) {
        const uint8_t* next = view.holds(pos, 3) ? view.at(pos) : peek(3);
        view = windowView();
        if (next && next[0] == 0xFF && next[1] == 0x2F && next[2] == 0x00) return false;
    }
    return true;
}

bool openTrackReaders(Run& run, FILE* stream) {
    for (size_t i = 0; i < run.tracks.size(); ++i) {
        Track& track = run.tracks[i];
        track.reader.reset(run.song.empty() ? new (std::nothrow) TrackReader(stream, run)
                                            : new (std::nothrow)
                                                  TrackReader(run.song, stream, run));
        if (!track.reader || !track.reader->isOpen()) return false;
        track.reader->setCurrentTrack(int32_t(i + 1));
        track.reader->setPosition(track.dataPosition);
        if (track.dataPosition >= track.chunkEnd) {
            track.reader.reset();
            continue;
        }
        track.nextTime = track.reader->readVarLen();
        run.bytesDone += track.reader->position() - track.dataPosition;
        track.dataPosition = track.reader->position();
    }
    return true;
}

// The tracks by their next time, ties to the lower track. A track's time
// grows by less than 2^26 a byte of delta time, so that below 1 GB of track
// it fits the 56 bits of the key beside the track's index.
uint64_t dueKey(const Track& track, size_t index) {
    constexpr int64_t kLatest = (int64_t(1) << 56) - 1;
    const int64_t time = track.nextTime < kLatest ? track.nextTime : kLatest;
    return track.reader ? uint64_t(time) << 8 | index : LoserTree::kNone;
}

// The percentage comes first in every pass, the last one, which finds no
// track left, included.
void merge(Run& run) {
    run.percentage = PercentageCount(run.totalBytes, percentagesShown(run));
    LoserTree due;
    due.reset(run.tracks.size());
    for (size_t i = 0; i < run.tracks.size(); ++i) due.set(i, dueKey(run.tracks[i], i));
    due.build();
    while (due.top() != LoserTree::kNone) {
        const size_t index = due.topSlot();
        Track& track = run.tracks[index];
        const TrackReader::TickEnd end = track.reader->readTick(track);
        if (end == TrackReader::TickEnd::Failed) return;
        if (end == TrackReader::TickEnd::TrackDone) track.reader.reset();
        due.replaceTop(dueKey(track, index));
    }
    if (run.percentage.due(run.bytesDone)) showProgress(run);
}

// A song this small is read at once and its tracks from memory: a batch
// converts thousands of them, and every track reader would seek and read the
// file on its own.
constexpr off_t kReadAtOnce = 1 << 20;

// False, with the song left empty, where the file is larger or unreadable:
// then it is read as a file, which reports why.
bool readSmallSong(const char* name, std::vector<uint8_t>& song) {
    const int file = ::open(name, O_RDONLY | O_CLOEXEC);
    if (file < 0) return false;
    struct stat info {};
    bool read = ::fstat(file, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0 &&
                info.st_size <= kReadAtOnce;
    if (read) {
        song.resize(size_t(info.st_size));
        size_t done = 0;
        while (read && done < song.size()) {
            const ssize_t got = ::read(file, song.data() + done, song.size() - done);
            read = got > 0;
            if (read) done += size_t(got);
        }
    }
    ::close(file);
    if (!read) song.clear();
    return read;
}

std::unique_ptr<MidiWriter> openWriter(const Run& run, const char* destination) {
    std::unique_ptr<MidiWriter> writer =
        tool::createWriter(destination, stderr, "cannot create %s\n");
    if (!writer) return writer;
    writer->header(0, 1, run.division);
    writer->startTrack();
    return writer;
}

int finish(const Run& run, std::unique_ptr<MidiWriter> writer, const char* destination) {
    writer->endTrack();
    writer.reset();
    if (!run.quiet) std::fprintf(stderr, "output written to %s\n", destination);
    return 0;
}

// A song larger than one read at once, up to this size, is mapped and merged
// in slices of time on every core; a larger one streams through the readers'
// windows, in memory of its own size.
constexpr int32_t kSlicedAtMost = 32 << 20;

// The status of the merge in slices; none where it declined, nothing done.
std::optional<int> convertInSlices(Run& run, int32_t size, const char* destination) {
    if (run.exact || !run.song.empty() || size > kSlicedAtMost) return std::nullopt;
    const int threads = tool::readingThreads();
    if (threads < 2) return std::nullopt;
    MidiFileBuffer file;
    const uint8_t* song =
        file.open(run.source, nullptr, MidiFileBuffer::kReadWhole) && file.fileSize() == size
            ? file.window(0, uint32_t(size))
            : nullptr;
    if (!song) return std::nullopt;
    std::vector<TrackBytes> tracks;
    for (const Track& track : run.tracks) {
        if (track.chunkEnd > size) return std::nullopt;
        tracks.push_back({track.dataPosition, track.chunkEnd});
    }
    std::unique_ptr<MidiWriter> writer;
    const SliceMerge merge = {
        .song = {song, size_t(size)},
        .tracks = tracks,
        .totalBytes = run.totalBytes,
        .threads = threads,
        .percentage = percentagesShown(run) ? printPercentage : std::function<void(int)>(),
        .openWriter = [&] {
            writer = openWriter(run, destination);
            return writer.get();
        }};
    switch (mergeInSlices(merge)) {
        case SliceMergeEnd::Declined:
            return std::nullopt;
        case SliceMergeEnd::Merged:
            return finish(run, std::move(writer), destination);
        case SliceMergeEnd::OutOfMemory:
            std::fputs("out of memory\n", stderr);
            return 1;
        case SliceMergeEnd::NoWriter:
            break;
    }
    return 1;
}

int convertToFormat0(Run& run, const char* source, const char* destination) {
    run.source = source;
    std::unique_ptr<Scanner> scanner(readSmallSong(source, run.song)
                                         ? new (std::nothrow) Scanner(run.song, run)
                                         : new (std::nothrow) Scanner(source, run));
    if (!scanner) {
        std::fputs("out of memory\n", stderr);
        return 1;
    }
    if (!scanner->isOpen()) {
        tool::printOpenError(source, scanner->openErrno());
        return 1;
    }
    if (!scanner->readFile()) return 1;
    if (run.numTracks > kMaxTracks) {
        std::fputs("too many tracks\n", stderr);
        return 1;
    }
    if (const std::optional<int> status = convertInSlices(run, scanner->fileSize(), destination))
        return *status;
    if (!openTrackReaders(run, scanner->stream())) {
        std::fputs("out of memory\n", stderr);
        return 1;
    }
    std::unique_ptr<MidiWriter> writer = openWriter(run, destination);
    if (!writer) return 1;
    run.writer = writer.get();
    merge(run);
    run.tracks.clear();
    return finish(run, std::move(writer), destination);
}

}  // namespace

int tool_main(int argc, char** argv) {
    Run run;
    const tool::Interface interface = {
        .name = "sqmerge",
        .version = "1.6",
        .bannerStream = stderr,
        .usageStream = stderr,
        .usage = {"usage: sqmerge [-quiet] [-exact] srcfile.mid dstfile.mid\n",
                  "-quiet\tbe quiet, don't tell percentage\n",
                  "-exact\tsolve merging tracks with conflicting channel by \n",
                  "\trefreshing all track parameters before playing notes\n",
                  "sqmerge merges channels into one track\n",
                  "This program only converts format 1 midi files.\n"},
        .options = {tool::versionOption(2), tool::flagOption("-quiet", 2, run.quiet),
                    tool::flagOption("-exact", 2, run.exact)},
        .fileArgs = 2};
    // Not a filter: one reader per track, all on the one open file.
    const auto ownConversion = [&run](const char* source, const char* destination) {
        return convertToFormat0(run, source, destination);
    };
    return tool::runConversion(interface, argc, argv, {.ownConversion = ownConversion});
}

}  // namespace sqmerge
