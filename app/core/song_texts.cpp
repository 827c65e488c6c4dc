#include "app/core/song_texts.h"

#include <algorithm>

namespace app {

namespace {

// Builds what is shown, one text after the other in song order.
class TextShower {
public:
    TextShower(SongFacts& facts, const TextEncoding& encoding)
        : facts_(facts), encoding_(encoding) {}

    void add(const SongText& event);
    void finish();

private:
    void addTimedText(const SongText& event, std::string& block, int32_t& lines);
    void addKaraokeText(const SongText& event);
    void addTitle(const SongText& event, const std::string& text);

    SongFacts& facts_;
    const TextEncoding& encoding_;
    int32_t textEvents_ = 0;
    // Line ends so far in each block, carried from text to text so that no block is counted again
    // from its start.
    int32_t textLines_ = 0, lyricLines_ = 0, markerLines_ = 0;
};

void TextShower::add(const SongText& event) {
    switch (event.type) {
        case 2:
            if (!facts_.copyright.empty()) facts_.copyright += "\r\n";
            facts_.copyright += decodeText(event.bytes, encoding_);
            break;
        case 3:
            addTitle(event, decodeText(event.bytes, encoding_));
            break;
        case kTextKindLyric:
            addTimedText(event, facts_.lyricsBlock, lyricLines_);
            break;
        case kTextKindMarker:
            addTimedText(event, facts_.markerBlock, markerLines_);
            break;
        case kTextKindText:
            addKaraokeText(event);
            break;
        default:
            facts_.otherText += decodeText(event.bytes, encoding_) + "\r\n";
            break;
    }
}

void TextShower::addTitle(const SongText& event, const std::string& text) {
    const int32_t track = event.track;
    if (track < 1 || track > kMaxTitledTracks) return;
    if (size_t(track) > facts_.trackTitles.size()) facts_.trackTitles.resize(size_t(track));
    std::string& title = facts_.trackTitles[size_t(track - 1)];
    // The first title that is not empty stays; later ones for the track are dropped.
    if (title.empty()) title = text;
}

void TextShower::addTimedText(const SongText& event, std::string& block, int32_t& lines) {
    const std::string text = uniformLineEnds(decodeText(event.bytes, encoding_));
    TextItem item;
    item.time = event.timeMs;
    item.kind = event.type;
    item.offset = int32_t(block.size());
    // "la\r\n" gives a length of 2, yet the block grows by 4, which is where the next item starts.
    const bool lineEnd = text.size() >= 2 && text.compare(text.size() - 2, 2, "\r\n") == 0;
    item.length = int32_t(text.size()) - (lineEnd ? 2 : 0);
    item.line = lines;
    facts_.items.push_back(item);
    block += text;
    lines += countLineEnds(text);
    ++textEvents_;
}

// Karaoke syllables: "\" and "/" start new lines once the file has shown
// itself as karaoke; each line piece is an item of its own. The characters
// are looked for in the decoded text: in Shift-JIS a byte 0x5C may be the
// second half of a letter.
void TextShower::addKaraokeText(const SongText& event) {
    std::string text = decodeText(event.bytes, encoding_);
    if (facts_.karaoke)
        std::replace_if(
            text.begin(), text.end(), [](char c) { return c == '\\' || c == '/'; }, '\n');
    // The flag is set after the replacement above, so slashes in the text that first brings "@"
    // stay as they are.
    if (!text.empty() && text.front() == '@') {
        facts_.karaoke = true;
        facts_.textBlock += "\r\n";
        ++textLines_;
    }
    text = uniformLineEnds(text);
    size_t start = 0;
    for (;;) {
        const size_t end = text.find("\r\n", start);
        // With karaoke on, "/la" has become "\r\nla": an empty item on the old line, then "la" on
        // the next.
        const std::string piece = text.substr(start, end == std::string::npos ? end : end - start);
        TextItem item;
        item.time = event.timeMs;
        item.kind = kTextKindText;
        item.offset = int32_t(facts_.textBlock.size());
        item.length = int32_t(piece.size());
        item.line = textLines_;
        facts_.items.push_back(item);
        facts_.textBlock += piece;
        if (end == std::string::npos) break;
        facts_.textBlock += "\r\n";
        ++textLines_;
        start = end + 2;
    }
    ++textEvents_;
}

void TextShower::finish() {
    // 50 plain texts alone do not count as lyrics, 51 do; one lyric or marker that is not empty is
    // enough.
    facts_.hasLyrics =
        textEvents_ > 50 || !facts_.lyricsBlock.empty() || !facts_.markerBlock.empty();
}

}  // namespace

std::vector<std::string> textBytes(std::span<const SongText> texts) {
    std::vector<std::string> bytes;
    bytes.reserve(texts.size());
    for (const SongText& text : texts) bytes.push_back(text.bytes);
    return bytes;
}

void showTexts(SongFacts& facts, const TextEncoding& encoding) {
    facts.textBlock.clear();
    facts.copyright.clear();
    facts.lyricsBlock.clear();
    facts.markerBlock.clear();
    facts.otherText.clear();
    facts.items.clear();
    facts.karaoke = false;
    // Old titles must go too, since addTitle keeps one that is there. Tracks beyond this size, up
    // to the limit, are added as their titles come.
    facts.trackTitles.assign(size_t(std::clamp(facts.tracks, 0, kMaxTitledTracks)), "");
    TextShower shower(facts, encoding);
    for (const SongText& text : facts.texts) shower.add(text);
    shower.finish();
}

}  // namespace app
