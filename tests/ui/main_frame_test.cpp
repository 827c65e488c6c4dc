/*
 * Drives the whole window program inside the test process, by commands, menu actions, keys and
 * drops, and checks the documents, views, files, log and profile that result. A test calls start()
 * once its program is set up; where the profile, the translations, the clock or the report
 * callback matter, it first puts a new program in place of the fixture's. Dialogs block the
 * command that opens them, so their answers are arranged beforehand with answerNextBox, whileModal
 * or a timer. Enabled and checked states are read after updateCommands(). Playback runs on a test
 * clock into a recorder, except in the last test, which listens to the real synthesizer.
 */
#include "app/ui/main_frame.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QTranslator>
#include <cstdlib>
#include <filesystem>
#include <functional>

#include "app/core/command_help.h"
#include "app/core/command_id.h"
#include "app/core/commands.h"
#include "app/core/profile.h"
#include "app/playback/device_sequencer.h"
#include "app/playback/play_clock.h"
#include "app/playback/recording_midi_out.h"
#include "app/playback/synthesizer.h"
#include "app/ui/localized.h"
#include "app/ui/menu_layout.h"
#include "app/ui/velutto_app.h"
#include "tests/support/audio_sink.h"
#include "tests/support/smf_builder.h"
#include "tests/support/tool_run.h"
#include "tests/support_qt/screenshot.h"
#include "tests/ui/window_program.h"

