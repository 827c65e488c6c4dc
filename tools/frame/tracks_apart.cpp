#include "tools/frame/tracks_apart.h"

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <new>

#include "smf/held_messages.h"
#include "smf/reserved_memory.h"
#include "smf/side_by_side.h"
#include "tools/frame/tool_frame.h"

namespace tool {
namespace {

// The chunks of a span of whole track chunks, appended one by one.
void appendChunks(MidiWriter& writer, std::span<const uint8_t> bytes) {
    while (bytes.size() >= 8) {
        const uint8_t* p = bytes.data();
        const uint64_t length = uint64_t(p[4]) << 24 | p[5] << 16 | p[6] << 8 | p[7];
        const size_t size = size_t(std::min<uint64_t>(length + 8, bytes.size()));
        writer.appendTrack(bytes.first(size));
        bytes = bytes.subspan(size);
    }
}

}  // namespace

TrackStarts::TrackStarts(const char* name) : MidiReader(name, nullptr) {
    setOptions(OPT_SKIP_EVENTS);
}

TrackStarts::TrackStarts(std::span<const uint8_t> song) : MidiReader(song) {
    setOptions(OPT_SKIP_EVENTS);
}

void TrackStarts::error(const char*) {
    failed = true;
    setAbort();
}

void TrackStarts::trackStart(int32_t, uint32_t length, int32_t) {
    chunks.push_back({eventStart(), length});
}

// Below this a song is read at once and the threads cost more than they
// save; above it the tracks' bytes held in memory would outgrow what a
// conversion through the window needs.
constexpr int64_t kWorthBytes = int64_t(1) << 20;
constexpr int64_t kMostBytes = int64_t(32) << 20;

bool worthThreads(int64_t size) {
    return size > kWorthBytes && size <= kMostBytes && readingThreads() > 1;
}

bool ReaderTracks::begin(MidiWriter&) {
    HeldMessages::holdPercentagesOf(&reader_);
    return reader_.isOpen() && reader_.readHeader();
}

FilterTracks::FilterTracks(std::unique_ptr<MidiFilter> filter)
    : ReaderTracks(*filter), filter_(std::move(filter)) {}

FilterTracks::~FilterTracks() {
    filter_->detachWriter();
}

bool FilterTracks::begin(MidiWriter& writer) {
    filter_->setWriter(&writer);
    return ReaderTracks::begin(writer);
}

bool ReaderTracks::convertTrack(int32_t track, int32_t start) {
    reader_.setPosition(start);
    reader_.setCurrentTrack(track);
    return reader_.readTrack(track) && !reader_.aborted();
}

// What one thread wrote: a file of a header and the tracks it converted,
// in memory reserved for the most it may write, of which only what is
// written is ever touched. A memory stream that grows would copy its bytes
// at each step and give the pages back while the other threads run.
struct TracksApart::Output {
    ~Output() {
        if (stream) std::fclose(stream);
    }
    bool open(size_t most) {
        memory = std::make_unique<ReservedMemory>(most);
        stream = memory->openWriting();
        return stream != nullptr;
    }
    const uint8_t* bytes() const { return memory->data(); }

    std::unique_ptr<ReservedMemory> memory;
    FILE* stream = nullptr;
    bool whole = false;  // every byte arrived
    HeldPauses pauses;   // of the thread's reading
};

// A track as a thread converted it.
struct TracksApart::Part {
    size_t output = 0;
    int32_t begin = 0;  // its chunks in the output
    int32_t end = 0;
    std::vector<int> percentages;
    bool clean = false;  // read to its end with nothing to tell
};

// The threads' shared state while they convert.
class TracksApart::Work {
public:
    Work(TracksApart& apart, const TrackConverterMaker& make, std::span<const TrackChunk> chunks)
        : apart_(apart), make_(make), chunks_(chunks) {
        // Longest first, so that no long track starts last.
        for (size_t i = 0; i < chunks_.size(); ++i) order_.push_back(i);
        std::stable_sort(order_.begin(), order_.end(),
                         [&](size_t a, size_t b) { return chunks_[a].length > chunks_[b].length; });
        // Tracks may grow in the conversion (longer deltas, new names); all
        // of them may fall to one thread.
        uint64_t bytes = 0;
        for (const TrackChunk& chunk : chunks_) bytes += chunk.length + 8;
        mostBytes_ = 2 * bytes + (size_t(1) << 20);
    }
    // Converts tracks until none is left; a thread's own output.
    void run(Output& output, size_t index);
    bool spoiled() const { return spoiled_; }

private:
    void convertTracks(TrackConverter& converter, MidiWriter& writer, HeldMessages& held,
                       size_t index);

