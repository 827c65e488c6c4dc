// A file that lives in memory only: output written on a thread through a
// stream, as the compiler writes its file, and put into the real file later.
#pragma once

#include <cstdio>

class MemoryFile {
public:
    MemoryFile();
    ~MemoryFile();
    MemoryFile(const MemoryFile&) = delete;
    MemoryFile& operator=(const MemoryFile&) = delete;

    // A stream on the file, open for "w+b", which its taker closes; null
    // when there is none.
    FILE* openStream();
    // Writes the file's bytes at the file offset of the descriptor out;
    // false when not all of them are written.
    bool copyTo(int out) const;

private:
    int fd_ = -1;
};
