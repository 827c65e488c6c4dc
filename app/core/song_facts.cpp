/*
 * Picks the timed items to highlight from the blocks that showTexts filled, and holds the line-end
 * rules that those blocks' line numbers rest on.
 */
#include "app/core/song_facts.h"

namespace app {

std::vector<TextItem> SongFacts::highlightItems() const {
    std::vector<TextItem> chosen;
    if (!hasLyrics) return chosen;
    const int32_t kind = karaoke                                   ? kTextKindText
                         : lyricsBlock.size() < markerBlock.size() ? kTextKindMarker
                                                                   : kTextKindLyric;
    for (const TextItem& item : items)
        if (item.kind == kind) chosen.push_back(item);
    return chosen;
}

std::string uniformLineEnds(const std::string& text) {
    std::string result;
    result.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r' || c == '\n') {
            result += "\r\n";
            // The pair is taken as one end, so text already in this form comes out unchanged;
            // "\r\r\n" gives two.
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        } else {
            result += c;
        }
    }
    return result;
}

int32_t countLineEnds(const std::string& text) {
    int32_t count = 0;
    // Steps over both characters; a lone "\r" or "\n" is not counted.
    for (size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at + 2))
        ++count;
    return count;
}

}  // namespace app
