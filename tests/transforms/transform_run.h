// Runs a transform tool on a song built in a test and reads back what it wrote.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "tests/support/smf_builder.h"
#include "tests/support/tool_run.h"
#include "tests/transforms/song_lines.h"
#include "transforms/random.h"

// Fixes the seed of the tools' random numbers while it lives.
struct FixedSeed {
    explicit FixedSeed(uint32_t seed) { ToolRandom::fixSeed(seed); }
    ~FixedSeed() { ToolRandom::fixSeed(std::nullopt); }
};

// Every event of a file as "track tick what" lines; track starts without
// their chunk length, which depends on running status.
std::vector<std::string> trackEvents(const std::string& path, int32_t options = 0);

// One event line "track tick name values...", taken apart.
struct EventLine {
    int track = 0;
    long tick = 0;
    std::string what;          // all after the tick
    std::string name;          // its first word
    std::vector<long> values;  // the numbers after the name, up to the first that is none
    bool isNote() const { return name == "noteOn" || name == "noteOff"; }
};
// Null for the lines without track and tick (header, trackStart, ...).
std::optional<EventLine> parseEventLine(const std::string& line);
std::string eventLine(int track, long tick, const std::string& what);

// The event lines of one track.
std::vector<std::string> trackLines(const std::vector<std::string>& lines, int track);

struct Transform {
    TempDir dir;
    std::string in = dir.file("in.mid");
    std::string out = dir.file("out.mid");
    ToolResult result;

    // Runs "tool options... in.mid out.mid" on the song.
    Transform(const std::string& tool, const SmfBuilder& song,
              std::vector<std::string> options = {}, bool withOutput = true);
    std::vector<std::string> input() const { return trackEvents(in); }
    std::vector<std::string> output() const { return trackEvents(out); }
};
