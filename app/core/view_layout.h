// The view's rules that need no drawing: the lines of the information text
// with the truncation, the red labels, and where highlighted items sit.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "app/core/document.h"
#include "app/core/lyric_highlight.h"

namespace app {

constexpr int kLineHeight = 16;
constexpr int kHeightLimit = 31999;  // pixels of text before the truncation line
constexpr const char* kTruncated = "<<<<<output truncated, view it in a large text editor>>>>\n";

// Lines end at "\n" or "\r"; "\r\n" is one end.
std::vector<std::string> splitLines(const std::string& text);

// The lines the view shows: once the heights passed the limit, the next
// line is the truncation text and nothing follows. lineHeight measures a
// line; an empty line is kLineHeight high whatever it says.
std::vector<std::string> visibleLines(const std::string& text,
                                      const std::function<int(const std::string&)>& lineHeight);

// Characters of the label drawn in red: up to and including the first ":"
// when the first character that is not white space is a letter; 0 otherwise.
size_t labelLength(const std::string& line);
// The label's length when a tab follows it: the values after such labels
// stand in one column, behind the widest of them. 0 for other lines.
size_t tabbedLabelLength(const std::string& line);

struct HighlightSpan {
    int32_t line;        // of the information text
    size_t column;       // bytes of that line before the item
    std::string before;  // those bytes: the view measures them to place the item
    std::string text;
};
// The highlighted items of the range inside the information text built for
// the document; items of length 0 are left out.
std::vector<HighlightSpan> highlightSpans(const std::string& infoText, const Document& document,
                                          const LyricHighlight& range);

}  // namespace app
