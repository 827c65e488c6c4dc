// The run of a tool with one input and one output, written once: the file
// names, the same-file check, the filter built on the input, the copy into
// the output and its completion.
#pragma once

#include <cstdio>
#include <functional>
#include <memory>

#include "smf/midi_filter.h"
#include "tools/frame/tool_frame.h"
#include "tools/frame/tracks_apart.h"

namespace tool {

// Creates the writer of an output file, or says why not ("out of memory", or
// the C library's text for the name, or cannotCreate filled with the name)
// and gives null.
std::unique_ptr<MidiWriter> createWriter(const char* output, FILE* messages = stderr,
                                         const char* cannotCreate = nullptr);

// Completes the output file by destroying its writer. When nothing was
// written (not even a header could be read) the empty file is removed: it
// would be no song. True when an output remains.
bool completeOutput(std::unique_ptr<MidiWriter>& writer, const char* output);

// Opens the writer on output, reads the filter's input into it and completes
// the file. The filter is constructed on input already, with its options set.
// A read error is reported and still counts as success, unless not even the
// header could be read: then no output is left and the status is 1.
// readComplete, when given, tells whether the whole input was read. With a
// maker of track filters, the tracks may be converted on threads.
int convert(MidiFilter& filter, const char* input, const char* output, FILE* messages = stderr,
            bool* readComplete = nullptr, const TrackFilterMaker& makeTrackFilter = {});

// Reads the whole source with a reader that gathers what a conversion needs
// before it begins. False when the source cannot be opened or read to its
// end; the reason is on standard error.
bool readAhead(MidiReader& reader, const char* source);

// What a tool with one input and one output brings to the shared run besides
// its command line. Empty hooks are skipped; a tool gives either its filter
// or its own conversion.
struct Conversion {
    // Checks of the parsed options, before the file names are counted.
    // False ends the run with status 1; the check has said why.
    std::function<bool()> checkOptions = {};
    // What the tool must learn from the source before the names are
    // compared. False ends the run with status 1, the reason printed.
    std::function<bool(const char* source)> examineSource = {};
    // The filter on the source with its options set. Null ends the run with
    // status 1, the reason printed.
    std::function<std::unique_ptr<MidiFilter>(const char* source)> buildFilter = {};
    // The filter again, silent while it is made, for threads that convert
    // tracks: only for a filter that makes each track of its bytes, the
    // header and the options alone (never of the time in milliseconds nor of
    // the tracks before), tells nothing but its percentages, and adds
    // nothing at the end of the file.
    TrackFilterMaker buildTrackFilter = {};
    // Instead of a filter: the tool's own conversion, which gives the status.
    std::function<int(const char* source, const char* destination)> ownConversion = {};
    // Printed on standard error when both names lead to one file.
    const char* sameFileText = kSameFileText;
};

// A one-in-one-out tool from its arguments to its status: the usage text
// when there are none, the options, the tool's checks, two file names (else
// the usage text), then convertFiles.
int runConversion(const Interface& interface, int argc, char** argv, const Conversion& conversion);

// The conversion once the names are known, for a tool also called with its
// settings: the source examined, the names compared, then the filter through
// convert or the tool's own conversion.
int convertFiles(const char* source, const char* destination, const Conversion& conversion);

}  // namespace tool
