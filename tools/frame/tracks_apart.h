// A conversion that makes each track of a song of the track's bytes alone,
// run on every core: threads convert the tracks side by side into memory,
// and the output is then written from their bytes in track order, with the
// percentages one reader would have told. Only where the tracks have nothing
// else to tell: a message, or a track the threads could not finish, leaves
// the song to the tool's one reader, which tells it in its place.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <span>
#include <vector>

#include "smf/midi_filter.h"

namespace tool {

// Whether the tracks of a song of so many bytes are worth the threads.
bool worthThreads(int64_t size);

// What converts tracks on one of the threads, made there. The percentages
// kept for their turn are those of the reader it names with
// HeldMessages::holdPercentagesOf, as ReaderTracks does; other readers it
// makes tell theirs as they would, which is nothing for a plain reader.
class TrackConverter {
public:
    virtual ~TrackConverter() = default;
    // Writes into the writer what comes before the tracks, a header at
    // least; false when it cannot.
    virtual bool begin(MidiWriter& writer) = 0;
    // Writes the output of the input track (1-based) whose chunk begins at
    // start; false when the track could not be converted to its end.
    virtual bool convertTrack(int32_t track, int32_t start) = 0;
};
using TrackConverterMaker = std::function<std::unique_ptr<TrackConverter>()>;

// Reads the header and then the tracks it is given with the reader, which
// must outlive it; what the reader writes, if anything, is its own affair.
class ReaderTracks : public TrackConverter {
public:
    explicit ReaderTracks(MidiReader& reader) : reader_(reader) {}
    bool begin(MidiWriter& writer) override;
    bool convertTrack(int32_t track, int32_t start) override;

private:
    MidiReader& reader_;
};

// A filter that writes the tracks it is given into the thread's writer.
class FilterTracks : public ReaderTracks {
public:
    explicit FilterTracks(std::unique_ptr<MidiFilter> filter);
    ~FilterTracks() override;
    bool begin(MidiWriter& writer) override;

private:
    std::unique_ptr<MidiFilter> filter_;
};

// Where a track's chunk lies: the offset of its "MTrk", its length field.
struct TrackChunk {
    int32_t start;
    uint32_t length;
};

// Where the tracks begin, found as the one reader finds them. Anything it
// has to say of a track leaves the song to that reader.
class TrackStarts : public MidiReader {
public:
    explicit TrackStarts(const char* name);
    // The song's bytes, which must outlive the reader.
    explicit TrackStarts(std::span<const uint8_t> song);
    void error(const char*) override;
    void warning(const char*) override {}  // of the header: the tool tells it
    void trackStart(int32_t, uint32_t length, int32_t) override;
    void endOfFile() override { end = position(); }

    std::vector<TrackChunk> chunks;
    int32_t end = 0;  // where the last track ends
    bool failed = false;
};

// Makes a filter for the threads: the tool's filter with its options set,
// which tells nothing while it is made.
using TrackFilterMaker = std::function<std::unique_ptr<MidiFilter>(const char* source)>;

class TracksApart {
public:
    TracksApart();
    ~TracksApart();
    TracksApart(const TracksApart&) = delete;
    TracksApart& operator=(const TracksApart&) = delete;

    // Converts the tracks of the input with converters of the maker. False
    // when the song is not worth the threads or a track has more than
    // percentages to tell: then the tool converts the song itself.
    bool convert(const char* input, const TrackConverterMaker& makeConverter);
    // The same for chunks the tool found, in the order of the output, each
    // given its place there as its track number.
    bool convert(const char* input, std::span<const TrackChunk> chunks,
                 const TrackConverterMaker& makeConverter);
    // The tracks' output appended to the writer, if any, in track order,
    // each track's percentages told before it, a percentage the track
    // before ended on not again.
    void tellTracks(MidiWriter* writer, const std::function<void(int)>& percentage) const;
    // What the reader's readFile would tell and write into the writer, if
    // any, from the tracks converted: the header read by the reader, the
    // tracks, their percentages, the end of the file. Only behind the
    // convert that found the tracks itself: it knows where the file ends.
    bool readInto(MidiReader& reader, MidiWriter* writer) const;

    // The same for a filter, made again for each thread by the maker; the
    // filter itself stays untouched.
    bool convert(const MidiFilter& filter, const TrackFilterMaker& makeTrackFilter);
    bool readInto(MidiFilter& filter) const { return readInto(filter, filter.attachedWriter()); }

private:
    struct Output;
    struct Part;
    class Work;

    bool convertChunks(std::span<const TrackChunk> chunks, const TrackConverterMaker& make);
    bool noPauseAnHour() const;

    std::vector<std::unique_ptr<Output>> outputs_;  // one a thread
    std::vector<Part> parts_;                       // one a track, in order
    int32_t end_ = 0;                               // where the last track ends
};

}  // namespace tool