namespace {

using Id = app::CommandId;

// Without a document the bar lacks Modify and Settings, which the next test finds once a song is
// open.
TEST_F(WindowProgram, StartsWithoutADocumentOnMenu128) {
    ASSERT_TRUE(velutto->start(QString()));
    EXPECT_EQ(menuTitles(), (QStringList{"&File", "&Convert", "&Window", "&Help"}));
    EXPECT_TRUE(frame().mdiArea()->subWindowList().isEmpty());
    EXPECT_EQ(frame().statusBar()->currentMessage(), "Ready");
    ASSERT_EQ(frame().toolbars().size(), 3u);
    EXPECT_EQ(frame().toolbars()[1]->objectName(), "ConvertToolbar");
    // The session is logged.
    const Bytes log = readFileBytes(dir.file("state/velutto.log"));
    EXPECT_NE(std::string(log.begin(), log.end()).find("*** New VELUTTO session ***"),
              std::string::npos);
    saveScreenshot(frame(), "main-frame-empty");
}

TEST_F(WindowProgram, OpensTheCommandLineFileWithItsInformationText) {
    ASSERT_TRUE(velutto->start(QString::fromStdString(songPath)));
    EXPECT_EQ(menuTitles(),
              (QStringList{"&File", "&Convert", "&Modify", "&Settings", "&Window", "&Help"}));
    // The ASSERTs on the sizes guard the index accesses that follow; an EXPECT would go on and
    // read out of range.
    const auto views = frame().views();
    ASSERT_EQ(views.size(), 1u);
    const QStringList& lines = views[0]->lines();
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_EQ(lines[0], "Filename:\t" + QString::fromStdString(songPath));
    EXPECT_TRUE(lines.contains("MIDI version:\t1 (logical tracks with single channel per track)"));
    EXPECT_TRUE(lines.contains("MIDI copyright:\t(c) velutto"));
    EXPECT_TRUE(lines.contains("MIDI lyrics:\twords available"));
    EXPECT_TRUE(lines.contains("Lyrics:"));
    ASSERT_FALSE(frame().recentFiles().empty());
    EXPECT_EQ(frame().recentFiles().front(), songPath);
    saveScreenshot(frame(), "main-frame-song");
}

TEST_F(WindowProgram, EndsWhenTheCommandLineFileCannotBeOpened) {
    // Arranged before start(), because the message box blocks inside it until it is answered.
    answerNextBox(QMessageBox::Ok);
    EXPECT_FALSE(velutto->start(QString::fromStdString(dir.file("missing.mid"))));
    EXPECT_NE(boxText.indexOf("missing.mid"), -1);
}

TEST_F(WindowProgram, EnablesCommandsByTheirRules) {
    ASSERT_TRUE(velutto->start(QString::fromStdString(songPath)));
    // Enabled states are brought up to date by this call; without it the actions could still show
    // the state from before the song was opened.
    frame().updateCommands();
    struct Case {
        Id id;
        bool enabled;
    };
    // A format 1 song without errors: to format 0 yes, to format 1 no.
    for (const Case c :
         {Case{Id::ToFormat0, true}, Case{Id::ToFormat1, false}, Case{Id::TextToMidi, false},
          Case{Id::Save, true}, Case{Id::CopyInformation, true}, Case{Id::Verbose, true}}) {
        // Finds the action by its object name, "cmd" followed by the number of the command, so
        // these names must stay in step with CommandId.
        QAction* a = frame().findChild<QAction*>(QString("cmd%1").arg(int(c.id)));
        ASSERT_NE(a, nullptr) << int(c.id);
        EXPECT_EQ(a->isEnabled(), c.enabled) << int(c.id);
    }
}

TEST_F(WindowProgram, RunsAToolAndOpensItsOutputUnsaved) {
    ASSERT_TRUE(velutto->start(QString::fromStdString(songPath)));
    frame().runCommand(Id::ToFormat0);  // Change MIDI Format: 0
    const auto& documents = velutto->workspace().documents();
    ASSERT_EQ(documents.size(), 2u);
    // back() is the newest document, the tool's output; the song stays in front of it.
    app::Document& output = *documents.back();
    EXPECT_TRUE(output.modified());
    EXPECT_EQ(output.facts().format, 0);
    // Given a document, views() returns the views of that one alone: one here, although two
    // windows are open.
    EXPECT_EQ(frame().views(&output).size(), 1u);
    // The tool output is not a recent file, and its window title marks it.
    EXPECT_EQ(frame().recentFiles().size(), 1u);
    frame().updateCommands();
    EXPECT_TRUE(frame().mdiArea()->activeSubWindow()->windowTitle().endsWith(" *"));
    frame().runCommand(Id::Tile);
    saveScreenshot(frame(), "main-frame-two-documents");
    // Copied, because closing the document below leaves the reference output dangling.
    const std::string outputPath = output.path();
    // Closing it unsaved, answering No, deletes the file.
    answerNextBox(QMessageBox::No);
    // With true the user is asked about unsaved changes. The result tells whether the document was
    // closed; CancelKeepsAModifiedDocumentOpen shows the false case.
    ASSERT_TRUE(frame().closeDocument(output, true));
    EXPECT_TRUE(boxText.startsWith("Save changes to "));
    EXPECT_FALSE(fileExists(outputPath));
    EXPECT_EQ(velutto->workspace().documents().size(), 1u);
}

TEST_F(WindowProgram, FadesFromTheMenuThroughItsDialog) {
    ASSERT_TRUE(velutto->start(QString::fromStdString(songPath)));
    QString caption;
    QStringList boxes;
    QTimer watcher;
    // The trigger below does not return while the dialog is open. This timer fires inside the
    // dialog's own event loop and acts there in the user's place.
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        // The message box is tested first because QMessageBox is itself a QDialog and would
        // otherwise be taken for the fade dialog. With no modal window the pointer is null, both
        // casts give null and the tick does nothing.
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            boxes << box->text();
            box->accept();
        } else if (auto* dialog = qobject_cast<QDialog*>(modal)) {
            // As a user would: "Fade out" fills in the last ten seconds, then OK.
            caption = dialog->windowTitle();
            if (auto* fadeOut = dialog->findChild<QPushButton*>("ctl1007")) fadeOut->click();
            saveScreenshot(*dialog, "fade-dialog-from-menu");
            // If accepting leads to a complaint and the dialog stays open, the next tick accepts
            // it again. After three complaints it is rejected, so a broken dialog ends in a failed
            // test and not in an endless loop.
            if (boxes.size() < 3)
                dialog->accept();
            else
                dialog->reject();
        }
    });
    watcher.start(20);
    frame().action(Id::Fade)->trigger();  // Modify / Fade
    // Stopped at once, so the watcher cannot answer a dialog it was not meant for.
    watcher.stop();
    EXPECT_EQ(caption, "Fade Velocity");
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join("|").toStdString();
    const auto& documents = velutto->workspace().documents();
    ASSERT_EQ(documents.size(), 2u);
    EXPECT_TRUE(documents.back()->modified());
    // The output has a window of its own, not just an entry in the workspace.
    EXPECT_EQ(frame().views(documents.back().get()).size(), 1u);
    // The command was logged as the tool's command line.
    const Bytes log = readFileBytes(dir.file("state/velutto.log"));
    EXPECT_NE(std::string(log.begin(), log.end()).find("sqramp"), std::string::npos);
}

