/*
 * Checks how the text view splits, limits, scrolls and paints an information text that the test
 * supplies itself. The small fixture writes the text to a file, opens it as a document and shows a
 * view whose text callback returns the same string, so the expected lines are known exactly.
 * Scrolling is tested by key presses and the scroll bar's value, painting by grabbing the viewport
 * and searching its pixels. Both rest on a line height of 16 pixels.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QScrollBar>
#include <QTest>
#include <functional>

#include "app/core/document.h"
#include "app/ui/velutto_view.h"
#include "tests/support/smf_builder.h"
#include "tests/support/tool_run.h"
#include "tests/support_qt/screenshot.h"

namespace {

// A view of a text document whose information text is the file itself.
struct TextView {
    // Members are destroyed in reverse order, so the view goes before the document it was given,
    // and the folder with the file goes last.
    TempDir dir;
    app::Document document;
    std::unique_ptr<ui::CVeluttoView> view;

    explicit TextView(const std::string& text) {
        const std::string path = dir.file("notes.txt");
        writeFile(path, Bytes(text.begin(), text.end()));
        // EXPECT and not ASSERT, because gtest's ASSERT returns from the function and can't be
        // used in a constructor.
        EXPECT_TRUE(document.open(path));
        // The first callback keeps its own copy of the text, so it outlives the constructor's
        // argument. The second is the playback clock, which here reports that nothing plays.
        view = std::make_unique<ui::CVeluttoView>(
            document, [text](app::Document&) { return text; },
            [](const app::Document&, uint32_t&) { return false; });
        view->resize(500, 300);
        view->show();
    }
};

TEST(VeluttoView, SplitsLinesAtEveryLineEnd) {
    // A carriage return with line feed counts as one end, so the pair of them in a row gives a
    // single empty line. The tab stays in its line, and the last line needs no end.
    TextView v("Title:\tvalue\r\n\r\nsecond\rthird\nfourth");
    EXPECT_EQ(v.view->lines(), (QStringList{"Title:\tvalue", "", "second", "third", "fourth"}));
}

TEST(VeluttoView, EndsALongTextWithTheTruncationLine) {
    std::string text;
    // At 16 pixels a line these would take 40000 pixels. The view keeps fewer lines and puts the
    // notice in place of the rest.
    for (int i = 0; i < 2500; ++i) text += "line " + std::to_string(i) + "\r\n";
    TextView v(text);
    ASSERT_LT(v.view->lines().size(), 2500);
    EXPECT_EQ(v.view->lines().back(), "<<<<<output truncated, view it in a large text editor>>>>");
    // The scroll range never passes the limit of the window system.
    EXPECT_LE(v.view->verticalScrollBar()->maximum(), ui::CVeluttoView::kScrollLimit);
}

TEST(VeluttoView, ScrollsWithTheKeys) {
    std::string text;
    // 200 lines are about 3200 pixels in a window 300 high, so a whole page down stays within the
    // range.
    for (int i = 0; i < 200; ++i) text += "line\r\n";
    TextView v(text);
    QScrollBar* bar = v.view->verticalScrollBar();
    QTest::keyClick(v.view.get(), Qt::Key_Down);
    // An arrow key moves by one line, a page key by the full height of the viewport.
    EXPECT_EQ(bar->value(), 16);
    QTest::keyClick(v.view.get(), Qt::Key_End);
    EXPECT_EQ(bar->value(), bar->maximum());
    QTest::keyClick(v.view.get(), Qt::Key_Home);
    EXPECT_EQ(bar->value(), 0);
    QTest::keyClick(v.view.get(), Qt::Key_PageDown);
    EXPECT_EQ(bar->value(), v.view->viewport()->height());
    QTest::keyClick(v.view.get(), Qt::Key_Up);
    EXPECT_EQ(bar->value(), v.view->viewport()->height() - 16);
}

// The leftmost pixel of each line drawn in the colour the test asks for;
// -1 where the line has none.
std::vector<int> leftmostPixels(ui::CVeluttoView& view, int lines,
                                const std::function<bool(QColor)>& wanted) {
    // The rows are counted from the top of the viewport, so line n covers the pixel rows from 16 *
    // n to 16 * n + 15 as long as the view is not scrolled.
    const QImage picture = view.viewport()->grab().toImage();
    std::vector<int> found(size_t(lines), -1);
    for (int line = 0; line < lines; ++line)
        for (int x = 0; x < picture.width() && found[size_t(line)] < 0; ++x)
            for (int y = line * 16; y < line * 16 + 16 && y < picture.height(); ++y)
                if (wanted(picture.pixelColor(x, y))) {
                    // The columns are searched from left to right, so the first hit is the
                    // leftmost. The break leaves just the inner loop; the filled entry then ends
                    // the loop over x.
                    found[size_t(line)] = x;
                    break;
                }
    return found;
}

TEST(VeluttoView, LinesUpTheValuesAfterTheLabelsInOneColumn) {
    TextView v(
        "Filename:\t/songs/a.mid\r\nFilesize:\t143 bytes\r\nMIDI resolution:\t96 units per "
        "beat\r\nMIDI initial tempo:\t120 beats per minute\r\nMIDI tracks:\t3\r\n");
    v.view->resize(700, 200);
    // The labels are red over black; the values only black.
    const std::vector<int> values = leftmostPixels(
        *v.view, 5, [](QColor c) { return c.red() < 90 && c.green() < 90 && c.blue() < 90; });
    // Without this check five lines with no dark pixel, all -1, would agree with each other and
    // pass.
    ASSERT_GT(values[0], 0);
    for (size_t line = 0; line < values.size(); ++line)
        // Glyphs differ by a pixel or two at their left edge; a tab stop is far more.
        EXPECT_NEAR(values[line], values[0], 3) << "line " << line;
    saveScreenshot(*v.view, "view-value-column");
}

TEST(VeluttoView, HasALightBackgroundOfItsOwn) {
    TextView v("x");
    const QColor c = v.view->background();
    for (int channel : {c.red(), c.green(), c.blue()}) {
        // A light colour has a high value in each channel; a dark desktop theme must not show
        // through.
        EXPECT_GE(channel, 192);
        EXPECT_LT(channel, 256);
    }
    saveScreenshot(*v.view, "view-text-document");
}

}  // namespace
