// One open MIDI or text file: the facts read from it, its file on disk and
// its life cycle (open, reload, save, save as, close, delete).
#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

#include "app/core/song_facts.h"
#include "app/core/text_encoding.h"

namespace app {

constexpr const char* kNotValidMidi = "Not a valid midi file";
constexpr const char* kTextFileError = "This is a text file\n";

class Document {
public:
    // A new empty document: not a valid song.
    Document();

    // Reads the file. False when it cannot be opened for reading at all;
    // a file that is no valid song still opens, with an error text.
    bool open(const std::string& path);
    // True when the file's last-write time differs from the one read; the
    // caller then shows its message and opens the file again.
    bool changedOnDisk() const;
    // Save under the same path clears the mark; under another path the file
    // is moved there. False when the move failed (the file stays).
    bool save(const std::string& path);
    // Closing a modified document deletes its file: an unsaved tool output
    // disappears with its window. True when the file is gone or was kept.
    bool discardFileIfModified();
    // Deletes the document's file; false when that failed.
    bool deleteFile();

    const std::string& path() const { return path_; }
    bool isText() const { return text_; }
    const std::string& errorText() const { return errorText_; }
    bool valid() const { return errorText_.empty(); }
    const SongFacts& facts() const { return facts_; }
    const std::vector<TextItem>& textItems() const { return textItems_; }
    // The title of track 1..min(tracks, 256); empty outside.
    std::string trackTitle(int32_t track) const;
    bool longPauseAtEnd() const { return longPause_; }

    bool modified() const { return modified_; }
    void setModified(bool on) { modified_ = on; }
    // The path, with " *" while modified.
    std::string windowTitle() const;
    // Tool outputs ("new0" in the path) and modified documents stay out of
    // the recent-file list.
    bool entersRecentFiles() const;

    // The encoding its texts are shown in: the one chosen for all documents,
    // else the one decided from its own texts when it was read.
    const TextEncoding& textEncoding() const { return chosen_ ? *chosen_ : *decided_; }
    // Null: decided from the texts. Shows the texts anew.
    void chooseTextEncoding(const TextEncoding* encoding);
    // A text the user typed (UTF-8) as the song's bytes: in the song's
    // encoding, or as UTF-8 when a character has no place in it.
    std::string songTextBytes(const std::string& shown) const;
    // The path as the information text and the window title show it.
    std::string shownPath() const;

    bool compressAllowed() const { return compressAllowed_; }
    void forbidCompress() { compressAllowed_ = false; }

    // Where the information text placed the block of the text items.
    int32_t highlightOffset = -1;
    int32_t highlightLine = -1;
    // Track information for the view, kept until the verbose setting changes.
    std::string trackInfoCache;
    bool cachedVerbose = false;

private:
    void readSong();
    void readFileTime();
    void decideTextEncoding();
    void showSongTexts();

    std::string path_;
    bool text_ = false;
    std::string errorText_ = kNotValidMidi;
    SongFacts facts_;
    std::vector<TextItem> textItems_;
    bool longPause_ = false;
    bool compressAllowed_ = true;
    bool modified_ = false;
    timespec fileTime_{};
    const TextEncoding* chosen_ = nullptr;
    const TextEncoding* decided_ = &utf8Encoding();
};

// The extension from the last "." of the file name is ".txt", in any case.
bool isTextFileName(const std::string& path);
// Reads a file's first bytes: "RIFF" and, at 8, "RMID".
bool isRiffMidi(const std::string& path);
// Size in bytes, 0 when the file cannot be read.
long fileSizeOf(const std::string& path);
// Copies byte by byte; false when either file cannot be opened or a write fails.
bool copyFile(const std::string& from, const std::string& to);
// The file's first bytes, at most that many; empty when it cannot be read.
std::string fileBytes(const std::string& path, size_t most = SIZE_MAX);

}  // namespace app
