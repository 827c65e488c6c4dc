#include <gtest/gtest.h>

#include <QScrollBar>
#include <QTest>

#include "app/core/document.h"
#include "app/ui/velutto_view.h"
#include "tests/support/smf_builder.h"
#include "tests/support/tool_run.h"
#include "tests/support_qt/screenshot.h"

namespace {

// A view of a text document whose information text is the file itself.
struct TextView {
    TempDir dir;
    app::Document document;
    std::unique_ptr<ui::CVeluttoView> view;

    explicit TextView(const std::string& text) {
        const std::string path = dir.file("notes.txt");
        writeFile(path, Bytes(text.begin(), text.end()));
        EXPECT_TRUE(document.open(path));
        view = std::make_unique<ui::CVeluttoView>(
            document, [text](app::Document&) { return text; },
            [](const app::Document&, uint32_t&) { return false; });
        view->resize(500, 300);
        view->show();
    }
};

TEST(VeluttoView, SplitsLinesAtEveryLineEnd) {
    TextView v("Title:\tvalue\r\n\r\nsecond\rthird\nfourth");
    EXPECT_EQ(v.view->lines(), (QStringList{"Title:\tvalue", "", "second", "third", "fourth"}));
}

TEST(VeluttoView, EndsALongTextWithTheTruncationLine) {
    std::string text;
    for (int i = 0; i < 2500; ++i) text += "line " + std::to_string(i) + "\r\n";
    TextView v(text);
    ASSERT_LT(v.view->lines().size(), 2500);
    EXPECT_EQ(v.view->lines().back(), "<<<<<output truncated, view it in a large text editor>>>>");
    // The scroll range never passes the limit of the window system.
    EXPECT_LE(v.view->verticalScrollBar()->maximum(), ui::CVeluttoView::kScrollLimit);
}

TEST(VeluttoView, ScrollsWithTheKeys) {
    std::string text;
    for (int i = 0; i < 200; ++i) text += "line\r\n";
    TextView v(text);
    QScrollBar* bar = v.view->verticalScrollBar();
    QTest::keyClick(v.view.get(), Qt::Key_Down);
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

TEST(VeluttoView, HasALightBackgroundOfItsOwn) {
    TextView v("x");
    const QColor c = v.view->background();
    for (int channel : {c.red(), c.green(), c.blue()}) {
        EXPECT_GE(channel, 192);
        EXPECT_LT(channel, 256);
    }
    saveScreenshot(*v.view, "view-text-document");
}

}  // namespace
