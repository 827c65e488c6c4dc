// Turns the line ends of lyric syllables into the marks of a karaoke words
// track: a backslash opens a paragraph, "/" a line. The bytes of a syllable
// are kept as they are; only carriage returns and line feeds are taken out.
#pragma once

#include <optional>
#include <string>

class SyllableMarks {
public:
    explicit SyllableMarks(bool addBlanks) : addBlanks_(addBlanks) {}

    // The karaoke text of one syllable (written when not empty); nothing when
    // the syllable held only line ends that went into a pending mark.
    std::optional<std::string> convert(const std::string& syllable);
    // A line or paragraph mark waits for the next syllable.
    bool markPending() const { return paragraphPending_ || linePending_; }

private:
    bool addBlanks_;
    bool paragraphPending_ = true;
    bool linePending_ = false;
    int lineCount_ = 1;
};
