/*
 * Checks the dialogs that gather parameters for a single operation, from volume and cutting to
 * stretching and text entry. A typical test opens the dialog with default values, compares title
 * and controls, saves a screenshot before anything is changed, then sets controls, accepts and
 * reads the public members. Some members keep the text as typed, others hold numbers or combo
 * indexes, and the expected values show which. Several tests also cover refused input, typing that
 * updates the values at once, and the run functions that return an optional. An id has meaning
 * only within its dialog: 1019 is a text field when cutting but a combo box for controllers.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QRadioButton>
#include <QToolButton>

#include "app/ui/dialogs/chord_dialog.h"
#include "app/ui/dialogs/controller_dialog.h"
#include "app/ui/dialogs/cut_dialog.h"
#include "app/ui/dialogs/humanize_dialog.h"
#include "app/ui/dialogs/karaoke_dialog.h"
#include "app/ui/dialogs/resolution_dialog.h"
#include "app/ui/dialogs/setup_dialog.h"
#include "app/ui/dialogs/stretch_dialog.h"
#include "app/ui/dialogs/text_dialog.h"
#include "app/ui/dialogs/transpose_dialog.h"
#include "app/ui/dialogs/volume_dialog.h"
#include "tests/support_qt/screenshot.h"
#include "tests/ui_dialogs/dialog_driver.h"

namespace {

// The percentage comes back as the typed text, here without a percent sign, while the channel
// comes back as the combo index. Radio button 1046 stands for velocity.
TEST(VolumeDialog, DefaultsAndChosenValues) {
    ui::VolumeDialog dialog(nullptr, {});
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), "Change Volume or Note Velocities");
    EXPECT_TRUE(ctl<QRadioButton>(dialog, 1045)->isChecked());
    EXPECT_EQ(ctl<QComboBox>(dialog, 1017)->currentText(), "100%");
    EXPECT_EQ(ctl<QComboBox>(dialog, 1017)->count(), 150);
    EXPECT_EQ(ctl<QComboBox>(dialog, 1014)->currentIndex(), 0);
    saveScreenshot(dialog, "dialog_133_volume");

    ctl<QRadioButton>(dialog, 1046)->click();
    typeIntoCombo(dialog, 1017, "85");
    ctl<QComboBox>(dialog, 1014)->setCurrentIndex(16);
    ASSERT_TRUE(okAccepted(dialog));
    EXPECT_TRUE(dialog.values.velocity);
    EXPECT_EQ(dialog.values.percentage, "85");
    EXPECT_EQ(dialog.values.channel, 16);
}

// Without a colon the number is seconds, with one it is minutes and seconds, and the seconds may
// pass 59: 0:75 gives 75000. Blanks around the text are ignored and digits beyond the milliseconds
// are dropped, so 2.1234 gives 2123. A number has to start with a digit, and one that is too large
// is refused.
TEST(CutDialog, ParsesSecondsOrMinutesAndSeconds) {
    const struct {
        const char* text;
        long milliseconds;  // -1: refused
    } cases[] = {
        {"1:30", 90000}, {"75", 75000}, {"0.05", 50},        {" 2.1234 ", 2123},
        {"0:75", 75000}, {"1:", -1},    {".5", -1},          {"1.5x", -1},
        {"", -1},        {"3.5", 3500}, {"99999999999", -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const std::optional<long> parsed = ui::parseCutTime(c.text);
        // A refusal becomes -1, which none of the accepted cases gives, so one number covers both
        // outcomes.
        EXPECT_EQ(parsed.value_or(-1), c.milliseconds);
    }
}

TEST(CutDialog, ShowsTheRangeAndRefusesABadTimeOnOk) {
    ui::CutDialog dialog(nullptr, {0, 185250});
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), "Cut");
    EXPECT_EQ(ctl<QLineEdit>(dialog, 1018)->text(), "0:00.000");
    EXPECT_EQ(ctl<QLineEdit>(dialog, 1019)->text(), "3:05.250");
    saveScreenshot(dialog, "dialog_134_cut");

    // Both fields are bad, but only the first one gets the focus. Once it is corrected, the next
    // OK has to move on to the second.
    typeInto(dialog, 1018, "1:");
    typeInto(dialog, 1019, "x");
    EXPECT_EQ(clickOkForMessage(dialog),
              "Invalid time specified. Time must be seconds or minutes:seconds");
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.focusWidget(), ctl<QLineEdit>(dialog, 1018));

    typeInto(dialog, 1018, "1:30");
    EXPECT_FALSE(clickOkForMessage(dialog).isEmpty());
    EXPECT_EQ(dialog.focusWidget(), ctl<QLineEdit>(dialog, 1019));

    typeInto(dialog, 1019, "100.5");
    // Now both texts parse: 1:30 is 90 * 1000 and 100.5 is 100.5 * 1000 milliseconds.
    ASSERT_TRUE(okAccepted(dialog));
    EXPECT_EQ(dialog.values.startMs, 90000);
    EXPECT_EQ(dialog.values.endMs, 100500);
}

// An end before the start is not shown as a range; the dialog opens with two empty fields instead.
TEST(CutDialog, AnEndBeforeTheStartLeavesBothEmpty) {
    ui::CutDialog dialog(nullptr, {5000, 1000});
    EXPECT_EQ(ctl<QLineEdit>(dialog, 1018)->text(), "");
    EXPECT_EQ(ctl<QLineEdit>(dialog, 1019)->text(), "");
}

// The combo has an entry for each controller from 0 to 127, so index and controller number are the
// same. Only some entries carry a name in brackets.
TEST(ControllerDialog, DefaultsNamesAndTypedController) {
    ui::ControllerDialog dialog(nullptr, {});
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), "Generate controls");
    QComboBox* controller = ctl<QComboBox>(dialog, 1019);
    EXPECT_EQ(controller->count(), 128);
    EXPECT_EQ(controller->currentText(), "Control 7 (volume)");
    EXPECT_EQ(controller->itemText(10), "Control 10 (balance, pan)");
    EXPECT_EQ(controller->itemText(3), "Control 3");
    EXPECT_EQ(controller->itemText(101), "Control 101 (high RPN)");
    EXPECT_EQ(ctl<QComboBox>(dialog, 1021)->currentText(), "any");
    EXPECT_EQ(ctl<QComboBox>(dialog, 1021)->count(), 256);
    EXPECT_EQ(ctl<QLineEdit>(dialog, 1023)->text(), "2147483647");
    EXPECT_EQ(ctl<QLineEdit>(dialog, 1024)->text(), "250");
    EXPECT_EQ(ctl<QComboBox>(dialog, 1026)->currentText(), "127");
    EXPECT_FALSE(ctl<QCheckBox>(dialog, 1029)->isChecked());
    EXPECT_EQ(ctl<QLineEdit>(dialog, 1030)->text(), "5");
    EXPECT_EQ(ctl<QComboBox>(dialog, 1031)->currentText(), "increasing");
    EXPECT_EQ(ctl<QComboBox>(dialog, 1032)->currentText(), "no loop");
    saveScreenshot(dialog, "dialog_135_controls");

    controller->setCurrentIndex(91);
    ctl<QComboBox>(dialog, 1020)->setCurrentIndex(9);
    typeInto(dialog, 1022, "1000");
    ctl<QComboBox>(dialog, 1025)->setCurrentIndex(20);
    ctl<QCheckBox>(dialog, 1029)->click();
    ctl<QComboBox>(dialog, 1032)->setCurrentIndex(2);
    ASSERT_TRUE(okAccepted(dialog));
    EXPECT_EQ(dialog.values.controller, 91);
    // Channel, start and range are kept as the text of their controls, so index 9 gives the string
    // 10. The controller and the loop are numbers.
    EXPECT_EQ(dialog.values.channel, "10");
    EXPECT_EQ(dialog.values.startMs, "1000");
    EXPECT_EQ(dialog.values.rangeLow, "20");
    EXPECT_TRUE(dialog.values.random);
    EXPECT_EQ(dialog.values.loop, 2);

    // Typed text is read as well as chosen entries. 200 lies outside the 128 controllers and gives
    // -1, and the text for 64 then replaces that with a valid number.
    typeIntoCombo(dialog, 1019, "Control 200");
    // Reads the controls again without OK, which works on a dialog that has already been accepted.
    dialog.exchange(false);
    EXPECT_EQ(dialog.values.controller, -1);
    typeIntoCombo(dialog, 1019, "Control 64 (hold)");
    dialog.exchange(false);
    EXPECT_EQ(dialog.values.controller, 64);
}

// A click stores the keyword at once; the format is compared without OK or an exchange.
TEST(KaraokeDialog, TheLastClickedRadioGivesTheKeyword) {
    ui::KaraokeDialog dialog(nullptr);
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), "Karaoke to midi with lyrics");
    EXPECT_TRUE(ctl<QRadioButton>(dialog, 1030)->isChecked());
    EXPECT_EQ(dialog.format, "cakewalk");
    saveScreenshot(dialog, "dialog_137_karaoke");
    const struct {
        int radio;
        const char* keyword;
    } cases[] = {{1031, "farfisa"}, {1033, "tune1000"}, {1032, "cakewalk3"}, {1030, "cakewalk"}};
    for (const auto& c : cases) {
        ctl<QRadioButton>(dialog, c.radio)->click();
        EXPECT_EQ(dialog.format, c.keyword);
    }
    std::optional<std::string> result;
    whileModal([&] { result = ui::runKaraokeDialog(nullptr); },
               [](QWidget& modal) {
                   ctl<QRadioButton>(modal, 1033)->click();
                   ctl<QAbstractButton>(modal, 1)->click();
               });
    EXPECT_EQ(result.value_or(""), "tune1000");
}

// OK needs at least one of the two boxes. The first two clicks clear both, and the refusal leaves
// the dialog open; checking 1049 again is enough to get through.
TEST(HumanizeDialog, BothBoxesClearedIsRefused) {
    ui::HumanizeDialog dialog(nullptr, {});
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), "Humanize MIDI");
    EXPECT_TRUE(ctl<QCheckBox>(dialog, 1048)->isChecked());
    EXPECT_TRUE(ctl<QCheckBox>(dialog, 1049)->isChecked());
    EXPECT_EQ(ctl<QComboBox>(dialog, 1051)->currentText(), "3 - soft");
    saveScreenshot(dialog, "dialog_147_humanize");

    ctl<QCheckBox>(dialog, 1048)->click();
    ctl<QCheckBox>(dialog, 1049)->click();
    EXPECT_EQ(clickOkForMessage(dialog), "Time or Velocities or both must be checked");
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    EXPECT_TRUE(dialog.isVisible());

    ctl<QCheckBox>(dialog, 1049)->click();
    ctl<QComboBox>(dialog, 1051)->setCurrentIndex(9);
    ASSERT_TRUE(okAccepted(dialog));
    EXPECT_FALSE(dialog.values.timing);
    EXPECT_TRUE(dialog.values.velocities);
    EXPECT_EQ(dialog.values.level, 9);
}

// Zero is left out of the increments, which makes 24 entries: indexes 0 to 11 are -12 to -1, and
// 12 to 23 are +1 to +12. So index 11 is -1 and index 14 is +3.
TEST(TransposeDialog, EntriesDefaultsAndTypedIncrement) {
    ui::TransposeDialog dialog(nullptr, {});
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), "Note shift (transpose)");
    QComboBox* increment = ctl<QComboBox>(dialog, 1053);
    EXPECT_EQ(increment->currentText(), "+2");
    // Asserted before the entries are looked up, because the indexes below mean something only if
    // the list has this length.
    ASSERT_EQ(increment->count(), 24);
    EXPECT_EQ(increment->itemText(0), "-12 (octave lower)");
    EXPECT_EQ(increment->itemText(1), "-11");
    EXPECT_EQ(increment->itemText(11), "-1 (halfnote down)");
    EXPECT_EQ(increment->itemText(12), "+1 (halfnote up)");
    EXPECT_EQ(increment->itemText(14), "+3");
    EXPECT_EQ(increment->itemText(23), "+12 (octave up)");
    QComboBox* channels = ctl<QComboBox>(dialog, 1014);
    EXPECT_EQ(channels->count(), 18);
    EXPECT_EQ(channels->currentText(), "all channels except drums  (1-9, 11-16)");
    saveScreenshot(dialog, "dialog_149_transpose");

    increment->setCurrentIndex(0);
    channels->setCurrentIndex(11);
    ASSERT_TRUE(okAccepted(dialog));
    // The increment keeps the full text of the entry, words in brackets included, so whoever uses
    // it has to take the number from the front. Typed text such as -5 arrives the same way.
    EXPECT_EQ(dialog.values.increment, "-12 (octave lower)");
    EXPECT_EQ(dialog.values.channels, 11);
    typeIntoCombo(dialog, 1053, "-5");
    dialog.exchange(false);
    EXPECT_EQ(dialog.values.increment, "-5");
}

TEST(ResolutionDialog, ShowsTheOldAndReturnsTheNewText) {
    ui::ResolutionDialog dialog(nullptr, 192);
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), "Change Resolution");
    EXPECT_EQ(ctl<QLabel>(dialog, 1056)->text(), "192 ppq");
    // The shown text starts with a blank, which is part of the entry and has to match exactly.
    EXPECT_EQ(ctl<QComboBox>(dialog, 1055)->currentText(), " 96 ppq (GM)");
    EXPECT_EQ(ctl<QComboBox>(dialog, 1055)->count(), 8);
    saveScreenshot(dialog, "dialog_153_resolution");
    typeIntoCombo(dialog, 1055, "960");
    ASSERT_TRUE(okAccepted(dialog));
    // The new resolution is handed back as plain text, not as a number.
    EXPECT_EQ(dialog.newResolution, "960");
}

// A song timed in frames names its frames, not the division's 16 bits as ticks.
TEST(ResolutionDialog, ShowsTheFramesOfASongTimedInFrames) {
    // A division with the top bit set holds the negative frame rate in its high byte and the units
    // per frame in the low one. For 0xE728, E7 is -25 and 28 is 40. E3 is -29 and stands for 29.97
    // with drop frame. In the last row the high byte is -128, which is no frame rate, so 32768 +
    // 100 is shown as ticks.
    const struct {
        int division;
        const char* shown;
    } rows[] = {
        {0xE728, "25 frames per second, 40 units per frame"},
        {0xE850, "24 frames per second, 80 units per frame"},
        {0xE350, "29.97 frames per second (drop frame), 80 units per frame"},
        {0xE204, "30 frames per second, 4 units per frame"},
        {0x8000 | 100, "32868 ppq"},  // no frame rate: read as ticks, as always
    };
    for (const auto& row : rows) {
        ui::ResolutionDialog dialog(nullptr, row.division);
        // The division is added in hex, so a failing row can be found in the table.
        EXPECT_EQ(ctl<QLabel>(dialog, 1056)->text(), row.shown) << std::hex << row.division;
    }
}

// Both choices are kept as combo indexes, so reordering the entries would change the meaning of
// stored values.
TEST(ChordDialog, BothIndexes) {
    ui::ChordDialog dialog(nullptr, {});
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), "Guess chords");
    EXPECT_EQ(ctl<QComboBox>(dialog, 1083)->currentText(), "Marker");
    EXPECT_EQ(ctl<QComboBox>(dialog, 1084)->currentText(), "Each bar (measure)");
    saveScreenshot(dialog, "dialog_159_chords");
    ctl<QComboBox>(dialog, 1083)->setCurrentIndex(2);
    ctl<QComboBox>(dialog, 1084)->setCurrentIndex(1);
    ASSERT_TRUE(okAccepted(dialog));
    EXPECT_EQ(dialog.values.textFormat, 2);
    EXPECT_EQ(dialog.values.frequency, 1);
}

// The text itself decides the mode: a percent sign selects percentage (1084), a signed number
// without one selects units (1089). The values follow while typing, before any OK.
TEST(StretchDialog, TypingSetsModeAndValue) {
    ui::StretchDialog dialog(nullptr, {});
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), "Stretch note durations");
    QLineEdit* value = ctl<QLineEdit>(dialog, 1086);
    EXPECT_EQ(value->text(), "100%");
    EXPECT_TRUE(ctl<QRadioButton>(dialog, 1084)->isChecked());
    EXPECT_EQ(ctl<QLineEdit>(dialog, 1087)->text(), "0");
    EXPECT_EQ(ctl<QLineEdit>(dialog, 1088)->text(), "");
    saveScreenshot(dialog, "dialog_161_stretch");

    typeInto(dialog, 1086, "-20");
    EXPECT_EQ(value->text(), "-20");
    EXPECT_TRUE(ctl<QRadioButton>(dialog, 1089)->isChecked());
    EXPECT_EQ(dialog.values.value, -20);
    EXPECT_FALSE(dialog.values.percentage);

    typeInto(dialog, 1086, "80%");
    EXPECT_EQ(value->text(), "80%");
    EXPECT_TRUE(ctl<QRadioButton>(dialog, 1084)->isChecked());
    EXPECT_EQ(dialog.values.value, 80);
    // The cursor has to stay at the end, behind the third character, so that typing can go on.
    EXPECT_EQ(value->cursorPosition(), 3);

    // Text that is no number stays in the field but doesn't touch the value, which remains 80 from
    // the entry before.
    typeInto(dialog, 1086, "abc");
    EXPECT_EQ(value->text(), "abc");
    EXPECT_EQ(dialog.values.value, 80);
}

// In units the value may go below zero: from +1, two steps down give 0 and then -1. Switching to
// percentage lifts -1 to 0%, a further step down stays there, and one step up gives 1%.
TEST(StretchDialog, UpDownAndPercentageNeverNegative) {
    app::StretchValues start;
    start.percentage = false;
    start.value = 1;
    ui::StretchDialog dialog(nullptr, start);
    QLineEdit* value = ctl<QLineEdit>(dialog, 1086);
    EXPECT_EQ(value->text(), "+1");
    QWidget* upDown = ctl<QWidget>(dialog, 1085);
    // The arrows have no ids of their own; they are found by object name inside the control with
    // id 1085.
    QToolButton* down = upDown->findChild<QToolButton*>("down");
    down->click();
    down->click();
    EXPECT_EQ(value->text(), "-1");
    ctl<QRadioButton>(dialog, 1084)->click();
    EXPECT_EQ(value->text(), "0%");
    down->click();
    EXPECT_EQ(value->text(), "0%");
    upDown->findChild<QToolButton*>("up")->click();
    EXPECT_EQ(value->text(), "1%");

    ctl<QComboBox>(dialog, 1014)->setCurrentIndex(3);
    typeInto(dialog, 1087, "10");
    typeInto(dialog, 1088, "480");
    ASSERT_TRUE(okAccepted(dialog));
    EXPECT_TRUE(dialog.values.percentage);
    EXPECT_EQ(dialog.values.value, 1);
    EXPECT_EQ(dialog.values.channel, 3);
    // The limits are kept as text, unlike the stretch value, which is a number.
    EXPECT_EQ(dialog.values.minUnit, "10");
    EXPECT_EQ(dialog.values.maxUnit, "480");
}

// Only the first box is checked at the start. Clicking the first and the third swaps their states
// and leaves the middle one alone, so a mix-up between the three flags would show.
TEST(SetupDialog, ThreeFlags) {
    ui::SetupDialog dialog(nullptr, {});
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), "Generate Setup Measure");
    EXPECT_TRUE(ctl<QCheckBox>(dialog, 1095)->isChecked());
    EXPECT_FALSE(ctl<QCheckBox>(dialog, 1096)->isChecked());
    EXPECT_FALSE(ctl<QCheckBox>(dialog, 1097)->isChecked());
    saveScreenshot(dialog, "dialog_167_setup");
    ctl<QCheckBox>(dialog, 1095)->click();
    ctl<QCheckBox>(dialog, 1097)->click();
    ASSERT_TRUE(okAccepted(dialog));
    EXPECT_FALSE(dialog.values.gm);
    EXPECT_FALSE(dialog.values.xg);
    EXPECT_TRUE(dialog.values.gs);
}

TEST(TextDialog, CaptionPromptAndText) {
    ui::TextDialog dialog(nullptr, "Copyright", "Enter copyright text:", "(c) 2026");
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), "Copyright");
    EXPECT_EQ(ctl<QLabel>(dialog, 1057)->text(), "Enter copyright text:");
    EXPECT_EQ(ctl<QLineEdit>(dialog, 1058)->text(), "(c) 2026");
    saveScreenshot(dialog, "dialog_155_text");
    // An empty caption must not leave the window without a title; the dialog falls back to one of
    // its own.
    ui::TextDialog untitled(nullptr, "", "p", "");
    EXPECT_FALSE(untitled.windowTitle().isEmpty());

    std::optional<std::string> result;
    whileModal([&] { result = ui::runTextDialog(nullptr, "", "Name:", "old"); },
               [](QWidget& modal) {
                   typeInto(modal, 1058, "new name");
                   ctl<QAbstractButton>(modal, 1)->click();
               });
    EXPECT_EQ(result.value_or(""), "new name");
    // The optional still holds the new name from the first run, so it ends up empty only if Cancel
    // really returns nothing.
    whileModal([&] { result = ui::runTextDialog(nullptr, "", "Name:", "old"); },
               [](QWidget& modal) { ctl<QAbstractButton>(modal, 2)->click(); });
    EXPECT_FALSE(result);
}

}  // namespace