TEST_F(WindowProgram, PlaysTheSongAndStopsItFromTheMenu) {
    playback::VirtualPlayClock clock;
    playback::RecordingMidiOut* recorder = nullptr;
    velutto = recordingApp(clock, &recorder);
    ASSERT_TRUE(velutto->start(QString::fromStdString(songPath)));
    frame().action(Id::Play)->trigger();  // File / Play
    ASSERT_NE(recorder, nullptr);
    // The test moves the clock by hand to 100 ms: past the notes at the start, but before the
    // second note, which comes a quarter (500 ms) later.
    clock.advanceTo(100);
    // Searches everything sent so far by status and first data byte, whatever the velocity.
    // Messages are never taken out, so a check that something was not sent has to come before the
    // moment it is due.
    auto sent = [&](uint8_t status, uint8_t data) {
        for (const auto& m : recorder->messages())
            if (m.bytes.size() >= 2 && m.bytes[0] == status && m.bytes[1] == data) return true;
        return false;
    };
    EXPECT_TRUE(sent(0x90, 60));   // the piano's first note
    EXPECT_TRUE(sent(0x99, 36));   // and the drum
    EXPECT_FALSE(sent(0x90, 64));  // the second note is due later
    frame().updateCommands();
    ASSERT_TRUE(frame().action(Id::Stop)->isEnabled());
    frame().action(Id::Stop)->trigger();  // File / Stop
    // 0xB0 is a controller message on the first channel and controller 123 means all notes off.
    // 0xB9 is the same for the drum channel; 0xB5 belongs to a channel the song does not use and
    // must stay silent.
    EXPECT_TRUE(sent(0xB0, 123));         // all notes off on the channels the song used
    EXPECT_TRUE(sent(0xB9, 123));
    EXPECT_FALSE(sent(0xB5, 123));
}

TEST_F(WindowProgram, MakesAMedleyOfTheSongsInItsDialog) {
    // The two songs differ in ticks per quarter (96 and 120) and in channel, so the medley has to
    // join files of unlike resolution.
    const std::string first =
        SmfBuilder(0, 96).noteOn(0, 60, 1).delta(96).noteOff(0, 60).writeTo(dir.file("first.mid"));
    const std::string second =
        SmfBuilder(0, 120).noteOn(1, 62, 1).delta(120).noteOff(1, 62).writeTo(
            dir.file("second.mid"));
    ASSERT_TRUE(velutto->start(QString()));
    // Put straight into the settings, so the dialog opens with its list filled and accepting it is
    // enough.
    velutto->workspace().settings.medleySongs = {first, second};
    QString caption;
    const QStringList boxes = whileModal([&] { frame().runCommand(Id::Medley); },
                                         [&caption](QDialog& dialog) {
                                             caption = dialog.windowTitle();
                                             saveScreenshot(dialog, "medley-dialog-from-menu");
                                             dialog.accept();
                                         });
    EXPECT_EQ(caption, "Medley");
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join("|").toStdString();
    // The program started without a document, so the one found here is the medley itself; the two
    // source songs are not opened.
    ASSERT_EQ(velutto->workspace().documents().size(), 1u);
    const app::Document& medley = *velutto->workspace().documents().front();
    EXPECT_TRUE(medley.modified());
    EXPECT_EQ(medley.facts().format, 0);
}

