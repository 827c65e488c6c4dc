#include "tools/mend_output.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "tools/frame/tool_frame.h"

namespace mend {

namespace {

std::string folderOf(const std::filesystem::path& path) {
    const std::string folder = path.parent_path().string();
    return folder.empty() ? "." : folder;
}

}  // namespace

PendingFile::~PendingFile() {
    discard();
}

bool PendingFile::create(const std::string& output) {
    target_ = output;
    struct stat info {};
    // A link leads to the file to replace, as opening the link would.
    if (::lstat(output.c_str(), &info) == 0 && S_ISLNK(info.st_mode)) {
        if (char* real = ::realpath(output.c_str(), nullptr)) {
            target_ = real;
            std::free(real);
        }
    }
    if (::stat(target_.c_str(), &info) != 0) return createBeside(target_, -1);
    // A device or a pipe cannot be replaced by a name: it is written as it is.
    if (!S_ISREG(info.st_mode)) {
        stream_ = std::fopen(target_.c_str(), "wb");
        return stream_ != nullptr;
    }
    // Whether it may be written, asked without changing a byte of it.
    const int fd = ::open(target_.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) return false;
    ::close(fd);
    return createBeside(target_, int(info.st_mode & 07777));
}

bool PendingFile::createBeside(const std::string& target, int mode) {
    const std::filesystem::path path(target);
    const std::string stem = folderOf(path) + "/." + path.filename().string() + ".";
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string name = stem + std::to_string(::getpid()) + "-" + std::to_string(attempt);
        const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            return false;
        }
        // The repair replaces the file with the permissions it had.
        if (mode >= 0) ::fchmod(fd, mode_t(mode));
        stream_ = ::fdopen(fd, "wb");
        if (!stream_) {
            const int reason = errno;
            ::close(fd);
            std::remove(name.c_str());
            errno = reason;
            return false;
        }
        temporary_ = name;
        return true;
    }
    errno = EEXIST;
    return false;
}

bool PendingFile::close() {
    if (!stream_) return true;
    const bool closed = std::fclose(stream_) == 0;
    stream_ = nullptr;
    return closed;
}

bool PendingFile::commit() {
    if (temporary_.empty()) return true;
    if (std::rename(temporary_.c_str(), target_.c_str()) != 0) return false;
    temporary_.clear();
    return true;
}

void PendingFile::discard() {
    close();
    if (temporary_.empty()) return;
    std::remove(temporary_.c_str());
    temporary_.clear();
}

bool sameFile(const char* first, const char* second) {
    if (std::strcmp(first, second) == 0 || tool::sameFileOnDisk(first, second)) return true;
    // A file still to be made: the same name in the same folder.
    const std::filesystem::path a(first), b(second);
    return a.filename() == b.filename() &&
           tool::sameFileOnDisk(folderOf(a).c_str(), folderOf(b).c_str());
}

}  // namespace mend
