// "-channel c[-d]" of the tools that copy or change chosen channels only.
#pragma once

#include <cstdio>

#include "tools/frame/tool_frame.h"

struct ChannelChoice {
    bool chosen[16] = {};  // channels 1..16
    int count = 0;         // channels named by valid values

    // Nothing named: every channel.
    void defaultToAll() {
        if (count > 0) return;
        for (bool& c : chosen) c = true;
    }
};

// Reads the value behind "-channel". A value out of range or reversed gives
// its message and names nothing; a missing value or one without a number
// ends the run with the usage text.
tool::Taken takeChannelOption(tool::Rest rest, ChannelChoice& choice, FILE* messages);
