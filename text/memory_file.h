// A file that lives in memory only: output written on a thread through a
// stream, as the compiler writes its file, and put into the real file later.
#pragma once

#include <cstddef>
#include <cstdio>

class MemoryFile {
public:
    MemoryFile();
    ~MemoryFile();
    MemoryFile(const MemoryFile&) = delete;
    MemoryFile& operator=(const MemoryFile&) = delete;

    // A stream on the file, open for "w+b", which its taker closes; null
    // when there is none. The file is made by the first.
    FILE* openStream();
    // Writes the file's bytes from `from` on at the file offset of the
    // descriptor out; false when not all of them are written.
    bool copyTo(int out, size_t from = 0) const;
    // False when the bytes are not all there.
    bool readAt(size_t offset, void* bytes, size_t count) const;
    bool writeAt(size_t offset, const void* bytes, size_t count);
    size_t size() const;

private:
    int fd_ = -1;
};
