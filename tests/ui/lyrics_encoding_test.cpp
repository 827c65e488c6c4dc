// Songs whose lyrics are written in the encodings of their languages, as the
// window shows them: the decoded lines, and the syllable being sung drawn
// in blue at its place while the song plays on a clock the test sets.
#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QFontDatabase>
#include <QImage>
#include <QMdiArea>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTest>
#include <QTranslator>
#include <filesystem>

#include "app/core/command_id.h"
#include "app/core/document.h"
#include "app/core/info_text.h"
#include "app/core/profile.h"
#include "app/core/view_layout.h"
#include "app/playback/device_sequencer.h"
#include "app/playback/play_clock.h"
#include "app/playback/recording_midi_out.h"
#include "app/ui/localized.h"
#include "app/ui/velutto_app.h"
#include "app/ui/velutto_view.h"
#include "tests/support/smf_builder.h"
#include "tests/support/tool_run.h"
#include "tests/support/world_lyrics.h"
#include "tests/support_qt/screenshot.h"
#include "tests/ui/window_program.h"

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
        EXPECT_TRUE(QTest::qWaitFor([&] { return view->highlight().last() >= item; }, 1000));
    }
};

QStringList sentencesOf(const WorldLyrics& lyrics) {
    QStringList lines;
    for (const std::string& sentence : lyrics.sentences) lines << QString::fromStdString(sentence);
    return lines;
}

std::string joined(const WorldLyrics& lyrics) {
    return sentencesOf(lyrics).join('\n').toStdString();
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

// The window program with its own profile, its songs named as their
// languages name them.
class LyricsProgram : public UserSession {
protected:
    const WorldLyrics& row(const char* language, const char* encoding) {
        for (const WorldLyrics& lyrics : worldLyrics())
            if (std::string(lyrics.language) == language &&
                std::string(lyrics.fileEncoding) == encoding)
                return lyrics;
        throw std::runtime_error("no lyrics in " + std::string(language));
    }
    std::string songFile(const WorldLyrics& lyrics) {
        return worldSong(lyrics).writeTo(dir.file(lyrics.title + ".mid"));
    }
    // The lines under the caption, one string for a readable failure.
    std::string lyricLines(const QString& caption = "Lyrics:") {
        const QStringList& lines = frame().views().at(0)->lines();
        return lines.mid(lines.indexOf(caption) + 1).join('\n').toStdString();
    }
};

// Settings > Text encoding: a choice shows every window's texts in that
// encoding, is checked, and is kept for the next start; Automatic goes back.
TEST_F(LyricsProgram, TheTextEncodingMenuChoosesForEveryWindow) {
    const WorldLyrics& russian = row("Russian", "WINDOWS-1251");
    velutto = std::make_unique<ui::CVeluttoApp>();
    ASSERT_TRUE(velutto->start(songFile(russian)));
    const std::string decided = lyricLines();
    EXPECT_EQ(decided, joined(russian));
    const int windows1252 = 1;
    ASSERT_STREQ(app::textEncodings()[windows1252].name, "Windows-1252");
    QAction* latin = frame().action(app::textEncodingCommand(windows1252));
    QAction* automatic = frame().action(app::CommandId::TextEncodingAutomatic);
    ASSERT_NE(latin, nullptr);
    EXPECT_EQ(latin->text(), "Windows-1252 (Western European)");
    frame().updateCommands();
    EXPECT_TRUE(automatic->isChecked());
    latin->trigger();
    frame().updateCommands();
    EXPECT_TRUE(latin->isChecked());
    EXPECT_FALSE(automatic->isChecked());
    const std::string asLatin =
        iconvText(iconvText(joined(russian), "UTF-8", "WINDOWS-1251"), "WINDOWS-1252", "UTF-8");
    EXPECT_EQ(lyricLines(), asLatin);
    velutto->exit();
    EXPECT_EQ(app::userProfile().getString("Settings", "TextEncoding", ""), "Windows-1252");

    velutto = std::make_unique<ui::CVeluttoApp>();
    ASSERT_TRUE(velutto->start(songFile(russian)));
    EXPECT_EQ(lyricLines(), asLatin);
    frame().action(app::CommandId::TextEncodingAutomatic)->trigger();
    EXPECT_EQ(lyricLines(), decided);
}

// The pictures of the documentation: a German song under a German locale,
// and Japanese lyrics in Shift-JIS as they are sung, each file named in its
// language.
TEST_F(LyricsProgram, ShowGermanAndJapaneseSongsInTheMainWindow) {
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const QList<QTranslator*> german = ui::installTranslations(*QCoreApplication::instance());
    QLocale::setDefault(QLocale::c());
    ASSERT_FALSE(german.isEmpty());
    const WorldLyrics& lied = row("German", "WINDOWS-1252");
    velutto = std::make_unique<ui::CVeluttoApp>();
    ASSERT_TRUE(velutto->start(songFile(lied)));
    EXPECT_EQ(lyricLines("Liedtext:"), joined(lied));
    EXPECT_EQ(frame().views().at(0)->lines().value(0),
              "Dateiname:\t" + QString::fromStdString(dir.file(lied.title + ".mid")));
    showLyricsForPicture(frame());
    saveScreenshot(frame(), "main-frame-lyrics-german");
    for (QTranslator* translator : german) QCoreApplication::removeTranslator(translator);
    qDeleteAll(german);
    velutto->exit();

    playback::VirtualPlayClock clock;
    velutto = recordingApp(clock);
    const WorldLyrics& japanese = row("Japanese", "SHIFT_JIS");
    ASSERT_TRUE(velutto->start(songFile(japanese)));
    EXPECT_EQ(lyricLines(), joined(japanese));
    frame().action(app::CommandId::Play)->trigger();
    clock.runFree();
    ui::CVeluttoView* view = frame().views().at(0);
    // The third syllable is due after a second.
    EXPECT_TRUE(QTest::qWaitFor([&] { return view->highlight().last() >= 2; }, 3000));
    EXPECT_EQ(view->highlight().last(), 2);
    showLyricsForPicture(frame());
    saveScreenshot(frame(), "main-frame-lyrics-japanese");
    frame().action(app::CommandId::Stop)->trigger();
}

}  // namespace