TEST_F(WindowProgram, ConvertsAFolderTreeAndOpensTheReport) {
    std::filesystem::create_directories(dir.file("songs/more"));
    // Two format 1 songs, one of them in a subfolder and with the extension .kar: the conversion
    // must descend and keep both folder and extension.
    SmfBuilder(1, 96).noteOn(0, 60, 1).track().noteOn(1, 61, 1).writeTo(dir.file("songs/a.mid"));
    SmfBuilder(1, 96).noteOn(0, 60, 1).track().writeTo(dir.file("songs/more/b.kar"));
    // Two bytes, "hi", under a MIDI name: no MIDI file. The report must name it, and the good
    // songs must be converted all the same.
    writeFile(dir.file("songs/readme.mid"), Bytes{'h', 'i'});
    {
        // Written and saved before the new program is created, so that the choosers offer these
        // folders and can be accepted unchanged.
        app::Profile profile = app::userProfile();
        profile.setString("Settings", "SourceDir", dir.file("songs"));
        profile.setString("Settings", "DestDir", dir.file("format0"));
        ASSERT_TRUE(profile.save());
    }
    std::filesystem::create_directories(dir.file("format0"));
    std::string report;
    // The callback takes the place of opening the report in a viewer and keeps its path, so the
    // text can be read below.
    velutto = std::make_unique<ui::CVeluttoApp>(nullptr, [&report](const std::string& path) {
        report = path;
        return 33;
    });
    ASSERT_TRUE(velutto->start(QString()));
    QStringList captions;
    const QStringList boxes = whileModal([&] { frame().runCommand(Id::Batch); },
                                         [&captions](QDialog& dialog) {
                                             captions << dialog.windowTitle();
                                             if (captions.size() <= 2)
                                                 saveScreenshot(dialog, "batch-folder-chooser");
                                             dialog.accept();  // the folder the profile remembered
                                         });
    // The choosers do not count here: whileModal returns the texts of message boxes and hands
    // other dialogs to the handler. The one box is the question before the conversion.
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes[0].startsWith("Convert ")) << boxes[0].toStdString();
    EXPECT_TRUE(fileExists(dir.file("format0/a.mid")));
    EXPECT_TRUE(fileExists(dir.file("format0/more/b.kar")));
    ASSERT_FALSE(report.empty());
    const Bytes text = readFileBytes(report);
    EXPECT_NE(std::string(text.begin(), text.end()).find("readme.mid"), std::string::npos);
}

TEST_F(WindowProgram, ShowsTheAboutBoxAndTheTempoCalculator) {
    ASSERT_TRUE(velutto->start(QString()));
    QStringList captions;
    auto close = [&](QDialog& dialog) {
        // Added before the picture is saved, since the length of the list numbers the file: 1 for
        // the About box, 2 for the calculator.
        captions << dialog.windowTitle();
        saveScreenshot(dialog, "application-dialog-" + QString::number(captions.size()));
        dialog.reject();
    };
    whileModal([&] { frame().runCommand(Id::About); }, close);
    whileModal([&] { frame().runCommand(Id::TempoCalculator); }, close);
    EXPECT_EQ(captions, (QStringList{"About velutto", "Tempo calculator (BPM)"}));
}

// The song that scripts/run.sh opens, compiled by the build.
TEST_F(WindowProgram, OpensTheExampleSongWithItsVerses) {
    const std::string example = dir.file("amazing_grace.mid");
    // Works on a copy in the test's folder, so the example itself is not touched.
    writeFile(example, readFileBytes(std::string(VELUTTO_EXAMPLES_DIR) + "/amazing_grace.mid"));
    ASSERT_TRUE(velutto->start(QString::fromStdString(example)));
    const QStringList& lines = frame().views().at(0)->lines();
    EXPECT_TRUE(lines.contains("Track 2 [1]: \"Melody\" (Clarinet)"));
    const qsizetype caption = lines.indexOf("Lyrics:");
    // indexOf gives -1 for a missing caption, and mid(caption + 1) would then quietly start at the
    // first line.
    ASSERT_GE(caption, 0);
    EXPECT_EQ(lines.mid(caption + 1, 2),
              (QStringList{"Amazing grace! How sweet the sound", "That saved a wretch like me!"}));
    showLyricsForPicture(frame());
    saveScreenshot(frame(), "main-frame-example-song");
}

TEST_F(WindowProgram, ReportsAFailedTextCompilationWithItsFirstError) {
    const std::string text = dir.file("broken.txt");
    // The source holds "MThd" and then the line "bogus", which the compiler cannot read.
    writeFile(text, Bytes{'M', 'T', 'h', 'd', '\n', 'b', 'o', 'g', 'u', 's', '\n'});
    ASSERT_TRUE(velutto->start(QString::fromStdString(text)));
    const QStringList boxes =
        whileModal([&] { frame().runCommand(Id::TextToMidi); }, [](QDialog& d) { d.reject(); });
    // Whatever the compiler finds, the user gets a single box: it begins with the line of the
    // error and ends with the verdict.
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes[0].startsWith("Line ")) << boxes[0].toStdString();
    EXPECT_TRUE(boxes[0].endsWith("Conversion failed.")) << boxes[0].toStdString();
}

