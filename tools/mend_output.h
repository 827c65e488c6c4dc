// Where the repair tool writes: a new file beside the output that takes the
// output's name only when a repair is written, so that a file of that name is
// never lost to a file that needed none, or to a repair that failed.
#pragma once

#include <cstdio>
#include <string>

namespace mend {

class PendingFile {
public:
    PendingFile() = default;
    PendingFile(const PendingFile&) = delete;
    PendingFile& operator=(const PendingFile&) = delete;
    ~PendingFile();

    // Opens the file to write; false with errno set when the output cannot
    // be written, as opening the output itself would say.
    bool create(const std::string& output);
    FILE* stream() const { return stream_; }
    // Closes the stream; false with errno set when its bytes did not all arrive.
    bool close();
    // Gives the closed file the output's name; false with errno set.
    bool commit();
    // Closes and removes the file; the output stays as it was.
    void discard();

private:
    // mode: the permissions to keep, -1 for those of a new file.
    bool createBeside(const std::string& target, int mode);

    FILE* stream_ = nullptr;
    std::string target_;     // the file that gets the repair
    std::string temporary_;  // empty: written in place (not a regular file)
};

// Whether two names are one file, also when the second does not exist yet.
bool sameFile(const char* first, const char* second);

}  // namespace mend
