// One song file of a batch conversion: merged to format 0, or copied when it
// needs or allows no merge. Touches nothing but its two files, so several
// run at once.
#pragma once

#include <string>

namespace app {

struct FileOutcome {
    std::string report;  // the lines for the report, possibly none
    bool converted = false;
};

// inFreshFolder: the destination's folder held nothing when the batch came
// to it, and holds only what the batch writes into it.
FileOutcome convertSongFile(const std::string& source, const std::string& destination,
                            bool inFreshFolder = false);

}  // namespace app
