// The lines of the Sort Tracks dialog: one per track, what the listing tool
// knows of its channel, title and program.
#pragma once

#include <string>
#include <vector>

#include "app/core/document.h"

namespace app {

// At most this many tracks are offered for sorting.
constexpr int kMostSortedTracks = 255;

// "Track 2 Channel 1 Title "Piano"  Program GrandPno" for each track of the
// song; none when it cannot be read.
std::vector<std::string> trackDescriptions(const std::string& songPath);
// The same for the document's song, the titles in the document's encoding.
std::vector<std::string> trackDescriptions(const Document& document);

}  // namespace app