    TracksApart& apart_;
    const TrackConverterMaker& make_;
    std::span<const TrackChunk> chunks_;
    std::vector<size_t> order_;
    size_t mostBytes_ = 0;
    std::atomic<size_t> next_{0};
    std::atomic<bool> spoiled_{false};
};

void TracksApart::Work::run(Output& output, size_t index) {
    HeldMessages held;
    try {
        if (!output.open(mostBytes_)) return;
        MidiWriter writer(output.stream);
        // What comes before the tracks is the tool's own to tell, and so
        // are its messages.
        std::unique_ptr<TrackConverter> converter = make_();
        if (converter && converter->begin(writer)) convertTracks(*converter, writer, held, index);
        converter.reset();
        output.pauses.add(held);
        const int messages = held.messages();
        writer.close();
        // A write beyond the memory fails, and the writer says so.
        output.whole = held.messages() == messages && std::fflush(output.stream) == 0;
    } catch (const std::bad_alloc&) {
        spoiled_ = true;
    }
}

void TracksApart::Work::convertTracks(TrackConverter& converter, MidiWriter& writer,
                                      HeldMessages& held, size_t index) {
    for (size_t i; !spoiled_ && (i = next_++) < order_.size();) {
        const size_t track = order_[i];
        Part& part = apart_.parts_[track];
        const int messages = held.messages();
        part.output = index;
        part.begin = writer.fileSize();
        const bool read = converter.convertTrack(int32_t(track + 1), chunks_[track].start);
        part.end = writer.fileSize();
        part.percentages = held.takePercentages();
        // A track left open would have taken the next track's events.
        // The writer fills in a track count behind a header: tracks without
        // one would be overwritten.
        part.clean = read && held.messages() == messages && !writer.trackOpen() &&
                     (part.end == part.begin || part.begin >= 14);
        if (!part.clean) spoiled_ = true;
    }
}

TracksApart::TracksApart() = default;
TracksApart::~TracksApart() = default;

bool TracksApart::convert(const char* input, const TrackConverterMaker& makeConverter) {
    TrackStarts starts(input);
    if (!starts.isOpen() || !worthThreads(starts.fileSize())) return false;
    if (!starts.readFile() || starts.failed) return false;
    end_ = starts.end;
    return convertChunks(starts.chunks, makeConverter);
}

bool TracksApart::convert(const char* input, std::span<const TrackChunk> chunks,
                          const TrackConverterMaker& makeConverter) {
    struct stat info {};
    if (::stat(input, &info) != 0 || !worthThreads(info.st_size)) return false;
    return convertChunks(chunks, makeConverter);
}

bool TracksApart::convertChunks(std::span<const TrackChunk> chunks,
                                const TrackConverterMaker& makeConverter) {
    if (chunks.size() < 2) return false;
    const size_t threads = std::min(size_t(readingThreads()), chunks.size());
    try {
        parts_.resize(chunks.size());
        for (size_t i = 0; i < threads; ++i) outputs_.push_back(std::make_unique<Output>());
        Work work(*this, makeConverter, chunks);
        // A thread that cannot be started leaves its share to the calling
        // thread, which by then has taken every track.
        runSideBySide(int(threads), [&](int i) { work.run(*outputs_[size_t(i)], size_t(i)); });
        if (work.spoiled()) return false;
    } catch (const std::bad_alloc&) {
        return false;
    }
    const bool clean = std::all_of(parts_.begin(), parts_.end(), [&](const Part& part) {
        return part.clean && outputs_[part.output]->whole;
    });
    return clean && noPauseAnHour();
}

// The one reader reads each track in the tempo the tracks before it left:
// where some tempo of the song makes a pause an hour, the threads may not
// have stopped where it stops.
bool TracksApart::noPauseAnHour() const {
    HeldPauses pauses;
    for (const auto& output : outputs_) pauses.add(output->pauses);
    return pauses.noneAnHour();
}

void TracksApart::tellTracks(MidiWriter* writer, const std::function<void(int)>& percentage) const {
    // Each thread's reader began without a percentage told: the first it
    // kept may be the one the track before ended on.
    int told = -1;
    for (const Part& part : parts_) {
        for (const int percent : part.percentages) {
            if (percent != told) percentage(percent);
            told = percent;
        }
        const Output& output = *outputs_[part.output];
        if (writer)
            appendChunks(*writer, {output.bytes() + part.begin, size_t(part.end - part.begin)});
    }
}

bool TracksApart::convert(const MidiFilter& filter, const TrackFilterMaker& makeTrackFilter) {
    const char* input = filter.fileName();
    return convert(input, [&makeTrackFilter, input]() -> std::unique_ptr<TrackConverter> {
        std::unique_ptr<MidiFilter> made = makeTrackFilter(input);
        if (!made) return nullptr;
        return std::make_unique<FilterTracks>(std::move(made));
    });
}

bool TracksApart::readInto(MidiReader& reader, MidiWriter* writer) const {
    if (!reader.readHeader()) return false;
    tellTracks(writer, [&reader](int percent) { reader.progress(percent); });
    reader.setCurrentTrack(int32_t(parts_.size()));
    reader.setPosition(end_);
    reader.finishFile();
    return true;
}

}  // namespace tool
