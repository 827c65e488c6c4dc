// What reading a song once tells the document: facts, texts and the timed
// text items that the view highlights.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace app {

enum TextKind : int32_t { kTextKindText = 1, kTextKindLyric = 5, kTextKindMarker = 6 };

// A timed piece of lyric, marker or karaoke text inside its block.
struct TextItem {
    uint32_t time = 0;   // song milliseconds of the event
    int32_t kind = 0;    // kTextKind*
    int32_t offset = 0;  // characters from the start of its block
    int32_t length = 0;  // characters, a trailing "\r\n" not counted
    int32_t line = 0;    // "\r\n" in the block before the item
};

constexpr int32_t kMaxTitledTracks = 256;

// A text meta event as the file holds it.
struct SongText {
    int32_t type = 0;   // of the meta event, 1..15
    int32_t track = 0;  // 1-based, of the event
    uint32_t timeMs = 0;
    std::string bytes;
};

struct SongFacts {
    int32_t format = 0;
    int32_t tracks = 0;
    int32_t resolution = 0;
    int32_t fileSize = 0;
    uint32_t songLengthMs = 0;
    uint32_t songLengthTicks = 0;
    int32_t initialTempo = 0;     // beats per minute
    std::vector<SongText> texts;  // every text event, in song order
    // What is shown of the texts, in the document's encoding (showTexts).
    bool karaoke = false;
    bool hasLyrics = false;
    std::string textBlock;
    std::string copyright;
    std::string lyricsBlock;
    std::string markerBlock;
    std::string otherText;
    std::vector<TextItem> items;           // every kind, in reading order
    std::vector<std::string> trackTitles;  // index 0 is track 1
    uint32_t lastNoteMs = 0;

    // The items the view follows: karaoke text, else the longer of markers
    // and lyrics (lyrics on a tie); none without lyrics.
    std::vector<TextItem> highlightItems() const;
    bool longPauseAtEnd() const { return uint64_t(lastNoteMs) + 1000 < songLengthMs; }
};

// Every "\r\n", lone "\r" and lone "\n" becomes "\r\n".
std::string uniformLineEnds(const std::string& text);
int32_t countLineEnds(const std::string& text);

}  // namespace app
