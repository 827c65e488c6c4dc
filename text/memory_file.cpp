/*
 * Keeps bytes in an anonymous memory file that the first openStream makes; before that, reads and
 * writes fail and the size is 0. What a stream still buffers is missing from size, readAt and
 * copyTo until it is flushed or closed.
 */
#include "text/memory_file.h"

#include <sys/mman.h>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <unistd.h>

MemoryFile::MemoryFile() = default;

MemoryFile::~MemoryFile() {
    if (fd_ >= 0) ::close(fd_);
}

FILE* MemoryFile::openStream() {
    if (fd_ < 0) fd_ = ::memfd_create("velutto-piece", MFD_CLOEXEC);
    if (fd_ < 0) return nullptr;
    // The stream's own descriptor: closing the stream keeps the bytes here.
    const int fd = ::dup(fd_);
    if (fd < 0) return nullptr;
    FILE* stream = ::fdopen(fd, "w+b");
    if (!stream) ::close(fd);
    return stream;
}

bool MemoryFile::copyTo(int out, size_t from) const {
    auto offset = off_t(from);
    const auto end = off_t(size());
    while (offset < end) {
        // sendfile moves offset on by what it sent, so a short transfer resumes there. With from
        // at or past the end the loop is skipped and the copy succeeds.
        const ssize_t sent = ::sendfile(out, fd_, &offset, size_t(end - offset));
        if (sent <= 0) return false;
    }
    return true;
}

bool MemoryFile::readAt(size_t offset, void* bytes, size_t count) const {
    return fd_ >= 0 && ::pread(fd_, bytes, count, off_t(offset)) == ssize_t(count);
}

bool MemoryFile::writeAt(size_t offset, const void* bytes, size_t count) {
    return fd_ >= 0 && ::pwrite(fd_, bytes, count, off_t(offset)) == ssize_t(count);
}

size_t MemoryFile::size() const {
    struct stat info {};
    return fd_ >= 0 && ::fstat(fd_, &info) == 0 ? size_t(info.st_size) : 0;
}
