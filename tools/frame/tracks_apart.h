// A conversion whose filter makes each track of its own bytes alone, run on
// every core: threads convert the tracks side by side into memory, and the
// output is then written from their bytes in track order, with the
// percentages one reader would have told. Only where the tracks have nothing
// else to tell: a message, or a track the threads could not finish, leaves
// the song to the one reader, which tells it in its place.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

#include "smf/midi_filter.h"

namespace tool {

// Makes a filter for the threads: the tool's filter with its options set,
// which tells nothing while it is made.
using TrackFilterMaker = std::function<std::unique_ptr<MidiFilter>(const char* source)>;

class TracksApart {
public:
    TracksApart();
    ~TracksApart();
    TracksApart(const TracksApart&) = delete;
    TracksApart& operator=(const TracksApart&) = delete;

    // Converts the tracks of the filter's input with filters of the maker,
    // the filter itself untouched. False when the song is not worth the
    // threads or a track has more than percentages to tell: then the filter
    // reads the song itself.
    bool convert(const MidiFilter& filter, const TrackFilterMaker& makeTrackFilter);
    // What the filter's readFile would write into its writer and tell, from
    // the tracks converted: the header read by the filter, the tracks'
    // bytes, their percentages, the end of the file.
    bool readInto(MidiFilter& filter);

private:
    struct Output;
    struct Part;
    class Work;

    std::vector<std::unique_ptr<Output>> outputs_;  // one a thread
    std::vector<Part> parts_;                       // one a track, in order
    int32_t end_ = 0;                               // where the last track ends
};

}  // namespace tool
