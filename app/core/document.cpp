/*
 * Keeps one file on disk and what was read from it in step. open reads the song, decides an
 * encoding from its texts, shows the texts in it and notes the file's time. The song itself stays
 * in the file at path_, so saving, closing and deleting act on that file and write nothing from
 * memory. An empty errorText_ is what makes a document valid.
 */
#include "app/core/document.h"

#include <strings.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "app/core/facts_side_by_side.h"
#include "app/core/info_collector.h"
#include "app/core/song_texts.h"
#include "tools/frame/tool_frame.h"

namespace app {

namespace {

// Both parts count: two writes within one second differ only in the nanoseconds.
bool sameTime(const timespec& a, const timespec& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// On failure the caller's time stays untouched, so readFileTime then keeps the former one.
bool readModificationTime(const std::string& path, timespec& time) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return false;
    time = info.st_mtim;
    return true;
}

// Two names of one file: copying one onto the other would empty it.
bool sameFileOnDisk(const std::string& a, const std::string& b) {
    // Device and inode together name a file, so hard links and symbolic links to it match too. A
    // path that does not exist gives false.
    struct stat first {
    }, second{};
    return ::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0 &&
           first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

// A text file's first megabyte tells its encoding; a letter cut off at its
// end is left out, so that UTF-8 stays valid.
std::string textSample(const std::string& path) {
    constexpr size_t kSample = 1 << 20;
    // The one extra byte tells a file of exactly a megabyte, which is whole, from a longer one.
    std::string sample = fileBytes(path, kSample + 1);
    if (sample.size() <= kSample) return sample;
    sample.resize(kSample);
    for (int cut = 0;
         cut < 3 && !sample.empty() && static_cast<unsigned char>(sample.back()) >= 0x80; ++cut)
        sample.pop_back();
    return sample;
}

}  // namespace

Document::Document() = default;

bool Document::open(const std::string& path) {
    // A folder opens for reading here, but it is no document.
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
        errno = EISDIR;
        return false;
    }
    // Opened only to prove that it can be read. No member has changed yet, so a failed open leaves
    // the document as it was.
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return false;
    std::fclose(file);
    path_ = path;
    text_ = isTextFileName(path);
    // The error text makes valid() false, which keeps a text file out of everything that needs a
    // song.
    if (text_)
        errorText_ = kTextFileError;
    else
        readSong();
    // Needs the texts from readSong, and must come before showSongTexts, which shows them in the
    // encoding decided here.
    decideTextEncoding();
    showSongTexts();
    readFileTime();
    return true;
}

// Decides even while an encoding is chosen for all documents, so that going back to null needs no
// new reading.
void Document::decideTextEncoding() {
    if (text_) {
        const std::string text = textSample(path_);
        decided_ = &decideEncoding(std::span(&text, 1));
    } else {
        decided_ = &decideEncoding(textBytes(facts_.texts));
    }
}

void Document::showSongTexts() {
    if (text_ || !valid()) return;
    showTexts(facts_, textEncoding());
    // The items come from facts_, so they are taken anew each time showTexts has worked on it.
    textItems_ = facts_.highlightItems();
}

void Document::chooseTextEncoding(const TextEncoding* encoding) {
    if (encoding == chosen_) return;
    chosen_ = encoding;
    // The listing holds the track names as they were shown.
    trackInfoCache.clear();
    showSongTexts();
}

std::string Document::songTextBytes(const std::string& shown) const {
    if (const auto bytes = encodeText(shown, textEncoding())) return *bytes;
    return shown;
}

std::string Document::shownPath() const {
    return textEncoding().iconvName ? fileNameForDisplay(path_) : path_;
}

// Tries the reading in shares first. No result there is not yet an error: only InfoCollector
// decides that the song is not valid.
void Document::readSong() {
    if (auto facts = readFactsSideBySide(path_.c_str(), tool::readingThreads())) {
        errorText_.clear();
        facts_ = std::move(*facts);
        longPause_ = facts_.longPauseAtEnd();
        return;
    }
    InfoCollector collector(path_.c_str());
    if (!collector.isOpen() || !collector.readFile()) {
        errorText_ = kNotValidMidi;
        return;
    }
    errorText_.clear();
    facts_ = collector.facts();
    longPause_ = facts_.longPauseAtEnd();
}

void Document::readFileTime() {
    readModificationTime(path_, fileTime_);
}

// A file that has disappeared counts as unchanged, because its time cannot be read.
bool Document::changedOnDisk() const {
    timespec now{};
    return !path_.empty() && readModificationTime(path_, now) && !sameTime(now, fileTime_);
}

bool Document::save(const std::string& path) {
    if (path != path_ && !sameFileOnDisk(path, path_)) {
        // The old file is removed only after a complete copy, so a failure loses nothing. Copying
        // also works across file systems, where a rename fails.
        if (!copyFile(path_, path)) return false;
        std::remove(path_.c_str());
        path_ = path;
    }
    // A copy has a new write time; without noting it, changedOnDisk would report the save itself
    // as a change.
    readFileTime();
    modified_ = false;
    return true;
}

bool Document::discardFileIfModified() {
    if (!modified_ || path_.empty()) return true;
    return std::remove(path_.c_str()) == 0;
}

bool Document::deleteFile() {
    return std::remove(path_.c_str()) == 0;
}

std::string Document::trackTitle(int32_t track) const {
    if (track < 1 || size_t(track) > facts_.trackTitles.size()) return "";
    // Tracks count from 1, the titles from 0: track 3 is at index 2.
    return facts_.trackTitles[size_t(track - 1)];
}

std::string Document::windowTitle() const {
    return modified_ ? shownPath() + " *" : shownPath();
}

bool Document::entersRecentFiles() const {
    return !modified_ && path_.find("new0") == std::string::npos;
}

bool isTextFileName(const std::string& path) {
    const size_t slash = path.rfind('/');
    const size_t dot = path.rfind('.');
    // A dot before the last slash belongs to a folder: "/a.b/song" has its dot at 2 and its slash
    // at 4, so no extension.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return false;
    return strcasecmp(path.c_str() + dot, ".txt") == 0;
}

bool isRiffMidi(const std::string& path) {
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return false;
    char head[12] = {};
    const size_t got = std::fread(head, 1, sizeof head, file);
    std::fclose(file);
    // A file shorter than 12 bytes fails here. Bytes 4 to 7 hold the RIFF chunk's size and are not
    // compared.
    return got == sizeof head && std::memcmp(head, "RIFF", 4) == 0 &&
           std::memcmp(head + 8, "RMID", 4) == 0;
}

long fileSizeOf(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return 0;
    return long(info.st_size);
}

bool copyFile(const std::string& from, const std::string& to) {
    FILE* in = std::fopen(from.c_str(), "rb");
    if (!in) return false;
    // "wb" empties the target at once, so the source is opened first: one that cannot be read
    // leaves the target untouched.
    FILE* out = std::fopen(to.c_str(), "wb");
    if (!out) {
        std::fclose(in);
        return false;
    }
    char buffer[65536];
    bool ok = true;
    size_t got;
    while (ok && (got = std::fread(buffer, 1, sizeof buffer, in)) > 0)
        if (std::fwrite(buffer, 1, got, out) != got) ok = false;
    // fread gives 0 at the end of the file and on an error alike; only ferror tells them apart.
    if (std::ferror(in)) ok = false;
    std::fclose(in);
    // Buffered bytes may reach the disk only now, so a full disk can show up as late as this.
    if (std::fclose(out) != 0) ok = false;
    // A partial copy must not pass for the file.
    if (!ok) std::remove(to.c_str());
    return ok;
}

std::string fileBytes(const std::string& path, size_t most) {
    std::string bytes;
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return bytes;
    char buffer[65536];
    // Each read asks for no more than is still wanted: for 1048577 bytes, sixteen full buffers and
    // then a single byte.
    for (size_t got;
         bytes.size() < most &&
         (got = std::fread(buffer, 1, std::min(sizeof buffer, most - bytes.size()), file)) > 0;)
        bytes.append(buffer, got);
    std::fclose(file);
    return bytes;
}

}  // namespace app
