#include "text/memory_file.h"

#include <sys/mman.h>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <unistd.h>

MemoryFile::MemoryFile() : fd_(::memfd_create("velutto-piece", MFD_CLOEXEC)) {}

MemoryFile::~MemoryFile() {
    if (fd_ >= 0) ::close(fd_);
}

FILE* MemoryFile::openStream() {
    if (fd_ < 0) return nullptr;
    // The stream's own descriptor: closing the stream keeps the bytes here.
    const int fd = ::dup(fd_);
    if (fd < 0) return nullptr;
    FILE* stream = ::fdopen(fd, "w+b");
    if (!stream) ::close(fd);
    return stream;
}

bool MemoryFile::copyTo(int out) const {
    struct stat info {};
    if (fd_ < 0 || ::fstat(fd_, &info) != 0) return false;
    off_t offset = 0;
    while (offset < info.st_size) {
        const ssize_t sent = ::sendfile(out, fd_, &offset, size_t(info.st_size - offset));
        if (sent <= 0) return false;
    }
    return true;
}
