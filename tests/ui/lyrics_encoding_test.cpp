// Songs whose lyrics are written in the encodings of their languages, as the
// window shows them: the decoded lines, and the syllable being sung drawn
// in blue at its place while the song plays on a clock the test sets.
#include <gtest/gtest.h>

#include <QFontDatabase>
#include <QImage>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTest>

#include "app/core/document.h"
#include "app/core/info_text.h"
#include "app/core/view_layout.h"
#include "app/ui/velutto_view.h"
#include "tests/support/smf_builder.h"
#include "tests/support/tool_run.h"
#include "tests/support/world_lyrics.h"
#include "tests/support_qt/screenshot.h"

namespace {

// A document window's view of the song, on a clock the test sets.
struct LyricsWindow {
    TempDir dir;
    app::Document document;
    uint32_t elapsedMs = 0;
    std::unique_ptr<ui::CVeluttoView> view;

    explicit LyricsWindow(const WorldLyrics& lyrics) {
        const std::string path = worldSong(lyrics).writeTo(dir.file("song.mid"));
        EXPECT_TRUE(document.open(path));
        view = std::make_unique<ui::CVeluttoView>(
            document,
            [](app::Document& d) { return app::informationText(d, false, app::writeTrackListing); },
            [this](const app::Document&, uint32_t& elapsed) {
                elapsed = elapsedMs;
                return true;
            });
        view->resize(640, 420);
        view->show();
    }
    // Lets the song run to the time of the item and the highlight's timer,
    // which looks every 100 ms, reach it.
    void playTo(uint32_t ms, int32_t item) {
        elapsedMs = ms;
        QTest::qWaitFor([&] { return view->highlight().last() >= item; }, 1000);
    }
};

QStringList sentencesOf(const WorldLyrics& lyrics) {
    QStringList lines;
    for (const std::string& sentence : lyrics.sentences) lines << QString::fromStdString(sentence);
    return lines;
}

std::string labelOf(const WorldLyrics& lyrics) {
    return std::string(lyrics.language) + " in " + lyrics.fileEncoding;
}

QString pictureName(const WorldLyrics& lyrics) {
    return ("lyrics-" + QString(lyrics.fileEncoding) + "-" + lyrics.language)
        .toLower()
        .replace(QRegularExpression("[^a-z0-9]+"), "-");
}

bool isBlue(QRgb pixel) {
    return qBlue(pixel) > 150 && qRed(pixel) < 110 && qGreen(pixel) < 110;
}

// The columns of the band's rows that hold blue ink: the first and the last.
std::pair<int, int> blueColumns(const QImage& picture, int top, int height) {
    int first = -1, last = -1;
    for (int y = top; y < top + height && y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            if (isBlue(picture.pixel(x, y))) {
                if (first < 0 || x < first) first = x;
                last = std::max(last, x);
            }
    return {first, last};
}

// The pictures need letters for Japanese, Chinese and Korean; without them
// every letter would be an empty box and the pictures would show nothing.
TEST(LyricsInTheirEncodings, HaveAFontForEveryScript) {
    for (const auto system : {QFontDatabase::Japanese, QFontDatabase::SimplifiedChinese,
                              QFontDatabase::TraditionalChinese, QFontDatabase::Korean})
        EXPECT_FALSE(QFontDatabase::families(system).isEmpty())
            << "no font for " << QFontDatabase::writingSystemName(system).toStdString()
            << ": install fonts-noto-cjk (scripts/setup.sh)";
}

TEST(LyricsInTheirEncodings, ShowAsTheLettersTheyWereWrittenIn) {
    for (const WorldLyrics& lyrics : worldLyrics()) {
        LyricsWindow window(lyrics);
        const QStringList& lines = window.view->lines();
        const qsizetype caption = lines.indexOf("Lyrics:");
        ASSERT_GE(caption, 0) << labelOf(lyrics);
        EXPECT_EQ(lines.mid(caption + 1), sentencesOf(lyrics)) << labelOf(lyrics);
        EXPECT_TRUE(
            lines.contains("Track 2 [1]: \"" + QString::fromStdString(lyrics.title) + "\" (Flute)"))
            << labelOf(lyrics);
        EXPECT_FALSE(lines.join("").contains(QChar::ReplacementCharacter)) << labelOf(lyrics);
        saveScreenshot(*window.view, pictureName(lyrics));
    }
}

// Each syllable in turn, as the song's clock passes its time: the range is
// that one item, and blue ink covers where its letters stand in its line.
TEST(LyricsInTheirEncodings, AreHighlightedSyllableBySyllable) {
    for (const WorldLyrics& lyrics : worldLyrics()) {
        LyricsWindow window(lyrics);
        const auto& items = window.document.textItems();
        const std::vector<std::string> syllables = syllablesOf(lyrics);
        ASSERT_EQ(items.size(), syllables.size()) << labelOf(lyrics);
        window.view->startHighlight();
        // The whole Japanese song; in the others the first syllables, where the
        // letters beyond ASCII stand, and the last.
        const bool whole = std::string(lyrics.fileEncoding) == "SHIFT_JIS";
        for (size_t i = 0; i < items.size(); ++i) {
            if (!whole && i > 1 && i + 1 < items.size()) continue;
            window.playTo(items[i].time, int32_t(i));
            // Past the skipped ones, the range runs from the first not yet sung.
            const app::LyricHighlight& range = window.view->highlight();
            EXPECT_EQ(range.last(), int32_t(i)) << labelOf(lyrics);
            if (range.first() != range.last()) continue;
            const std::string text =
                app::informationText(window.document, false, app::writeTrackListing);
            const auto spans = app::highlightSpans(text, window.document, range);
            ASSERT_EQ(spans.size(), 1u) << labelOf(lyrics) << " " << i;
            std::string syllable = syllables[i];
            if (syllable.back() == '\n') syllable.pop_back();
            EXPECT_EQ(spans[0].text, syllable) << labelOf(lyrics);

            const QFontMetrics metrics(window.view->font());
            auto width = [&](const std::string& part) {
                return metrics
                    .boundingRect(QRect(0, 0, 1 << 20, 1 << 10), Qt::TextExpandTabs,
                                  QString::fromStdString(part))
                    .width();
            };
            const int top =
                spans[0].line * app::kLineHeight - window.view->verticalScrollBar()->value();
            if (top < 0 || top + app::kLineHeight > window.view->viewport()->height()) continue;
            const QImage picture = window.view->viewport()->grab().toImage();
            const auto [first, last] = blueColumns(picture, top, app::kLineHeight);
            const int left = width(spans[0].before);
            const std::string trimmed = syllable.substr(0, syllable.find_last_not_of(' ') + 1);
            EXPECT_GE(first, left - 2) << labelOf(lyrics) << " " << syllable;
            EXPECT_LE(first, left + 4) << labelOf(lyrics) << " " << syllable;
            EXPECT_LE(last, left + width(trimmed) + 2) << labelOf(lyrics) << " " << syllable;
            if (whole && i == 2) saveScreenshot(*window.view, pictureName(lyrics) + "-highlight");
        }
    }
}

}  // namespace
