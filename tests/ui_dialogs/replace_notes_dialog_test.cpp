/*
 * Checks the dialog for one replace rule and the dialog for a list of such rules by working their
 * controls, which ctl() finds by number. Where a dialog opens modally, the first callback of
 * whileModal() opens it and the second sets its controls and closes it. Results are read from the
 * rule or rules member, from the texts of the list, or from a rule file. The two dialogs number
 * their controls separately: 1071 is a button in the list dialog but the source channel combo in
 * the rule dialog.
 */
#include "app/ui/dialogs/replace_notes_dialog.h"

#include <gtest/gtest.h>

#include <QListWidget>
#include <QPushButton>
#include <cstdlib>

#include "app/ui/dialogs/replace_note_dialog.h"
#include "tests/support/smf_builder.h"
#include "tests/support/tool_run.h"
#include "tests/support_qt/screenshot.h"
#include "tests/ui_dialogs/dialog_driver.h"

namespace {

QStringList entries(QWidget& dialog) {
    QListWidget* list = ctl<QListWidget>(dialog, 1068);
    QStringList texts;
    for (int row = 0; row < list->count(); ++row) texts << list->item(row)->text();
    return texts;
}

int selected(QWidget& dialog) {
    return ui::selectedRow(ctl<QListWidget>(dialog, 1068));
}

// Clicks a button of the list dialog that opens "Replace a note", and sets
// that dialog's four combos before OK.
void addRule(QWidget& dialog, int button, ReplaceRule rule) {
    // The tests read the list right after addRule, so they count on the modal dialog being closed
    // and its rule entered when this call returns.
    whileModal([&] { ctl<QPushButton>(dialog, button)->click(); },
               [rule](QWidget& modal) {
                   // Combo indices are the values of the rule, channels counted from 0:
                   // sourceChannel 9 picks the entry shown as channel 10.
                   ctl<QComboBox>(modal, 1071)->setCurrentIndex(rule.sourceChannel);
                   ctl<QComboBox>(modal, 1072)->setCurrentIndex(rule.sourceNote);
                   ctl<QComboBox>(modal, 1073)->setCurrentIndex(rule.targetChannel);
                   ctl<QComboBox>(modal, 1074)->setCurrentIndex(rule.targetNote);
                   ctl<QAbstractButton>(modal, 1)->click();
               });
}

// Keeps the profile of the tests away from the user's.
class ReplaceNotes : public testing::Test {
protected:
    // Runs before the body of each test, so a dialog created there finds the variable already set;
    // the 1 replaces a value set outside.
    void SetUp() override { setenv("VELUTTO_CONFIG_DIR", dir_.path().c_str(), 1); }
    void TearDown() override { unsetenv("VELUTTO_CONFIG_DIR"); }
    TempDir dir_;
};

TEST(ReplaceNoteDialog, NamesDefaultsAndValues) {
    // The octave is the note number divided by 12, less 1: 61 / 12 is 5, which gives octave 4, and
    // the remainder 1 gives C#. Note 0 therefore lies in octave -1.
    EXPECT_EQ(ui::noteEntryName(61), "#61 (C#4)");
    EXPECT_EQ(ui::noteEntryName(60), "#60 (C4) middle C");
    EXPECT_EQ(ui::noteEntryName(0), "#0 (C-1)");
    EXPECT_EQ(ui::noteEntryName(127), "#127 (G9)");
    // Only channels are shifted by one for display, so {9, 36, 0, 71} reads as channels 10 and 1
    // while notes 36 and 71 keep their numbers.
    EXPECT_EQ(ui::replaceRuleEntry({9, 36, 0, 71}),
              "channel 10 note #36 (C2) -> channel 1 note #71 (B4)");

    ui::ReplaceNoteDialog dialog(nullptr);
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), "Replace a note");
    EXPECT_EQ(ctl<QComboBox>(dialog, 1071)->currentText(), "10 (GM Drums)");
    EXPECT_EQ(ctl<QComboBox>(dialog, 1073)->currentIndex(), 9);
    EXPECT_EQ(ctl<QComboBox>(dialog, 1072)->currentText(), "#36 (C2)");
    EXPECT_EQ(ctl<QComboBox>(dialog, 1074)->count(), 128);
    // The comparison is exact, blanks included: the entry for channel 1 has one on both sides,
    // that for channel 4 only a leading one.
    EXPECT_EQ(ctl<QComboBox>(dialog, 1071)->itemText(0), " 1 ");
    EXPECT_EQ(ctl<QComboBox>(dialog, 1071)->itemText(3), " 4");
    EXPECT_EQ(ctl<QComboBox>(dialog, 1071)->itemText(15), "16");
    saveScreenshot(dialog, "dialog_154_replace_a_note");
    // Only two combos change, so the rule expected below also shows that the untouched ones hand
    // over their defaults, source note 36 and target channel 9.
    ctl<QComboBox>(dialog, 1074)->setCurrentIndex(38);
    ctl<QComboBox>(dialog, 1071)->setCurrentIndex(0);
    ASSERT_TRUE(okAccepted(dialog));
    EXPECT_EQ(dialog.rule, (ReplaceRule{0, 36, 9, 38}));
}

