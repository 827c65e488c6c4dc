/*
 * Holds a text as one run of characters, either mapped from its file or copied to the heap without
 * the carriage returns of line ends. open tries the mapping first and falls back to reading to the
 * end. text_ views whichever storage is in use, so code that replaces the storage must set text_
 * as well.
 */
#include "text/text_file.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

#include "smf/side_by_side.h"

namespace {

// Text mode: a carriage return before a line feed disappears.
std::string withoutReturns(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i)
        if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) out += text[i];
    return out;
}

constexpr size_t kSearchedSideBySide = size_t(1) << 20;

// Finds any carriage return, not just one before a line feed. A lone one therefore sends the file
// down the copying path, where withoutReturns keeps it.
bool hasReturn(std::string_view text, int threads) {
    threads = std::min(threads, TextFile::kSearchThreads);
    if (threads <= 1 || text.size() < kSearchedSideBySide)
        return text.find('\r') != std::string_view::npos;
    std::atomic<bool> found{false};
    const auto count = size_t(threads);
    runSideBySide(threads, [&](int piece) {
        // Neighbouring pieces share a bound, so nothing is skipped or searched twice: 10
        // characters over 4 threads split at 0, 2, 5, 7 and 10.
        const size_t from = text.size() * size_t(piece) / count;
        const size_t to = text.size() * size_t(piece + 1) / count;
        if (text.substr(from, to - from).find('\r') != std::string_view::npos) found = true;
    });
    return found;
}

}  // namespace

TextFile::TextFile(std::string_view text) {
    keep(std::string(text));
}

TextFile::~TextFile() {
    unmap();
}

// The characters stay at their address and only the owner changes, so the view remains valid.
// Clearing the other map_ keeps its destructor from unmapping them.
TextFile::TextFile(TextFile&& other) noexcept
    : copy_(std::move(other.copy_)),
      map_(std::exchange(other.map_, nullptr)),
      mapSize_(std::exchange(other.mapSize_, 0)),
      text_(std::exchange(other.text_, {})) {}

TextFile& TextFile::operator=(TextFile&& other) noexcept {
    // Without this test a self-assignment would unmap the text that text_ still views.
    if (this != &other) {
        unmap();
        copy_ = std::move(other.copy_);
        map_ = std::exchange(other.map_, nullptr);
        mapSize_ = std::exchange(other.mapSize_, 0);
        text_ = std::exchange(other.text_, {});
    }
    return *this;
}

void TextFile::unmap() {
    if (map_) ::munmap(map_, mapSize_);
    map_ = nullptr;
    mapSize_ = 0;
}

void TextFile::keep(std::string text) {
    unmap();
    // make_unique clears the array, so the extra byte is the closing zero, even for an empty text.
    copy_ = std::make_unique<char[]>(text.size() + 1);
    std::memcpy(copy_.get(), text.data(), text.size());
    text_ = std::string_view(copy_.get(), text.size());
}

bool TextFile::open(const std::string& name, int& errnoValue, int threads) {
    errno = 0;
    FILE* file = std::fopen(name.c_str(), "r");
    if (!file) {
        errnoValue = errno;
        return false;
    }
    struct stat info {};
    const int fd = ::fileno(file);
    // A mapping ends in zeros up to the end of its last page, as a string
    // ends in one: only a file that fills its last page is read instead.
    const long page = ::sysconf(_SC_PAGESIZE);
    // With pages of 4096 bytes, a file of 5000 leaves 3192 zero bytes after its text, while one of
    // 8192 leaves none. An empty file is excluded because mmap refuses a length of zero.
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0 && page > 0 &&
        info.st_size % page != 0) {
        const size_t size = size_t(info.st_size);
        const bool sideBySide = threads > 1 && size >= kSearchedSideBySide;
        void* map =
            ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE | (sideBySide ? 0 : MAP_POPULATE), fd, 0);
        if (map != MAP_FAILED) {
            const std::string_view mapped(static_cast<const char*>(map), size);
            if (!hasReturn(mapped, threads)) {
                // Any earlier mapping has to go before map_ is overwritten, or nothing would
                // remember it.
                unmap();
                copy_.reset();
                map_ = map;
                mapSize_ = size;
                text_ = mapped;
                // The mapping outlives the descriptor, so the file can be closed at once.
                std::fclose(file);
                return true;
            }
            // The new mapping is not yet in map_, so the unmap inside keep releases only an
            // earlier one; this one is released by hand once its text is copied.
            keep(withoutReturns(mapped));
            ::munmap(map, size);
            std::fclose(file);
            return true;
        }
    }
    // Not a file to map (a pipe, say): read to its end.
    std::string text;
    char block[65536];
    size_t n;
    while ((n = std::fread(block, 1, sizeof block, file)) > 0) text.append(block, n);
    std::fclose(file);
    keep(withoutReturns(text));
    return true;
}