TEST_F(WindowProgram, HighlightsTheSyllablesAsTheSongPlays) {
    playback::VirtualPlayClock clock;
    velutto = recordingApp(clock);
    ASSERT_TRUE(velutto->start(QString::fromStdString(songPath)));
    ui::CVeluttoView* view = frame().views().at(0);
    // Play: "Hel" is sung at once, "lo" after a quarter (500 ms).
    frame().action(Id::Play)->trigger();
    // From here the clock runs by itself in real time, so the waits below correspond to positions
    // in the song.
    clock.runFree();
    // Half way through the first syllable, with 250 ms to spare on either side for a slow machine.
    // The second wait ends at 750 ms or later, past the change at 500 ms.
    QTest::qWait(250);
    EXPECT_EQ(view->highlight().first(), 0);
    EXPECT_EQ(view->highlight().last(), 0);
    showLyricsForPicture(frame());
    saveScreenshot(frame(), "main-frame-highlight");
    QTest::qWait(500);
    // The start of the range moves along with its end: a syllable already sung loses its
    // highlight.
    EXPECT_EQ(view->highlight().first(), 1);
    EXPECT_EQ(view->highlight().last(), 1);
    frame().action(Id::Stop)->trigger();  // Stop clears the highlight
    EXPECT_TRUE(view->highlight().empty());
}

TEST_F(WindowProgram, CtrlNOpensANewEmptyDocument) {
    ASSERT_TRUE(velutto->start(QString()));
    QApplication::setActiveWindow(&frame());  // shortcuts go to the active window
    // Fails here if the window system never activates the window, and not later with a key press
    // that had no effect.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&frame()));
    QTest::keyClick(&frame(), Qt::Key_N, Qt::ControlModifier);
    ASSERT_EQ(velutto->workspace().documents().size(), 1u);
    const QStringList& lines = frame().views().at(0)->lines();
    // The second line; value() gives an empty string when there are fewer lines.
    EXPECT_EQ(lines.value(1), "Not a valid midi file");
    frame().updateCommands();
    EXPECT_EQ(frame().mdiArea()->subWindowList().at(0)->windowTitle(), "Velutto1");
    // Nothing to save and nothing a tool could read.
    EXPECT_FALSE(frame().action(Id::Save)->isEnabled());
    EXPECT_FALSE(frame().action(Id::ToFormat0)->isEnabled());
}

// The counterpart to answering No: closeDocument returns false, and the file, the document and the
// reference output all stay valid.
TEST_F(WindowProgram, CancelKeepsAModifiedDocumentOpen) {
    ASSERT_TRUE(velutto->start(QString::fromStdString(songPath)));
    frame().runCommand(Id::ToFormat0);
    app::Document& output = *velutto->workspace().documents().back();
    answerNextBox(QMessageBox::Cancel);
    EXPECT_FALSE(frame().closeDocument(output, true));
    EXPECT_TRUE(fileExists(output.path()));
    EXPECT_EQ(velutto->workspace().documents().size(), 2u);
}

// No answer is arranged, so a question would block the test. The unsaved output is dropped
// together with its file, as after the answer No.
TEST_F(WindowProgram, EscClosesTheDocumentWithoutAsking) {
    ASSERT_TRUE(velutto->start(QString::fromStdString(songPath)));
    frame().runCommand(Id::ToFormat0);
    app::Document& output = *velutto->workspace().documents().back();
    // The path is copied because the document is gone after the key press.
    const std::string outputPath = output.path();
    ui::CVeluttoView* view = frame().views(&output).at(0);
    QTest::keyClick(view, Qt::Key_Escape);
    // Lets closing steps that wait in the event queue finish before the results are checked.
    QApplication::processEvents();
    EXPECT_FALSE(fileExists(outputPath));
    EXPECT_EQ(velutto->workspace().documents().size(), 1u);
}