TEST_F(ReplaceNotes, InsertAppendEditAndDeleteFollowTheSelectionRules) {
    ui::ReplaceNotesDialog dialog(nullptr, {});
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), "Replace notes");
    EXPECT_FALSE(ctl<QPushButton>(dialog, 1070)->isEnabled());

    addRule(dialog, 1069, {9, 36, 9, 35});  // insert into the empty list
    EXPECT_EQ(entries(dialog), QStringList{"channel 10 note #36 (C2) -> channel 10 note #35 (B1)"});
    EXPECT_EQ(selected(dialog), 0);
    EXPECT_TRUE(ctl<QPushButton>(dialog, 1070)->isEnabled());

    addRule(dialog, 1072, {0, 60, 1, 61});  // append
    EXPECT_EQ(selected(dialog), 1);
    // Row 1 is selected here, so the new rule takes index 1 and the one appended before moves to
    // index 2, where its text is checked.
    addRule(dialog, 1069, {2, 40, 2, 41});  // insert at the selection
    ASSERT_EQ(dialog.rules.count(), 3);
    EXPECT_EQ(*dialog.rules.ruleAt(1), (ReplaceRule{2, 40, 2, 41}));
    EXPECT_EQ(entries(dialog)[2], "channel 1 note #60 (C4) middle C -> channel 2 note #61 (C#4)");
    saveScreenshot(dialog, "dialog_152_replace_notes");

    // A double click edits the entry in place.
    QListWidget* list = ctl<QListWidget>(dialog, 1068);
    // The signal is emitted directly, so no mouse position matters. Target note 35 in the dialog
    // that opens shows that it starts with the values of the entry, not with the defaults.
    whileModal([&] { emit list->itemDoubleClicked(list->item(0)); },
               [](QWidget& modal) {
                   EXPECT_EQ(ctl<QComboBox>(modal, 1074)->currentIndex(), 35);
                   ctl<QComboBox>(modal, 1074)->setCurrentIndex(37);
                   ctl<QAbstractButton>(modal, 1)->click();
               });
    EXPECT_EQ(*dialog.rules.ruleAt(0), (ReplaceRule{9, 36, 9, 37}));

    // Row 0 is chosen explicitly so that two entries remain after the deletion and the expected
    // selection, row 1, differs from the deleted row.
    ui::selectRow(list, 0);
    ctl<QPushButton>(dialog, 1070)->click();
    EXPECT_EQ(dialog.rules.count(), 2);
    EXPECT_EQ(selected(dialog), 1);  // the last entry takes the selection
    // In the list dialog this button removes all entries at once, here the remaining two.
    ctl<QPushButton>(dialog, 1071)->click();
    EXPECT_EQ(dialog.rules.count(), 0);
    EXPECT_FALSE(ctl<QPushButton>(dialog, 1070)->isEnabled());
}

