// A song's events as comparable lines, and small edits of such lines.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "smf/midi_reader.h"

using Lines = std::vector<std::string>;

// "track tick what" for every event, "header ..." and "trackEnd n", without
// chunk lengths, so that two files compare by content.
Lines songLines(const std::string& path, int32_t options = OPT_GENERIC_CONTROLS);
// The lines of one track, without the track number: "tick what".
Lines trackLines(const std::string& path, int track, int32_t options = OPT_GENERIC_CONTROLS);
// The "track tick what" lines of one track, as they are.
Lines ofTrack(const Lines& lines, int track);
// The lines that contain text.
Lines linesWith(const Lines& lines, const std::string& text);
// Every "track tick what" line with its tick moved later.
Lines shifted(const Lines& lines, uint32_t ticks);
