#include "karaoke/syllable_marks.h"

namespace {

bool isLineEnd(char c) {
    return c == '\r' || c == '\n';
}

std::string withoutLeadingLineEnds(const std::string& text) {
    size_t start = 0;
    while (start < text.size() && isLineEnd(text[start])) ++start;
    return text.substr(start);
}

// A syllable that ends a word or a sentence already separates itself.
bool endsWord(const std::string& text) {
    if (text.empty()) return true;
    const char last = text.back();
    return last == '-' || last == '.' || last == ' ' || last == '\t';
}

}  // namespace

std::optional<std::string> SyllableMarks::convert(const std::string& syllable) {
    std::string text = syllable;
    std::string result;
    if (paragraphPending_) {
        text = withoutLeadingLineEnds(text);
        if (text.empty()) return std::nullopt;
        result = "\\";
        lineCount_ = 1;
    } else if (linePending_) {
        text = withoutLeadingLineEnds(text);
        if (text.empty()) {
            // An empty line ends the paragraph.
            linePending_ = false;
            paragraphPending_ = true;
            return std::nullopt;
        }
        result = "/";
        ++lineCount_;
    } else if (!text.empty() && (text[0] == '/' || text[0] == '\\')) {
        // Keeps a slash of the words from reading as a mark.
        result = " ";
    }
    result += text;
    paragraphPending_ = linePending_ = false;
    for (size_t at; (at = result.find("\n\n")) != std::string::npos;) {
        result.erase(at, 2);
        paragraphPending_ = true;
    }
    for (size_t at; (at = result.find_first_of("\r\n")) != std::string::npos;) {
        result.erase(at, 1);
        linePending_ = true;
    }
    // A paragraph has at most three lines.
    if (linePending_ && lineCount_ > 2) paragraphPending_ = true;
    if (addBlanks_ && !markPending() && !endsWord(result)) result += ' ';
    return result;
}