TEST_F(WindowProgram, VerboseTrackInformationIsCheckedAndRebuildsTheViews) {
    ASSERT_TRUE(velutto->start(QString::fromStdString(songPath)));
    // A copy and not a reference, since the command changes the lines it would refer to.
    const QStringList shortLines = frame().views()[0]->lines();
    frame().runCommand(Id::Verbose);
    frame().updateCommands();
    EXPECT_TRUE(frame().action(Id::Verbose)->isChecked());
    EXPECT_NE(frame().views()[0]->lines(), shortLines);
    // A second run switches the setting off again and must bring back exactly the first text.
    frame().runCommand(Id::Verbose);
    EXPECT_EQ(frame().views()[0]->lines(), shortLines);
}

TEST_F(WindowProgram, CopiesTheInformationToTheClipboard) {
    ASSERT_TRUE(velutto->start(QString::fromStdString(songPath)));
    frame().runCommand(Id::CopyInformation);
    EXPECT_TRUE(QApplication::clipboard()->text().startsWith("Filename:\t"));
}

TEST_F(WindowProgram, OpensFilesDroppedOnTheMainWindow) {
    ASSERT_TRUE(velutto->start(QString()));
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QString::fromStdString(songPath))});
    // A drop reaches the window only after it accepted the drag's entry.
    const QPoint centre = frame().rect().center();
    QDragEnterEvent enter(centre, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&frame(), &enter);
    ASSERT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(centre), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    // sendEvent returns after the window has handled the drop, so the document can be counted at
    // once.
    QApplication::sendEvent(&frame(), &drop);
    EXPECT_EQ(velutto->workspace().documents().size(), 1u);
    // Six titles are the menu with a document; the empty program has four.
    EXPECT_EQ(menuTitles().size(), 6);
}

TEST_F(WindowProgram, KeepsSettingsAndWindowRectanglesInTheProfile) {
    {
        app::Profile profile = app::userProfile();
        profile.setInt("Settings", "MidiMode", 2);
        ASSERT_TRUE(profile.save());
    }
    // The fixture's program was created before the profile was written, so a new one is needed to
    // start with the stored mode.
    velutto = std::make_unique<ui::CVeluttoApp>();
    ASSERT_TRUE(velutto->start(QString()));
    frame().updateCommands();
    EXPECT_TRUE(frame().action(Id::ModeGmReset)->isChecked());
    // Closed and then ended as a user would do it, so that the settings and window positions have
    // been written when the file is read.
    frame().close();
    velutto->exit();
    // Reads the file by its own path instead of userProfile(), which also checks where the profile
    // is stored.
    const app::Profile profile(dir.file("config/velutto.ini"));
    EXPECT_EQ(profile.getInt("Settings", "MidiMode", 0), 2);
    EXPECT_NE(profile.getString("Init", "MainPos", ""), "");
    EXPECT_NE(profile.getString("Init", "ModifyToolbarPos", ""), "");
}

TEST_F(WindowProgram, NewWindowShowsTheSameDocumentTwice) {
    ASSERT_TRUE(velutto->start(QString::fromStdString(songPath)));
    frame().runCommand(Id::NewWindow);
    app::Document* document = frame().activeDocument();
    ASSERT_NE(document, nullptr);
    // Two views of one document; the workspace still holds a single one.
    EXPECT_EQ(frame().views(document).size(), 2u);
    frame().runCommand(Id::Tile);
    saveScreenshot(frame(), "main-frame-two-windows");
    // Closing one of them keeps the document.
    frame().mdiArea()->subWindowList().back()->close();
    EXPECT_EQ(velutto->workspace().documents().size(), 1u);
}

