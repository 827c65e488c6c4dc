/*
 * Checks the velocity fade dialog at three levels: the function that formats the information line,
 * the dialog object worked through its controls, and the modal run function that returns optional
 * values. Controls are found by numeric id through ctl, whose type argument has to fit the widget
 * behind that id. Where a test builds the dialog itself, it passes a song length and start values,
 * acts on the controls and reads back the widgets or the values member. The modal tests hand
 * whileModal two callables: one opens the dialog, the other works it and has to click a button
 * that closes it.
 */
#include "app/ui/dialogs/fade_dialog.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>

#include "app/core/document.h"
#include "tests/support/smf_builder.h"
#include "tests/support/tool_run.h"
#include "tests/support_qt/screenshot.h"
#include "tests/ui_dialogs/dialog_driver.h"

namespace {

// 65.5 seconds, 1921 ticks at 480 per quarter.
constexpr ui::SongLength kSong{65500, 1921, 480};

TEST(FadeDialog, OpensWithTheStartValuesAndTheSongLength) {
    ui::FadeDialog dialog(nullptr, kSong, {});
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), "Fade Velocity");
    EXPECT_EQ(ctl<QLineEdit>(dialog, 1000)->text(), "0:00.000");
    EXPECT_EQ(ctl<QLineEdit>(dialog, 1002)->text(), "");
    EXPECT_EQ(ctl<QComboBox>(dialog, 1001)->currentText(), "Time");
    EXPECT_EQ(ctl<QComboBox>(dialog, 1004)->count(), 150);
    EXPECT_EQ(ctl<QComboBox>(dialog, 1004)->currentText(), "100%");
    EXPECT_EQ(ctl<QComboBox>(dialog, 1005)->currentText(), "100%");
    EXPECT_EQ(ctl<QComboBox>(dialog, 1014)->currentText(), "all channels");
    // Times are rounded to the nearest second, so 65.5 s reads 1:06. Beats are whole quarters:
    // 1921 / 480 gives 4.
    EXPECT_EQ(ctl<QLabel>(dialog, 1010)->text(),
              "Time: 0:00 - 1:06\tUnits: 0 - 1921\tBeats: 0 - 4\n");
    saveScreenshot(dialog, "dialog_130_fade");
}

// A resolution of 0 has to give 0 beats instead of a division by zero. 1499 ms lies just under the
// half second and so rounds down to 0:01.
TEST(FadeDialog, InformationLineWithoutResolutionHasNoBeats) {
    EXPECT_EQ(ui::fadeInformationLine({1499, 100, 0}),
              "Time: 0:00 - 0:01\tUnits: 0 - 100\tBeats: 0 - 0\n");
}

// Fade out (1007) covers the last ten seconds, 65.5 - 10 = 55.5 s up to the end, with the
// percentages going from entry 100 to entry 0. Fade in (1006) is 0:00 to 0:10 with the entries
// swapped. Clicked second, it has to replace all four fields that the first click filled.
TEST(FadeDialog, FadeButtonsFillBothPositions) {
    ui::FadeDialog dialog(nullptr, kSong, {});
    ctl<QPushButton>(dialog, 1007)->click();
    EXPECT_EQ(ctl<QLineEdit>(dialog, 1000)->text(), "0:55.500000");
    EXPECT_EQ(ctl<QLineEdit>(dialog, 1002)->text(), "1:05.500000");
    EXPECT_EQ(ctl<QComboBox>(dialog, 1004)->currentIndex(), 100);
    EXPECT_EQ(ctl<QComboBox>(dialog, 1005)->currentIndex(), 0);
    ctl<QPushButton>(dialog, 1006)->click();
    EXPECT_EQ(ctl<QLineEdit>(dialog, 1000)->text(), "0:00");
    EXPECT_EQ(ctl<QLineEdit>(dialog, 1002)->text(), "0:10");
    EXPECT_EQ(ctl<QComboBox>(dialog, 1004)->currentIndex(), 0);
    EXPECT_EQ(ctl<QComboBox>(dialog, 1005)->currentIndex(), 100);
}

// With only 4 s of song, ten seconds before the end would be -6 s; the start is held at zero and
// the end stays at the song's length.
TEST(FadeDialog, FadeOutOfAShortSongStartsAtZero) {
    ui::FadeDialog dialog(nullptr, {4000, 10, 480}, {});
    ctl<QPushButton>(dialog, 1007)->click();
    EXPECT_EQ(ctl<QLineEdit>(dialog, 1000)->text(), "0:00.000000");
    EXPECT_EQ(ctl<QLineEdit>(dialog, 1002)->text(), "0:04.000000");
}

// Units and beats convert through the resolution: 960 / 480 = 2 beats, and 2 * 480 = 960 units
// again. A change to or from Time has no such conversion and empties the field. The enum values
// serve as combo indexes, so both orders have to agree.
TEST(FadeDialog, TypeChangesConvertUnitsAndBeats) {
    app::FadeValues start;
    start.start = "960";
    start.startType = app::PositionType::Units;
    ui::FadeDialog dialog(nullptr, kSong, start);
    QComboBox* type = ctl<QComboBox>(dialog, 1001);
    type->setCurrentIndex(int(app::PositionType::Beats));
    EXPECT_EQ(ctl<QLineEdit>(dialog, 1000)->text(), "2");
    type->setCurrentIndex(int(app::PositionType::Units));
    EXPECT_EQ(ctl<QLineEdit>(dialog, 1000)->text(), "960");
    type->setCurrentIndex(int(app::PositionType::Time));
    EXPECT_EQ(ctl<QLineEdit>(dialog, 1000)->text(), "");

    typeInto(dialog, 1002, "1:00");
    ctl<QComboBox>(dialog, 1003)->setCurrentIndex(int(app::PositionType::Units));
    EXPECT_EQ(ctl<QLineEdit>(dialog, 1002)->text(), "");
}

