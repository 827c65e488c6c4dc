/*
 * Feeds series of syllables to a SyllableMarks and compares the karaoke texts that come back. The
 * object remembers line ends between calls, because a line end is written as a mark in front of a
 * later syllable. The order of calls therefore matters, and a new series needs a fresh object.
 */
#include "karaoke/syllable_marks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The texts written for a series of syllables; "-" stands for nothing written.
std::vector<std::string> convertAll(bool addBlanks, const std::vector<std::string>& syllables) {
    SyllableMarks marks(addBlanks);
    std::vector<std::string> out;
    for (const std::string& s : syllables) {
        const auto text = marks.convert(s);
        // No text and an empty text are different answers: the first becomes "-", the second stays
        // empty.
        out.push_back(text ? *text : "-");
    }
    return out;
}

TEST(SyllableMarks, TurnsLineEndsIntoMarksOfTheNextSyllable) {
    struct Case {
        const char* what;
        bool addBlanks;
        std::vector<std::string> in, out;
    };
    // In the first case the line feed of lo gives the slash of world, and the two behind world
    // give the backslash of Next. A lone line end writes an empty text after an unfinished line,
    // but nothing after a line that has already ended.
    const Case cases[] = {
        {"line feeds end lines and paragraphs",
         true,
         {"Hel", "lo\n", "world\n\n", "Next"},
         {"\\Hel ", "lo", "/world", "\\Next "}},
        {"blanks of the source are not doubled", false, {"Hel", "lo "}, {"\\Hel", "lo "}},
        {"no blank after a hyphen or a full stop",
         true,
         {"Hel-", "etc.", "x\t"},
         {"\\Hel-", "etc.", "x\t"}},
        {"a slash of the words gets a blank before it", true, {"a", "/x"}, {"\\a ", " /x "}},
        {"a backslash of the words too", false, {"a", "\\x"}, {"\\a", " \\x"}},
        {"the fourth line opens a paragraph",
         false,
         {"one\r", "two\r", "three\r", "four\r", "five"},
         {"\\one", "/two", "/three", "\\four", "/five"}},
        {"an empty line is a paragraph break", false, {"a\r", "\r", "b"}, {"\\a", "-", "\\b"}},
        {"line ends alone before the first words write nothing",
         false,
         {"\r\n", "\n", "a"},
         {"-", "-", "\\a"}},
        {"a line end in the middle of a line only marks the line",
         false,
         {"a", "\r", "b"},
         {"\\a", "", "/b"}},
    };
    for (const Case& c : cases) EXPECT_EQ(convertAll(c.addBlanks, c.in), c.out) << c.what;
}

TEST(SyllableMarks, KeepsEveryByteThatIsNoLineEnd) {
    // Latin-1, Windows-1252, Shift-JIS and UTF-8 bytes, and a zero byte.
    const std::string syllables[] = {"gr\xFC\xDF", "\x93quote\x94", "\x82\xA0\x88\xF7",
                                     "\xE6\x97\xA5", std::string("a\0b", 3)};
    SyllableMarks marks(false);
    // Uses up the backslash that the first syllable gets, so that the others come back unchanged.
    marks.convert("first");
    for (const std::string& s : syllables) EXPECT_EQ(marks.convert(s), s);
}

}  // namespace
