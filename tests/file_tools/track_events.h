// Helpers of the track tool tests: the events of a file grouped by track, and
// a run of a tool on an input it writes into a private folder.
#pragma once

#include <string>
#include <vector>

#include "tests/support/smf_builder.h"
#include "tests/support/tool_run.h"

using TrackLines = std::vector<std::string>;  // "tick what", in file order

// Every track's events; the chunk structure (header, starts, ends) left out.
std::vector<TrackLines> trackEvents(const std::string& path);
// The absolute ticks of every event of a track, its end of track included.
std::vector<long> eventTicks(const TrackLines& track);
// The header's format, track count and division as the reader reports them.
std::string headerLine(const std::string& path);

struct ToolOnFile {
    TempDir dir;
    std::string in = dir.file("in.mid");
    std::string out = dir.file("out.mid");
    ToolResult result;

    explicit ToolOnFile(const SmfBuilder& song) { song.writeTo(in); }
    // tool, its options, then the files given (in and out by default).
    ToolResult& run(const std::string& tool, std::vector<std::string> options,
                    std::vector<std::string> files);
    ToolResult& run(const std::string& tool, std::vector<std::string> options = {}) {
        return run(tool, std::move(options), {in, out});
    }
};