// A resolution of 0 switches the whole handling off: even the change to Time, which empties the
// field in the test above, leaves 960 standing.
TEST(FadeDialog, TypeChangesWithoutResolutionKeepTheText) {
    app::FadeValues start;
    start.start = "960";
    start.startType = app::PositionType::Units;
    ui::FadeDialog dialog(nullptr, {1000, 960, 0}, start);
    ctl<QComboBox>(dialog, 1001)->setCurrentIndex(int(app::PositionType::Time));
    EXPECT_EQ(ctl<QLineEdit>(dialog, 1000)->text(), "960");
}

struct PositionCase {
    const char* text;
    app::PositionType type;
    const char* message;  // empty: accepted
};

TEST(FadeDialog, ValidatesTheStartFirstThenTheEnd) {
    const PositionCase cases[] = {
        {"1:2:3", app::PositionType::Time,
         "Invalid syntax used for time 1:2:3\nusage: min:seconds[.microseconds]"},
        {"1:2x", app::PositionType::Time, "Illegal character in 1:2x found"},
        {"1.5", app::PositionType::Beats, "Illegal character in 1.5 found"},
        {"", app::PositionType::Time, "Field must contain a valid position"},
        {"1:", app::PositionType::Time,
         "Invalid syntax used for time 1:\nusage: min:seconds[.microseconds]"},
        {"90", app::PositionType::Units, ""},
        {"1:02.5", app::PositionType::Time, ""},
        {"75", app::PositionType::Time, ""},
    };
    for (const PositionCase& c : cases) {
        SCOPED_TRACE(c.text);
        app::FadeValues start;
        start.start = c.text;
        start.startType = c.type;
        // Because the end is bad in each case, validate always refuses something, and the refused
        // field tells whether the start got through.
        start.end = "1:2:3";  // refused too, but only after the start
        ui::FadeDialog dialog(nullptr, kSong, start);
        // Copies the controls into the dialog's values; OK is not clicked here, so the test does
        // this step itself before validate.
        dialog.exchange(false);
        const ui::Refusal refusal = dialog.validate();
        if (*c.message) {
            EXPECT_EQ(refusal.message, c.message);
            EXPECT_EQ(refusal.field, ctl<QLineEdit>(dialog, 1000));
        } else {
            EXPECT_EQ(refusal.field, ctl<QLineEdit>(dialog, 1002));
        }
    }
}

TEST(FadeDialog, RefusedOkKeepsTheDialogOpenWithTheFieldSelected) {
    ui::FadeDialog dialog(nullptr, kSong, {});
    dialog.show();
    dialog.activateWindow();
    // Focus and selection are checked below, so the test first waits until the window is active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    typeInto(dialog, 1002, "1:2x");
    EXPECT_EQ(clickOkForMessage(dialog), "Illegal character in 1:2x found");
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(ctl<QLineEdit>(dialog, 1002)->selectedText(), "1:2x");
    EXPECT_EQ(dialog.focusWidget(), ctl<QLineEdit>(dialog, 1002));

    // The same dialog object goes on after the refusal: once the end is corrected, OK accepts and
    // the values hold the new entries.
    typeInto(dialog, 1002, "1:30");
    ctl<QComboBox>(dialog, 1005)->setCurrentIndex(40);
    ctl<QComboBox>(dialog, 1014)->setCurrentIndex(10);
    EXPECT_TRUE(okAccepted(dialog));
    EXPECT_EQ(dialog.values.end, "1:30");
    EXPECT_EQ(dialog.values.endPercent, 40);
    EXPECT_EQ(dialog.values.channel, 10);
}

TEST(FadeDialog, RunTakesTheSongLengthFromTheDocument) {
    TempDir dir;
    const std::string path = SmfBuilder(0, 480)
                                 .track()
                                 .tempo(500000)
                                 .noteOn(0, 60, 100)
                                 .delta(1920)
                                 .noteOff(0, 60)
                                 .writeTo(dir.file("song.mid"));
    app::Document document;
    ASSERT_TRUE(document.open(path));
    std::optional<app::FadeValues> result;
    QString information;
    // The label is read while the dialog is open, since it can't be reached once the run function
    // has returned. The song's 1920 ticks at 480 per quarter are 4 beats, and at 500000
    // microseconds each they last 2 s.
    whileModal([&] { result = ui::runFadeDialog(nullptr, document, {}); },
               [&](QWidget& modal) {
                   information = ctl<QLabel>(modal, 1010)->text();
                   typeInto(modal, 1002, "0:02");
                   ctl<QAbstractButton>(modal, 1)->click();
               });
    EXPECT_EQ(information, "Time: 0:00 - 0:02\tUnits: 0 - 1920\tBeats: 0 - 4\n");
    ASSERT_TRUE(result);
    EXPECT_EQ(result->end, "0:02");
}

TEST(FadeDialog, CancelGivesNothing) {
    app::Document document;
    // Starts out filled, so an empty result at the end can only come from the cancelled run.
    std::optional<app::FadeValues> result = app::FadeValues{};
    whileModal([&] { result = ui::runFadeDialog(nullptr, document, {}); },
               [](QWidget& modal) { ctl<QAbstractButton>(modal, 2)->click(); });
    EXPECT_FALSE(result);
}

}  // namespace
