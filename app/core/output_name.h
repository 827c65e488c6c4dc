// Fresh names for tool outputs, "new%05d" and an extension, in the current
// folder when it is writable, else in the private temporary folder.
#pragma once

#include <cstdint>
#include <string>

namespace app {

class OutputNamer {
public:
    // The next free name; the counter only goes up, so a deleted output's
    // name is never handed out again in the same run.
    std::string next(const std::string& extension = ".mid");
    uint32_t counter() const { return counter_; }

private:
    std::string freeName(const std::string& folder, const std::string& extension);
    uint32_t counter_ = 1;
};

// The program-wide namer's next name; ".mid" when the extension is empty.
std::string NewOutputName(const std::string& extension = ".mid");
// True when the file can be opened for reading.
bool FileExists(const std::string& path);

}  // namespace app
