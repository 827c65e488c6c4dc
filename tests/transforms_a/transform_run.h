// Runs a transform tool on a song built in a test and reads back what it wrote.
#pragma once

#include <string>
#include <vector>

#include "tests/support/smf_builder.h"
#include "tests/support/tool_run.h"

// Every event of a file as "track tick what" lines; track starts without
// their chunk length, which depends on running status.
std::vector<std::string> trackEvents(const std::string& path, int32_t options = 0);

// The event lines of one track.
std::vector<std::string> trackLines(const std::vector<std::string>& lines, int track);
// The lines of a list that contain a text.
std::vector<std::string> linesWith(const std::vector<std::string>& lines, const std::string& what);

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
