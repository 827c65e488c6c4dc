// Running the text writer and compiler on files a test builds.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/smf_builder.h"
#include "tests/support/tool_run.h"

// The events of a file as the reader reports them, with the track lengths
// left out: a compiled file may encode the same events in other bytes.
std::vector<std::string> songEvents(const std::string& path, int32_t options = 0);

struct Compiled {
    ToolResult result;
    std::string firstError;
    bool outputExists = false;
    Bytes bytes;
};

// Compiles a text with sqbuild in a fresh folder.
Compiled compileText(const std::string& text, const std::vector<std::string>& options = {});

// Dumps a song with sqdump (extra options first) and returns the text.
ToolResult dumpSong(const Bytes& song, const std::vector<std::string>& options = {});

// The bytes of the single track chunk of a compiled file, without its header.
Bytes trackBody(const Bytes& file, int track = 1);
