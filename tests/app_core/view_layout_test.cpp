/*
 * Checks how the information text is laid out and lit while a song plays. splitLines() cuts the
 * text into lines, visibleLines() limits their total height, and the label functions measure the
 * part before the values. highlightSpans() then maps the lyric items that a LyricHighlight has
 * stepped to onto lines and columns of the same text. Its line numbers are indexes into the result
 * of splitLines(), so both must be given the same string.
 */
#include "app/core/view_layout.h"

#include <algorithm>
#include <map>

#include "app/core/info_text.h"
#include "tests/app_core/app_fixture.h"

namespace {

using Lines = std::vector<std::string>;

// "\r\n" counts as one line end, while "\n\n" leaves an empty line between. A line end closes its
// line and opens no further one, so "a\r\n" is one line and an empty text has none.
TEST(ViewLayout, SplitsAtEveryKindOfLineEnd) {
    EXPECT_EQ(app::splitLines("a\r\nb\rc\n\nd"), (Lines{"a", "b", "c", "", "d"}));
    EXPECT_EQ(app::splitLines("a\r\n"), Lines{"a"});
    EXPECT_EQ(app::splitLines(""), Lines{});
}

TEST(ViewLayout, TruncatesPastTheHeightLimit) {
    const auto sixteen = [](const std::string&) { return 16; };
    std::string text;
    for (int i = 0; i < 2000; ++i) text += "line\r\n";
    const Lines whole = app::visibleLines(text, sixteen);
    EXPECT_EQ(whole.size(), 2000u);
    EXPECT_EQ(whole.back(), "line");
    const Lines cut = app::visibleLines(text + "one more\r\nand more\r\n", sixteen);
    ASSERT_EQ(cut.size(), 2001u);
    EXPECT_EQ(cut.back(), "<<<<<output truncated, view it in a large text editor>>>>\n");
    // Empty lines count 16 pixels whatever the measure says.
    std::string empty(2001 * 2, '\n');
    // The text has 4002 empty lines. At 16 pixels each, 2000 fit and the notice follows; at the
    // 1000 pixels of the measure only about 32 would.
    EXPECT_EQ(app::visibleLines(empty, [](const std::string&) { return 1000; }).size(), 2001u);
}

// The length takes in the colon and any leading blanks: "  Volume:" is 9. The colon in "1:02" ends
// no label, nor does one after a quoted word.
TEST(ViewLayout, LabelsAreTheTextUpToTheFirstColon) {
    // Only a label a tab follows places the column of the values.
    const struct {
        const char* line;
        size_t label;
        size_t tabbed;
    } cases[] = {{"MIDI lyrics:\tnot available", 12, 12},
                 {"  Volume: 100", 9, 0},
                 {"Track 2 [1]: \"Piano\" (GrandPno)", 12, 0},
                 {"Filesize:\t143 bytes", 9, 9},
                 {"Other Text:", 11, 0},
                 {"", 0, 0},
                 {"1:02\tno label", 0, 0},
                 {"\"quoted\":\tno", 0, 0},
                 {"no colon here", 0, 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(app::labelLength(c.line), c.label) << c.line;
        EXPECT_EQ(app::tabbedLabelLength(c.line), c.tabbed) << c.line;
    }
}

class HighlightSpans : public AppTest {};

// All items lie at time 0, so a single step takes them in together. "Twin" is 4 bytes long, which
// puts "kle" at column 4; the line end after it sends "star" to column 0 of the next line.
TEST_F(HighlightSpans, PlaceEachItemOnItsLineAndColumn) {
    app::Document& d = openDocument(song(
        "spans.mid",
        SmfBuilder(0, 96).text(5, "Twin").text(5, "kle\n").text(5, "").text(5, "star").bytes()));
    const std::string text = app::informationText(d, false, workspace.trackListing);
    app::LyricHighlight range;
    range.step(d.textItems(), 0);
    const auto spans = app::highlightSpans(text, d, range);
    ASSERT_EQ(spans.size(), 3u);  // the empty item is left out
    const Lines lines = app::splitLines(text);
    for (const app::HighlightSpan& span : spans)
        EXPECT_EQ(lines.at(size_t(span.line)).substr(span.column, span.text.size()), span.text);
    EXPECT_EQ(spans[0].text, "Twin");
    EXPECT_EQ(spans[1].column, 4u);
    EXPECT_EQ(spans[2].text, "star");
    EXPECT_EQ(spans[2].column, 0u);
    // A range that was never stepped covers no items and gives no spans.
    EXPECT_TRUE(app::highlightSpans(text, d, app::LyricHighlight{}).empty());
}

// The song the window program opens first: its verses are lines of the
// information text with an empty line between them, and as it plays, each
// line is highlighted word by word in its place.
TEST_F(HighlightSpans, FollowTheVersesOfTheExampleSong) {
    const Lines verses = {"Amazing grace! How sweet the sound",
                          "That saved a wretch like me!",
                          "I once was lost, but now am found;",
                          "Was blind, but now I see.",
                          "",
                          "'Twas grace that taught my heart to fear,",
                          "And grace my fears relieved;",
                          "How precious did that grace appear",
                          "The hour I first believed!"};
    app::Document& d = openDocument(std::string(VELUTTO_EXAMPLES_DIR) + "/amazing_grace.mid");
    const std::string text = app::informationText(d, false, workspace.trackListing);
    const Lines lines = app::splitLines(text);
    const auto caption = std::find(lines.begin(), lines.end(), "Lyrics:");
    // This has to stop the test, since caption + 1 below is not allowed on the end of the list.
    ASSERT_NE(caption, lines.end());
    EXPECT_EQ(Lines(caption + 1, lines.end()), verses);

    // The map sorts by line number, so the sung lines come out in the order of the text, while the
    // words of a line are joined in the order they are played.
    std::map<int32_t, std::string> sung;  // by line
    app::LyricHighlight range;
    for (const app::TextItem& item : d.textItems()) {
        // When step() returns false the spans are not collected, which keeps them from being
        // joined to their line a second time.
        if (!range.step(d.textItems(), item.time)) continue;
        for (const app::HighlightSpan& span : app::highlightSpans(text, d, range)) {
            EXPECT_EQ(lines.at(size_t(span.line)).substr(span.column, span.text.size()), span.text);
            sung[span.line] += span.text;
        }
    }
    Lines sungLines;
    for (const auto& [line, words] : sung) sungLines.push_back(words);
    Lines expected = verses;
    // The empty line between the verses has no words and so no entry in the map; without it 8 of
    // the 9 lines remain to compare.
    expected.erase(std::remove(expected.begin(), expected.end(), ""), expected.end());
    EXPECT_EQ(sungLines, expected);
}

}  // namespace
