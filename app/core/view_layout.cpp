/*
 * Prepares the information text for display: it splits the text into lines, cuts it off at a
 * height limit, finds the labels at the start of lines and works out where highlighted lyrics lie.
 * Positions and lengths are counted in bytes of the text.
 */
#include "app/core/view_layout.h"

#include <cctype>

namespace app {

// Takes "\r\n", "\r" and "\n" each as one line end. Empty lines inside the text are kept, but a
// final line end adds none: "a\n\nb\n" gives "a", "" and "b".
std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::string line;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c != '\r' && c != '\n') {
            line += c;
            continue;
        }
        lines.push_back(std::move(line));
        line.clear();
        if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    }
    if (!line.empty()) lines.push_back(std::move(line));
    return lines;
}

std::vector<std::string> visibleLines(const std::string& text,
                                      const std::function<int(const std::string&)>& lineHeight) {
    std::vector<std::string> shown;
    long height = 0;
    for (std::string& line : splitLines(text)) {
        // The height is tested before a line is added, so the line that crosses the limit is still
        // shown and the mark replaces the one after it.
        if (height > kHeightLimit) {
            shown.emplace_back(kTruncated);
            break;
        }
        height += line.empty() ? kLineHeight : lineHeight(line);
        shown.push_back(std::move(line));
    }
    return shown;
}

// The length includes the blanks before the label and the colon: "  Tempo: 120" gives 8. A line
// such as "12:30" has no label, as it does not start with a letter.
size_t labelLength(const std::string& line) {
    const size_t colon = line.find(':');
    if (colon == std::string::npos) return 0;
    const size_t first = line.find_first_not_of(" \t");
    if (first == std::string::npos || !std::isalpha(static_cast<unsigned char>(line[first])))
        return 0;
    return colon + 1;
}

size_t tabbedLabelLength(const std::string& line) {
    const size_t length = labelLength(line);
    return length > 0 && length < line.size() && line[length] == '\t' ? length : 0;
}

std::vector<HighlightSpan> highlightSpans(const std::string& infoText, const Document& document,
                                          const LyricHighlight& range) {
    std::vector<HighlightSpan> spans;
    const auto& items = document.textItems();
    if (document.highlightOffset < 0 || range.empty()) return spans;
    for (int32_t i = range.first(); i <= range.last() && i < int32_t(items.size()); ++i) {
        const TextItem& item = items[size_t(i)];
        // Item offsets count from where the lyrics begin in the text. With "Lyrics\nla la", a
        // highlightOffset of 7 and an item at offset 3 of length 2, start is 10, the line break is
        // at 6 and the column is 3, so the span holds "la " before it and "la" itself.
        const size_t start = size_t(document.highlightOffset) + size_t(item.offset);
        if (item.length <= 0 || start >= infoText.size()) continue;
        size_t column = start;
        // At 0 there is nothing to search, and start - 1 would wrap to the largest size.
        if (start > 0) {
            const size_t lineEnd = infoText.find_last_of("\r\n", start - 1);
            if (lineEnd != std::string::npos) column = start - lineEnd - 1;
        }
        spans.push_back({document.highlightLine + item.line, column,
                         infoText.substr(start - column, column),
                         infoText.substr(start, size_t(item.length))});
    }
    return spans;
}

}  // namespace app