TEST_F(WindowProgram, SpeaksGermanInAGermanLocale) {
    // The German locale is set just while the catalogs are chosen and loaded. The installed
    // translators keep working after the default goes back to C, so the rest of the test does not
    // run with German number formats.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const QList<QTranslator*> german = ui::installTranslations(*QCoreApplication::instance());
    QLocale::setDefault(QLocale::c());
    ASSERT_FALSE(german.isEmpty());
    // Created after the translators are installed, so its menus and actions are built with the
    // German texts.
    velutto = std::make_unique<ui::CVeluttoApp>();
    ASSERT_TRUE(velutto->start(QString::fromStdString(songPath)));
    EXPECT_EQ(menuTitles(), (QStringList{"&Datei", "&Konvertieren", "&Bearbeiten", "&Einstellungen",
                                         "&Fenster", "&Hilfe"}));
    EXPECT_EQ(frame().action(Id::Play)->text(), "&Abspielen");
    EXPECT_EQ(frame().action(Id::ToFormat0)->toolTip(), "Format 1 -> 0");
    EXPECT_EQ(frame().statusBar()->currentMessage(), "Bereit");
    const QStringList& lines = frame().views().at(0)->lines();
    EXPECT_EQ(lines.value(0), "Dateiname:\t" + QString::fromStdString(songPath));
    EXPECT_TRUE(lines.contains("MIDI-Liedtext:\tText vorhanden")) << lines.join("|").toStdString();
    // The caption is translated but the track name comes from the song and stays as it was
    // written.
    EXPECT_TRUE(lines.contains("Spur 3 [10]: \"Drums\" (GM Drums)"))
        << lines.join("|").toStdString();
    saveScreenshot(frame(), "main-frame-german");
    QString caption;
    whileModal([&] { frame().action(Id::Fade)->trigger(); },
               [&caption](QDialog& dialog) {
                   caption = dialog.windowTitle();
                   saveScreenshot(dialog, "fade-dialog-german");
                   dialog.reject();
               });
    EXPECT_EQ(caption, "Anschlagstärke überblenden");
    // Translators belong to the application, which later tests share; left installed, they would
    // turn those tests' English texts German.
    for (QTranslator* translator : german) QCoreApplication::removeTranslator(translator);
    qDeleteAll(german);
}

// A text whose source changed, or that moved to another context, would fall
// back to English in the German menus.
TEST(GermanCatalog, HoldsEveryTextOfTheMenusAndToolbars) {
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const QList<QTranslator*> german = ui::installTranslations(*QCoreApplication::instance());
    QLocale::setDefault(QLocale::c());
    ASSERT_FALSE(german.isEmpty());
    QStringList missing;
    // Notes a text that no installed translator knows. Null and empty texts need no translation. A
    // menu text is cut at its tab, so "&Open\tCtrl+O" would be looked up as "&Open", without the
    // shortcut. One translator with an answer is enough.
    auto need = [&](const char* english) {
        if (!english || !*english) return;
        const QString label = QString(english).section('\t', 0, 0).trimmed();
        for (QTranslator* translator : german)
            if (!translator->translate("velutto", label.toUtf8().constData()).isEmpty()) return;
        missing << label;
    };
    auto needCommand = [&](Id id, bool withDocument) {
        need(app::menuText(id, withDocument));
        need(app::statusHelp(id));
        need(app::toolTip(id));
    };
    // A std::function and not auto, because the lambda calls itself for submenus and so needs a
    // name with a known type to capture. Items that are neither command nor submenu carry no text
    // to check.
    std::function<void(const std::vector<ui::MenuItem>&, bool)> walk = [&](const auto& items,
                                                                           bool withDocument) {
        for (const ui::MenuItem& item : items) {
            if (item.kind == ui::MenuItem::Kind::Command) needCommand(item.command, withDocument);
            if (item.kind == ui::MenuItem::Kind::Submenu) {
                need(item.title);
                walk(item.submenu, withDocument);
            }
        }
    };
    // Both menu bars are walked, because a command's text may depend on whether a document is
    // open.
    for (const bool withDocument : {false, true}) {
        for (const ui::MenuBar& bar :
             withDocument ? ui::menuWithDocument() : ui::menuWithoutDocument()) {
            need(bar.title);
            walk(bar.items, withDocument);
        }
    }
    for (const ui::ToolbarLayout& bar : ui::toolbars())
        for (const auto& group : bar.groups)
            for (const Id id : group) needCommand(id, true);
    need(app::kRecentFileText);
    // Checked once at the end, so a failure lists all missing texts together.
    EXPECT_TRUE(missing.isEmpty()) << missing.join(" | ").toStdString();
    for (QTranslator* translator : german) QCoreApplication::removeTranslator(translator);
    qDeleteAll(german);
}

