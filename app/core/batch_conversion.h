// Converts every MIDI and karaoke file of a folder tree to format 0 in a
// second tree; files that need or allow no conversion are copied. Every
// problem becomes a line of the report.
#pragma once

#include <string>

namespace app {

class BatchProgress {
public:
    virtual ~BatchProgress() = default;
    virtual void show(const std::string& line, const std::string& source,
                      const std::string& destination) = 0;
    // The Abort button: the run stops at the next entry.
    virtual bool aborted() = 0;
};

struct BatchResult {
    std::string report;
    int files = 0;      // MIDI and karaoke files met
    int converted = 0;  // merged to format 0
};

// False (with the message in *refusal) when the source is no folder that can
// be read, or source and destination are the same folder.
bool batchAllowed(const std::string& source, const std::string& destination, std::string* refusal);
// The files are converted on that many threads, 0: one per core; the result
// is the same on any number.
BatchResult convertTree(const std::string& source, const std::string& destination,
                        BatchProgress* progress = nullptr, int threads = 0);
// The report and "*** ready ***" in a new file "out*" of the private
// temporary folder; its path, empty when it cannot be created.
std::string writeBatchReport(const std::string& report);

}  // namespace app
