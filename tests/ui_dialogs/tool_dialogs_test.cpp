/*
 * Checks the tempo calculator, the output device list, the about box, the directory chooser and
 * the batch progress window through their controls. The tempo tests replace the clock by a fixed
 * row of times, which makes the displayed tempo exact. The directory tests work on real temporary
 * folders, and double clicks are emitted as signals of the list. Where a run function opens its
 * dialog modally, whileModal() takes one callback to start it and one to operate and close it.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <deque>

#include "app/ui/dialogs/about_dialog.h"
#include "app/ui/dialogs/batch_progress_window.h"
#include "app/ui/dialogs/directory_chooser.h"
#include "app/ui/dialogs/output_device_dialog.h"
#include "app/ui/dialogs/tempo_dialog.h"
#include "tests/support/smf_builder.h"
#include "tests/support/tool_run.h"
#include "tests/support_qt/screenshot.h"
#include "tests/ui_dialogs/dialog_driver.h"

namespace {

QStringList entries(QWidget& dialog, int id) {
    QListWidget* list = ctl<QListWidget>(dialog, id);
    QStringList texts;
    for (int row = 0; row < list->count(); ++row) texts << list->item(row)->text();
    return texts;
}

// A clock that gives the times of the taps one after another.
class TapTimes {
public:
    explicit TapTimes(std::initializer_list<uint32_t> times) : times_(times) {}
    uint32_t operator()() {
        // Each call uses up one time. A test must list at least as many times as the dialog asks
        // for, since front() on an empty deque is undefined.
        const uint32_t now = times_.front();
        times_.pop_front();
        return now;
    }

private:
    std::deque<uint32_t> times_;
};

void tapAll(ui::TempoDialog& dialog, int taps) {
    for (int tap = 0; tap < taps; ++tap) ctl<QPushButton>(dialog, 1077)->click();
}

TEST(TempoDialog, StartsEmptyAndAveragesTheIntervals) {
    // The clock callback holds a shared pointer, so copies of the callback go on using the same
    // row of times instead of each starting from the first.
    auto times = std::make_shared<TapTimes>(
        std::initializer_list<uint32_t>{1000, 1500, 2000, 2512, 6512, 7012});
    ui::TempoDialog dialog(nullptr, [times] { return (*times)(); });
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), "Tempo calculator (BPM)");
    EXPECT_EQ(ctl<QLabel>(dialog, 1079)->text(), "");
    EXPECT_EQ(ctl<QListWidget>(dialog, 1078)->count(), 0);
    EXPECT_FALSE(ctl<QCheckBox>(dialog, 1080)->isChecked());

    // The first tap only sets the start; the second comes 500 ms later, and 60000 / 500 gives 120
    // bpm.
    tapAll(dialog, 2);
    EXPECT_EQ(ctl<QLabel>(dialog, 1079)->text(), "120 bpm");
    // The intervals are now 500, 500 and 512 ms. The last gives 60000 / 512 = 117.19 bpm and
    // stands first, as the list shows the newest on top; the mean of the three is about 119.
    tapAll(dialog, 2);
    EXPECT_EQ(entries(dialog, 1078), QStringList({"117.19 bpm", "120.00 bpm", "120.00 bpm"}));
    EXPECT_EQ(ctl<QLabel>(dialog, 1079)->text(), "119 bpm");
    saveScreenshot(dialog, "dialog_158_tempo");

    tapAll(dialog, 1);  // after a pause of four seconds: only a new start
    EXPECT_EQ(ctl<QListWidget>(dialog, 1078)->count(), 3);
    EXPECT_EQ(ctl<QLabel>(dialog, 1079)->text(), "119 bpm");
    // The interval counts from the tap after the pause, 6512 to 7012, so exactly one entry is
    // added.
    tapAll(dialog, 1);
    EXPECT_EQ(ctl<QListWidget>(dialog, 1078)->count(), 4);
}

TEST(TempoDialog, AKeyThatReachesTheDialogIsATap) {
    auto times = std::make_shared<TapTimes>(std::initializer_list<uint32_t>{100, 600, 1100});
    ui::TempoDialog dialog(nullptr, [times] { return (*times)(); });
    dialog.show();
    // The keys go to the dialog itself rather than to a button, and two of them 500 ms apart make
    // 120 bpm. Escape is no tap: it closes the dialog.
    QTest::keyClick(&dialog, Qt::Key_A);
    QTest::keyClick(&dialog, Qt::Key_B);
    EXPECT_EQ(ctl<QLabel>(dialog, 1079)->text(), "120 bpm");
    QTest::keyClick(&dialog, Qt::Key_Escape);
    EXPECT_FALSE(dialog.isVisible());
}

TEST(TempoDialog, TempoThatMayChangeRestartsOnALargeJump) {
    auto times =
        std::make_shared<TapTimes>(std::initializer_list<uint32_t>{1000, 1500, 2000, 2600, 3058});
    ui::TempoDialog dialog(nullptr, [times] { return (*times)(); });
    // Box 1080 starts unchecked, so this click turns on the mode in which a large change of tempo
    // discards the earlier intervals.
    ctl<QCheckBox>(dialog, 1080)->click();
    tapAll(dialog, 3);
    // The interval of 600 ms gives 100 bpm; with two intervals at 120 bpm the mean is about 113.
    tapAll(dialog, 1);  // 100 bpm is averaged in
    EXPECT_EQ(ctl<QLabel>(dialog, 1079)->text(), "113 bpm");
    // The interval of 458 ms gives 131 bpm. Averaged with the three before it, the result would
    // stay below 120, so 131 shows that they were dropped.
    tapAll(dialog, 1);  // 131 bpm starts anew
    EXPECT_EQ(ctl<QLabel>(dialog, 1079)->text(), "131 bpm");
}

TEST(OutputDeviceDialog, SelectsTheCurrentDeviceAndReturnsTheChoice) {
    const std::vector<std::string> devices{"Software synthesizer", "Midi Through Port-0"};
    ui::OutputDeviceDialog dialog(nullptr, devices, 1);
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), "MIDI Output Device Selection");
    auto* list = dialog.findChild<QListWidget*>("devices");
    ASSERT_TRUE(list);
    EXPECT_EQ(list->count(), 2);
    EXPECT_EQ(ui::selectedRow(list), 1);
    saveScreenshot(dialog, "dialog_144_output_device");

    // Index 7 lies outside the two devices: no row is selected, and OK without a choice gives -1
    // as the device.
    ui::OutputDeviceDialog invalid(nullptr, devices, 7);
    EXPECT_EQ(ui::selectedRow(invalid.findChild<QListWidget*>("devices")), -1);
    ASSERT_TRUE(okAccepted(invalid));
    EXPECT_EQ(invalid.device, -1);

    std::optional<int> chosen;
    whileModal([&] { chosen = ui::runOutputDeviceDialog(nullptr, devices, 1); },
               [](QWidget& modal) {
                   ui::selectRow(modal.findChild<QListWidget*>("devices"), 0);
                   ctl<QAbstractButton>(modal, 1)->click();
               });
    // Device 0 is a valid choice, so the fallback -2 keeps a missing answer apart both from it and
    // from the -1 for no selection.
    EXPECT_EQ(chosen.value_or(-2), 0);
    // chosen still holds 0 from the run before, so an empty optional afterwards shows that Cancel
    // gave no value. EXPECT_FALSE tests whether a value is present, not whether it is 0.
    whileModal([&] { chosen = ui::runOutputDeviceDialog(nullptr, devices, 1); },
               [](QWidget& modal) { ctl<QAbstractButton>(modal, 2)->click(); });
    EXPECT_FALSE(chosen);
}

TEST(AboutDialog, ShowsTheVersion) {
    ui::AboutDialog dialog(nullptr);
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), "About velutto");
    EXPECT_EQ(ctl<QLabel>(dialog, 1081)->text(), "2.13");
    saveScreenshot(dialog, "dialog_100_about");
}

TEST(DirectoryChooser, NormalisesTrailingParts) {
    // The result has no trailing slash except for the root itself, and a .. at the root stays
    // there: /../../x becomes /x. In /a/b/./.. the . drops out first, then .. removes b, which
    // leaves /a.
    const struct {
        const char* path;
        const char* folder;
    } cases[] = {
        {"/music/", "/music"},  {"/music/..", "/"},  {"/music/rock/../", "/music"},
        {"/music/.", "/music"}, {"/", "/"},          {"/..", "/"},
        {"/a/b/./..", "/a"},    {"/a/b/../..", "/"}, {"/a/./b", "/a/b"},
        {"/../../x", "/x"},
    };
    for (const auto& c : cases) EXPECT_EQ(ui::normalDirectory(c.path), c.folder) << c.path;
}

TEST(DirectoryChooser, ListsFoldersThenFilesAndWalksByDoubleClick) {
    TempDir dir;
    const QString root = QString::fromStdString(dir.path());
    QDir(root).mkpath("music/rock");
    QDir(root).mkpath("music/Blues");
    writeFile(dir.file("music/b.mid"), {});
    writeFile(dir.file("music/A.kar"), {});
    // Both drives contain the start folder; the check of combo 1063 below expects the longer, more
    // specific one to be shown.
    ui::DirectoryChooser chooser(nullptr, "Choose directory with files to convert to format 0",
                                 dir.file("music/"), {"/", dir.path()});
    chooser.show();
    EXPECT_EQ(chooser.windowTitle(), "Choose directory with files to convert to format 0");
    // The label shows the folder without the trailing slash, whereas directory() returns it with
    // one.
    EXPECT_EQ(ctl<QLabel>(chooser, 1061)->text(), root + "/music");
    EXPECT_EQ(entries(chooser, 1060), QStringList({"[..]", "[Blues]", "[rock]", "A.kar", "b.mid"}));
    EXPECT_EQ(ctl<QComboBox>(chooser, 1063)->currentText(), "[-" + root + "-]");
    saveScreenshot(chooser, "dialog_157_directory_chooser");

    QListWidget* list = ctl<QListWidget>(chooser, 1060);
    // Row 2 is [rock]. Each double click that changes the folder refills the list, so the rows are
    // fetched anew every time; the empty folder leaves only [..] in row 0.
    emit list->itemDoubleClicked(list->item(2));
    EXPECT_EQ(chooser.directory(), dir.file("music/rock/"));
    EXPECT_EQ(entries(chooser, 1060), QStringList({"[..]"}));
    emit list->itemDoubleClicked(list->item(0));
    emit list->itemDoubleClicked(list->item(4));  // a file: nothing happens
    EXPECT_EQ(chooser.directory(), dir.file("music/"));

    QComboBox* drives = ctl<QComboBox>(chooser, 1063);
    drives->setCurrentIndex(0);
    // QComboBox emits activated only when the user picks an entry, not on setCurrentIndex(), so
    // the test emits it itself.
    emit drives->activated(0);
    EXPECT_EQ(chooser.directory(), "/");
    // The root has no parent entry. value(0) gives an empty string for an empty list, where an
    // index would fail.
    EXPECT_NE(entries(chooser, 1060).value(0), "[..]");
}

TEST(DirectoryChooser, NewDirectoryRefusesIllegalNames) {
    TempDir dir;
    const QString root = QString::fromStdString(dir.path());
    // An empty title makes the chooser use its default caption, checked next.
    ui::DirectoryChooser chooser(nullptr, "", dir.path(), {"/"});
    EXPECT_EQ(chooser.windowTitle(), "Directory chooser");
    QString caption;
    MessageAnswerer messages;
    // Button 3 opens the dialog for the name; the name is typed into field 1058 and confirmed with
    // OK.
    auto typeName = [&](const QString& name) {
        whileModal([&] { ctl<QPushButton>(chooser, 3)->click(); },
                   [&](QWidget& modal) {
                       caption = modal.windowTitle();
                       typeInto(modal, 1058, name);
                       ctl<QAbstractButton>(modal, 1)->click();
                   });
    };
    typeName("a*b");
    EXPECT_EQ(caption, "Create a new directory");
    EXPECT_EQ(messages.texts, QStringList{"Name contains illegal characters"});
    EXPECT_FALSE(QDir(root + "/a*b").exists());
    typeName("songs");
    // Still the one message from the refused name, so the valid name raised none.
    EXPECT_EQ(messages.texts.size(), 1);
    EXPECT_TRUE(QDir(root + "/songs").exists());
    // The new folder appears without reopening the chooser.
    EXPECT_EQ(entries(chooser, 1060), QStringList({"[..]", "[songs]"}));
}

TEST(DirectoryChooser, RunGivesTheFolderWithASlashAlsoOnCancel) {
    TempDir dir;
    QDir(QString::fromStdString(dir.path())).mkpath("songs");
    const struct {
        int button;
        bool ok;
    } cases[] = {{1, true}, {2, false}};
    // Both buttons follow the same double click on row 1, [songs], below the parent entry. Only ok
    // differs: after Cancel the choice still names the folder reached, with its trailing slash.
    for (const auto& c : cases) {
        app::DirectoryChoice choice;
        whileModal([&] { choice = ui::runDirectoryChooser(nullptr, "Choose", dir.path()); },
                   [&](QWidget& modal) {
                       QListWidget* list = ctl<QListWidget>(modal, 1060);
                       emit list->itemDoubleClicked(list->item(1));
                       ctl<QAbstractButton>(modal, c.button)->click();
                   });
        EXPECT_EQ(choice.ok, c.ok);
        EXPECT_EQ(choice.directory, dir.path() + "/songs/");
    }
}

TEST(BatchProgressWindow, AbortButtonSetsTheFlag) {
    ui::BatchProgressWindow window(nullptr);
    window.show("convert format 1 to format 0", "/a/b.mid", "/c/b.mid");
    ctl<QPushButton>(window, 2)->click();
    EXPECT_TRUE(window.aborted());
    // Once aborted, the window ignores further files, so the label keeps the path of the first
    // call.
    window.show("convert format 1 to format 0", "/a/next.mid", "/c/next.mid");
    EXPECT_EQ(ctl<QLabel>(window, 1044)->text(), "/a/b.mid");
}

TEST(BatchProgressWindow, ShowsTheFileAndAbortStopsTheRun) {
    TempDir source, destination;
    for (const char* name : {"a.mid", "b.mid", "c.mid"})
        SmfBuilder(0, 96).track().noteOn(0, 60, 90).delta(96).noteOff(0, 60).writeTo(
            source.file(name));
    ui::BatchProgressWindow window(nullptr);
    EXPECT_FALSE(window.aborted());
    window.show("convert format 1 to format 0", source.file("a.mid"), destination.file("a.mid"));
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(ctl<QLabel>(window, 1042)->text(), "convert format 1 to format 0");
    EXPECT_EQ(ctl<QLabel>(window, 1044)->text().toStdString(), source.file("a.mid"));
    EXPECT_EQ(ctl<QLabel>(window, 1043)->text().toStdString(), destination.file("a.mid"));
    saveScreenshot(window, "dialog_142_batch_progress");

    // Escape acts like the abort button but leaves the window open.
    QTest::keyClick(&window, Qt::Key_Escape);
    EXPECT_TRUE(window.aborted());
    EXPECT_TRUE(window.isVisible());
    // The flag is already set when the run starts, so none of the three files is converted and the
    // label stays at the path shown before.
    const app::BatchResult result = app::convertTree(source.path(), destination.path(), &window);
    EXPECT_EQ(result.files, 0);
    EXPECT_EQ(ctl<QLabel>(window, 1044)->text().toStdString(), source.file("a.mid"));
}

}  // namespace
