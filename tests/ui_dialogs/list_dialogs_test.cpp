/*
 * Checks the dialogs built around lists or rows of choices: medley, track sorting, track titles,
 * channel map and mute. Small helpers read a list's texts, select a row and ask whether a button
 * is enabled, so the tests can follow how each click changes the list, the selection and the
 * buttons together. The tests that need a real song share a fixture that writes a three-track file
 * and opens it. Others feed the dialog plain values, or go through the run functions with
 * whileModal to check what OK and Cancel hand back. Ids count only within their own dialog, apart
 * from 1 for OK and 2 for Cancel.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

#include "app/core/document.h"
#include "app/core/track_descriptions.h"
#include "app/ui/dialogs/channel_map_dialog.h"
#include "app/ui/dialogs/medley_dialog.h"
#include "app/ui/dialogs/mute_dialog.h"
#include "app/ui/dialogs/sort_tracks_dialog.h"
#include "app/ui/dialogs/track_titles_dialog.h"
#include "tests/support/smf_builder.h"
#include "tests/support/tool_run.h"
#include "tests/support_qt/screenshot.h"
#include "tests/ui_dialogs/dialog_driver.h"

namespace {

// Returns the shown texts from top to bottom, which need not equal the stored data: undecodable
// bytes appear replaced and missing titles as a placeholder.
QStringList entries(QWidget& dialog, int id) {
    QListWidget* list = ctl<QListWidget>(dialog, id);
    QStringList texts;
    for (int row = 0; row < list->count(); ++row) texts << list->item(row)->text();
    return texts;
}

// ClearAndSelect leaves the given row as the only selected one, whatever was selected before, so
// the button rules are tested against a single known row.
void select(QWidget& dialog, int id, int row) {
    ctl<QListWidget>(dialog, id)->setCurrentRow(row, QItemSelectionModel::ClearAndSelect);
}

bool enabled(QWidget& dialog, int id) {
    return ctl<QPushButton>(dialog, id)->isEnabled();
}

// Button 3 inserts, 4 removes, 5 moves up and 6 moves down; button 1 needs more than the single
// song left at the end. The last three start disabled because no row is selected yet.
TEST(MedleyDialog, InsertRemoveAndMoveKeepTheButtonRules) {
    QStringList offered{"/music/c.mid", "/music/d.mid"};
    // Stands in for the file chooser and hands out the offered paths in order. The list holds two,
    // and takeFirst needs a non-empty list, so insert may be clicked only twice.
    ui::MedleyDialog dialog(nullptr, {"/music/a.mid", "/music/b.mid"},
                            [&offered](QWidget*) { return offered.takeFirst(); });
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), "Medley");
    EXPECT_TRUE(enabled(dialog, 1));
    EXPECT_FALSE(enabled(dialog, 4));
    EXPECT_FALSE(enabled(dialog, 5));
    EXPECT_FALSE(enabled(dialog, 6));

    ctl<QPushButton>(dialog, 3)->click();  // no selection: at the end
    // The list is now a, b, c. With b selected, the next insert puts d in front of it, giving a,
    // d, b, c.
    select(dialog, 1016, 1);
    ctl<QPushButton>(dialog, 3)->click();  // before the selected entry
    EXPECT_EQ(entries(dialog, 1016),
              QStringList({"/music/a.mid", "/music/d.mid", "/music/b.mid", "/music/c.mid"}));
    saveScreenshot(dialog, "dialog_132_medley");

    // The top row can't move up. Moving a down swaps it with d and the selection goes along to row
    // 1, so the following click on up brings the same entry back.
    select(dialog, 1016, 0);
    EXPECT_FALSE(enabled(dialog, 5));
    EXPECT_TRUE(enabled(dialog, 6));
    ctl<QPushButton>(dialog, 6)->click();
    EXPECT_EQ(entries(dialog, 1016)[1], "/music/a.mid");
    EXPECT_EQ(ui::selectedRow(ctl<QListWidget>(dialog, 1016)), 1);
    ctl<QPushButton>(dialog, 5)->click();
    EXPECT_EQ(entries(dialog, 1016)[0], "/music/a.mid");

    select(dialog, 1016, 3);
    ctl<QPushButton>(dialog, 6)->click();  // the last entry: only the selection goes
    EXPECT_EQ(ui::selectedRow(ctl<QListWidget>(dialog, 1016)), -1);
    EXPECT_FALSE(enabled(dialog, 4));
    EXPECT_EQ(entries(dialog, 1016).size(), 4);

    // Goes from the bottom up, so removing a row doesn't shift the ones still to be removed.
    for (int row : {3, 2, 1}) {
        select(dialog, 1016, row);
        ctl<QPushButton>(dialog, 4)->click();
    }
    EXPECT_EQ(entries(dialog, 1016), QStringList({"/music/a.mid"}));
    EXPECT_FALSE(enabled(dialog, 1));
}

// The run function edits the caller's vector in place. Cancel only makes it return false; the
// inserted song stays in the list.
TEST(MedleyDialog, CancelKeepsTheEditedList) {
    std::vector<std::string> songs{"/music/a.mid"};
    // Set to the opposite of what Cancel should give, so the check can't pass on the initial
    // value.
    bool make = true;
    whileModal(
        [&] { make = ui::runMedleyDialog(nullptr, songs, [](QWidget*) { return "/x.mid"; }); },
        [](QWidget& modal) {
            ctl<QPushButton>(modal, 3)->click();
            ctl<QPushButton>(modal, 2)->click();
        });
    EXPECT_FALSE(make);
    EXPECT_EQ(songs, (std::vector<std::string>{"/music/a.mid", "/x.mid"}));
    // The list kept from the cancelled run now has two songs, which is what enables button 1. No
    // chooser is passed, so this run must not click insert.
    whileModal([&] { make = ui::runMedleyDialog(nullptr, songs, {}); },
               [](QWidget& modal) { ctl<QPushButton>(modal, 1)->click(); });
    EXPECT_TRUE(make);
}

// Opens a fresh copy of the same song for each test. The directory is declared first and therefore
// destroyed last, after the document that was opened from it.
class ThreeTrackSong : public testing::Test {
protected:
    void SetUp() override {
        // Each track gives another kind of description: the first has only a tempo, the second a
        // title, a program and one channel, the third notes on two channels. The builder counts
        // channels from 0, so channel 0 shows as Channel 1.
        path_ = SmfBuilder(1, 480)
                    .track()
                    .tempo(500000)
                    .track()
                    .text(3, "Piano")
                    .program(0, 0)
                    .noteOn(0, 60, 100)
                    .delta(10)
                    .noteOff(0, 60)
                    .track()
                    .noteOn(9, 36, 100)
                    .noteOn(1, 40, 100)
                    .delta(10)
                    .noteOff(9, 36)
                    .noteOff(1, 40)
                    .writeTo(dir_.file("three.mid"));
        // A fatal failure in SetUp keeps the test body from running, so the tests can rely on an
        // open document.
        ASSERT_TRUE(document_.open(path_));
    }
    TempDir dir_;
    std::string path_;
    app::Document document_;
};

TEST_F(ThreeTrackSong, SortTracksShowsTheCoresDescriptionOfEachTrack) {
    QStringList shown;
    whileModal([&] { ui::runSortTracksDialog(nullptr, document_); },
               [&shown](QWidget& modal) {
                   shown = entries(modal, 1044);
                   ctl<QPushButton>(modal, 2)->click();
               });
    EXPECT_EQ(shown, QStringList({"Track 1 Channel - Tempotrack",
                                  "Track 2 Channel 1 Title \"Piano\"  Program GrandPno",
                                  "Track 3 Channel multi"}));
}

// The first track is pinned: row 1 can't move up and row 0 can't move at all. The order member
// lists the original track numbers, counted from 1, in their new sequence, so moving track 2 down
// gives 1, 3, 2.
TEST_F(ThreeTrackSong, SortTracksMovesOnlyTracksAfterTheFirst) {
    QStringList descriptions;
    for (const std::string& line : app::trackDescriptions(path_))
        descriptions << QString::fromStdString(line);
    ui::SortTracksDialog dialog(nullptr, descriptions, 3);
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), "Sort Tracks");
    EXPECT_EQ(ui::selectedRow(ctl<QListWidget>(dialog, 1044)), 1);
    EXPECT_FALSE(enabled(dialog, 5));
    EXPECT_TRUE(enabled(dialog, 6));
    saveScreenshot(dialog, "dialog_143_sort_tracks");

    ctl<QPushButton>(dialog, 6)->click();
    EXPECT_EQ(dialog.order, (std::vector<int>{1, 3, 2}));
    EXPECT_EQ(entries(dialog, 1044)[1], "Track 3 Channel multi");
    EXPECT_EQ(ui::selectedRow(ctl<QListWidget>(dialog, 1044)), 2);
    EXPECT_TRUE(enabled(dialog, 5));
    // Unlike the medley list, the last row disables the down button here instead of letting a
    // click drop the selection.
    EXPECT_FALSE(enabled(dialog, 6));

    select(dialog, 1044, 0);
    EXPECT_FALSE(enabled(dialog, 5));
    EXPECT_FALSE(enabled(dialog, 6));

    std::optional<std::vector<int>> order;
    // Down, up and down again amount to one move. The selection has to follow the track each time,
    // or the later clicks would act on another one.
    whileModal([&] { order = ui::runSortTracksDialog(nullptr, document_); },
               [](QWidget& modal) {
                   ctl<QPushButton>(modal, 6)->click();
                   ctl<QPushButton>(modal, 5)->click();
                   ctl<QPushButton>(modal, 6)->click();
                   ctl<QPushButton>(modal, 1)->click();
               });
    // An empty result becomes an empty vector, so a failed run shows up as a mismatch.
    EXPECT_EQ(order.value_or(std::vector<int>{}), (std::vector<int>{1, 3, 2}));
}

TEST_F(ThreeTrackSong, TrackTitlesEditThroughTheTextDialog) {
    ui::TrackTitlesDialog dialog(nullptr, ui::trackTitlesOf(document_));
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), "Edit Track Titles");
    EXPECT_EQ(entries(dialog, 1059),
              QStringList({"Track 1: <no title>", "Track 2: Piano", "Track 3: <no title>"}));
    saveScreenshot(dialog, "dialog_156_track_titles");

    // Clicked without whileModal, because no text dialog may open here; nothing would be there to
    // close it.
    ctl<QPushButton>(dialog, 3)->click();  // no selection: nothing happens
    EXPECT_FALSE(dialog.values.edited);

    // Row 2 stands for titles[2] and is labelled Track 3. After OK both the list text and the
    // stored title have to change.
    select(dialog, 1059, 2);
    QString prompt;
    whileModal([&] { ctl<QPushButton>(dialog, 3)->click(); },
               [&](QWidget& modal) {
                   prompt = ctl<QLabel>(modal, 1057)->text();
                   typeInto(modal, 1058, "Drums");
                   ctl<QAbstractButton>(modal, 1)->click();
               });
    EXPECT_EQ(prompt, "Enter a new track title:");
    EXPECT_EQ(entries(dialog, 1059)[2], "Track 3: Drums");
    EXPECT_TRUE(dialog.values.edited);

    // Cancel in the text dialog discards the typed Organ, so Piano is still there when the outer
    // dialog is accepted.
    select(dialog, 1059, 1);
    whileModal([&] { ctl<QPushButton>(dialog, 3)->click(); },
               [&](QWidget& modal) {
                   typeInto(modal, 1058, "Organ");
                   ctl<QAbstractButton>(modal, 2)->click();
               });
    EXPECT_EQ(dialog.values.titles[1], "Piano");
    ASSERT_TRUE(okAccepted(dialog));
    // The placeholder is for display only; a track without a title stays an empty string in the
    // values.
    EXPECT_EQ(dialog.values.titles, (std::vector<std::string>{"", "Piano", "Drums"}));
}

// The edited flag records that the text dialog was opened for a track, not that a title differs:
// Cancel sets it as well.
TEST_F(ThreeTrackSong, TrackTitlesLeftAsTheyWereStillCountAsEdited) {
    ui::TrackTitlesDialog dialog(nullptr, ui::trackTitlesOf(document_));
    select(dialog, 1059, 1);
    whileModal([&] { ctl<QPushButton>(dialog, 3)->click(); },
               [](QWidget& modal) { ctl<QAbstractButton>(modal, 2)->click(); });
    EXPECT_TRUE(dialog.values.edited);
    EXPECT_EQ(dialog.values.titles[1], "Piano");
}

// The document hands over its titles decoded, as UTF-8; they show as they
// read and come back unchanged when the edit leaves them so.
TEST(TrackTitlesDialog, TitlesShowAsDecodedAndComeBackUnchanged) {
    // A hex escape runs on as long as hex digits follow. The spaces end it here; a letter from a
    // to f directly after an escape would become part of it.
    const std::string title = "Caf\xc3\xa9 \xce\xa9 \xe6\x97\xa5\xe6\x9c\xac";  // Café Ω 日本
    app::TrackTitleValues titles;
    titles.titles = {title};
    ui::TrackTitlesDialog dialog(nullptr, titles);
    EXPECT_EQ(entries(dialog, 1059)[0], "Track 1: " + QString::fromUtf8(title));
    select(dialog, 1059, 0);
    QString shown;
    whileModal([&] { ctl<QPushButton>(dialog, 3)->click(); },
               [&](QWidget& modal) {
                   shown = ctl<QLineEdit>(modal, 1058)->text();
                   ctl<QAbstractButton>(modal, 1)->click();
               });
    EXPECT_EQ(shown, QString::fromUtf8(title));
    EXPECT_EQ(dialog.values.titles[0], title);
}

// Cancel writes the list back too, so this covers the whole way through the dialog. Were the paths
// rebuilt from the shown text, the single byte e4 would return as the three bytes of the
// replacement character.
TEST(MedleyDialog, PathsKeepTheirBytes) {
    // UTF-8, and a Latin-1 byte that is no UTF-8: shown replaced, kept as it was.
    std::vector<std::string> songs{"/m\xc3\xbasica/a.mid", "/b\xe4.mid"};
    whileModal([&] { ui::runMedleyDialog(nullptr, songs, {}); },
               [](QWidget& modal) {
                   EXPECT_EQ(entries(modal, 1016),
                             (QStringList{QString::fromUtf8("/m\xc3\xbasica/a.mid"),
                                          QString::fromUtf8("/b\xef\xbf\xbd.mid")}));
                   ctl<QPushButton>(modal, 2)->click();
               });
    EXPECT_EQ(songs, (std::vector<std::string>{"/m\xc3\xbasica/a.mid", "/b\xe4.mid"}));
}

// The combos have consecutive ids, 1054 for channel 1 to 1069 for channel 16. Their indexes count
// from 0 but the result holds channel numbers from 1, so index 9 is returned as 10 and index 0 as
// 1.
TEST(ChannelMapDialog, EveryChannelStartsOnItselfAndOkReadsTheTargets) {
    ui::ChannelMapDialog dialog(nullptr);
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), "Map channels");
    for (int channel = 0; channel < 16; ++channel)
        EXPECT_EQ(ctl<QComboBox>(dialog, 1054 + channel)->currentIndex(), channel);
    EXPECT_EQ(ctl<QComboBox>(dialog, 1054)->itemText(9), "10 (drums)");
    saveScreenshot(dialog, "dialog_151_map_channels");

    std::optional<std::vector<int>> map;
    whileModal([&] { map = ui::runChannelMapDialog(nullptr); },
               [](QWidget& modal) {
                   ctl<QComboBox>(modal, 1054)->setCurrentIndex(9);
                   ctl<QComboBox>(modal, 1069)->setCurrentIndex(0);
                   ctl<QAbstractButton>(modal, 1)->click();
               });
    ASSERT_TRUE(map);
    EXPECT_EQ(map->size(), 16u);
    EXPECT_EQ((*map)[0], 10);
    // An untouched combo still yields an entry: channel 2 maps to itself.
    EXPECT_EQ((*map)[1], 2);
    EXPECT_EQ((*map)[15], 1);
}

// Given 300 tracks, the list stops at 255 rows. Track flags are indexed by track number, so row 0
// sets tracks[1] and row 254 sets tracks[255], while channel flags use the row itself: row 9 sets
// channels[9].
TEST(MuteDialog, SelectionsBecomeFlags) {
    ui::MuteDialog dialog(nullptr, 300);
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), "Mute");
    EXPECT_EQ(ctl<QListWidget>(dialog, 1092)->count(), 255);
    EXPECT_EQ(ctl<QListWidget>(dialog, 1093)->count(), 16);
    EXPECT_TRUE(ctl<QRadioButton>(dialog, 1096)->isChecked());
    EXPECT_TRUE(ctl<QListWidget>(dialog, 1092)->selectedItems().isEmpty());
    saveScreenshot(dialog, "dialog_163_mute");

    ctl<QListWidget>(dialog, 1092)->item(0)->setSelected(true);
    ctl<QListWidget>(dialog, 1092)->item(254)->setSelected(true);
    ctl<QListWidget>(dialog, 1093)->item(9)->setSelected(true);
    ctl<QRadioButton>(dialog, 1095)->click();
    ASSERT_TRUE(okAccepted(dialog));
    EXPECT_EQ(dialog.values.method, 1);
    EXPECT_TRUE(dialog.values.tracks[1]);
    EXPECT_FALSE(dialog.values.tracks[2]);
    EXPECT_TRUE(dialog.values.tracks[255]);
    EXPECT_TRUE(dialog.values.channels[9]);
    // The count shows that no flag besides the selected one was set.
    EXPECT_EQ(std::count(dialog.values.channels.begin(), dialog.values.channels.end(), true), 1);
}

TEST_F(ThreeTrackSong, MuteOffersTheDocumentsTracks) {
    std::optional<app::MuteValues> result;
    whileModal([&] { result = ui::runMuteDialog(nullptr, document_); },
               [](QWidget& modal) {
                   EXPECT_EQ(ctl<QListWidget>(modal, 1092)->count(), 3);
                   ctl<QListWidget>(modal, 1092)->item(2)->setSelected(true);
                   ctl<QAbstractButton>(modal, 1)->click();
               });
    ASSERT_TRUE(result);
    // Method 2 belongs to the radio button that is checked at the start; the test above gets 1 by
    // clicking the other one.
    EXPECT_EQ(result->method, 2);
    EXPECT_TRUE(result->tracks[3]);
    EXPECT_EQ(std::count(result->tracks.begin(), result->tracks.end(), true), 1);
}

}  // namespace