// The icon at one size as a window shows it. Pixmaps keep their colours
// premultiplied; so is the picture it is compared with.
QImage iconPicture(const QIcon& icon, int size) {
    // Converting to premultiplied form rounds the colours of translucent pixels, so both sides of
    // a comparison must go through the same format.
    return icon.pixmap(size, size).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

TEST_F(WindowProgram, ShowsOurIconOnTheMainWindowAndEveryDocumentWindow) {
    ASSERT_TRUE(velutto->start(QString::fromStdString(songPath)));
    frame().runCommand(Id::ToFormat0);  // a second document: the format 0 copy
    const QList<QMdiSubWindow*> children = frame().mdiArea()->subWindowList();
    ASSERT_EQ(children.size(), 2);
    // The pictures the build renders for the desktop from our drawing.
    for (const auto& [size, file] : {std::pair{48, VELUTTO_ICON_48}, {256, VELUTTO_ICON_256}}) {
        const QImage ours = QImage(file).convertToFormat(QImage::Format_ARGB32_Premultiplied);
        // A picture that cannot be loaded is a null image; this stops the test before it is
        // compared with the icons.
        ASSERT_FALSE(ours.isNull()) << file;
        EXPECT_EQ(iconPicture(frame().windowIcon(), size), ours) << size;
        for (QMdiSubWindow* child : children)
            EXPECT_EQ(iconPicture(child->windowIcon(), size), ours)
                << size << " " << child->windowTitle().toStdString();
    }
    // Each document window has it of its own, not only through the main window.
    frame().setWindowIcon(QIcon());
    // A child widget without an icon reports its parent's. With the frame's icon cleared, a
    // document window that had merely inherited it would now fail.
    for (QMdiSubWindow* child : children)
        EXPECT_EQ(iconPicture(child->windowIcon(), 48),
                  QImage(VELUTTO_ICON_48).convertToFormat(QImage::Format_ARGB32_Premultiplied));
}

TEST_F(WindowProgram, PlaysThroughTheSynthesizerAndStopLeavesNoNoteSounding) {
    // An empty string means there is no problem. A machine without an audio server or a usable
    // synthesizer skips the test instead of failing it.
    if (const std::string problem = useTestAudioServer(); !problem.empty()) GTEST_SKIP() << problem;
    if (const std::string problem = playback::synthesizerProblem({}); !problem.empty())
        GTEST_SKIP() << problem;
    // Recording starts before the program plays, so the first sound is not missed.
    RecordedSink sink;
    ASSERT_EQ(sink.problem(), "");
    // An organ chord held for a minute: it sounds until something ends it.
    SmfBuilder song(0, 96);
    song.track().program(0, 19);
    for (const int note : {60, 64, 67}) song.noteOn(0, note, 110);
    // 96 * 120 = 11520 ticks are 120 quarters. The song sets no tempo, so the standard half second
    // per quarter holds and the chord lasts 60 seconds.
    song.delta(96 * 120);
    for (const int note : {60, 64, 67}) song.noteOff(0, note);
    const std::string organ = song.endOfTrack().writeTo(dir.file("organ.mid"));
    // Plays through the system's sequencer with the sources from the profile, not through a
    // recorder as the other playback tests do.
    velutto = std::make_unique<ui::CVeluttoApp>(
        playback::systemSequencer(playback::sourcesFromProfile(app::userProfile())));
    ASSERT_TRUE(velutto->start(QString::fromStdString(organ)));
    using namespace std::chrono_literals;
    // Twice: the second time shows the output stayed open, so the silence
    // after Stop is the notes' release, not a closed stream.
    for (int round = 1; round <= 2; ++round) {
        frame().action(Id::Play)->trigger();  // File / Play
        // Sound must be there before Stop is pressed; otherwise the silence below would prove
        // nothing.
        ASSERT_TRUE(sink.waitForSound(1000, 5s)) << "round " << round << ": nothing was heard";
        frame().updateCommands();
        ASSERT_TRUE(frame().action(Id::Stop)->isEnabled());
        frame().action(Id::Stop)->trigger();  // File / Stop
        // The wait is far shorter than the chord's minute, so silence within it must come from
        // Stop and not from the end of the song.
        EXPECT_TRUE(sink.waitForSilence(8, 500ms, 5s))
            << "round " << round << ": notes still sound";
    }
}

}  // namespace