TEST_F(ReplaceNotes, DeletingTheLastEntryDisablesDelete) {
    ReplaceRuleList rules;
    rules.append({9, 36, 9, 38});
    ui::ReplaceNotesDialog dialog(nullptr, rules);
    // A list passed to the constructor has its first row selected from the start, so Delete works
    // without a click on the list.
    EXPECT_EQ(selected(dialog), 0);
    ctl<QPushButton>(dialog, 1070)->click();
    EXPECT_EQ(dialog.rules.count(), 0);
    EXPECT_FALSE(ctl<QPushButton>(dialog, 1070)->isEnabled());
}

TEST_F(ReplaceNotes, SaveAndLoadThroughFilesAndRememberThePath) {
    const std::string file = dir_.file("drums.rpl");
    QStringList asked;
    // Stands in for the file dialog and notes whether it was asked to save or load and where it
    // was to start. It holds asked and file by reference, so both are declared before the dialogs
    // that use it.
    auto chooser = [&](QWidget*, bool save, const QString& start) {
        asked << QStringLiteral("%1 %2").arg(save ? "save" : "load", start);
        return QString::fromStdString(file);
    };
    ReplaceRuleList rules;
    rules.append({9, 36, 9, 38});
    rules.append({0, 60, 0, 62});
    ui::ReplaceNotesDialog saving(nullptr, rules, chooser);
    ctl<QPushButton>(saving, 1076)->click();
    ASSERT_TRUE(fileExists(file));

    // A second dialog object, made while the first still exists: the path must be remembered when
    // saving, neither in the dialog itself nor only when it closes.
    ui::ReplaceNotesDialog loading(nullptr, {}, chooser);
    ctl<QPushButton>(loading, 1075)->click();
    ASSERT_EQ(loading.rules.count(), 2);
    EXPECT_EQ(*loading.rules.ruleAt(1), (ReplaceRule{0, 60, 0, 62}));
    EXPECT_EQ(selected(loading), 0);
    ASSERT_EQ(asked.size(), 2);
    EXPECT_TRUE(asked[0].startsWith("save ") && asked[0].endsWith("/*.rpl"))
        << asked[0].toStdString();
    // The first request started with a pattern in a folder; this one starts with the very file
    // just saved.
    EXPECT_EQ(asked[1], "load " + QString::fromStdString(file));
}

TEST_F(ReplaceNotes, RunSavesTheRulesOnlyOnOk) {
    const std::string path = dir_.file("lastrepl.rpl");
    ReplaceRuleList rules;
    rules.append({1, 50, 1, 51});
    ASSERT_TRUE(rules.save(path.c_str()));
    // Starts as true so that the false expected after Cancel must come from the call.
    bool result = true;
    whileModal([&] { result = ui::runReplaceNotesDialog(nullptr, path); },
               [](QWidget& modal) {
                   // Empties the list before Cancel (button 2), so the one rule still found in the
                   // file shows that the change was dropped.
                   ctl<QPushButton>(modal, 1071)->click();
                   ctl<QAbstractButton>(modal, 2)->click();
               });
    EXPECT_FALSE(result);
    ReplaceRuleList kept;
    ASSERT_TRUE(kept.load(path.c_str()));
    EXPECT_EQ(kept.count(), 1);

    whileModal([&] { result = ui::runReplaceNotesDialog(nullptr, path); },
               [](QWidget& modal) {
                   // The list is read from the file again, so the entry removed in the cancelled
                   // run is back.
                   EXPECT_EQ(ctl<QListWidget>(modal, 1068)->count(), 1);
                   ctl<QPushButton>(modal, 1070)->click();
                   ctl<QAbstractButton>(modal, 1)->click();
               });
    EXPECT_TRUE(result);
    ReplaceRuleList emptied;
    emptied.load(path.c_str());
    EXPECT_EQ(emptied.count(), 0);
}

}  // namespace
