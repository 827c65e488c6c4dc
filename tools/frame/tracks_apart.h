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
#include <vector>

#include "smf/midi_filter.h"

namespace tool {

// What converts tracks on one of the threads, made there.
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
    // The tracks' output appended to the writer in track order, each track's
    // percentages told before it, a percentage the track before ended on
    // not again.
    void appendTracks(MidiWriter& writer, const std::function<void(int)>& percentage) const;

    // The same for a filter, made again for each thread by the maker; the
    // filter itself stays untouched.
    bool convert(const MidiFilter& filter, const TrackFilterMaker& makeTrackFilter);
    // What the filter's readFile would write into its writer and tell, from
    // the tracks converted: the header read by the filter, the tracks, their
    // percentages, the end of the file.
    bool readInto(MidiFilter& filter) const;

private:
    struct Output;
    struct Part;
    class Work;

    std::vector<std::unique_ptr<Output>> outputs_;  // one a thread
    std::vector<Part> parts_;                       // one a track, in order
    int32_t end_ = 0;                               // where the last track ends
};

}  // namespace tool
