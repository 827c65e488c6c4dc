// File names from real collections through the window program: umlauts,
// Cyrillic and Japanese letters in UTF-8, and a Latin-1 byte that is no
// UTF-8 at all. Each is the file system's bytes wherever it goes, and shows
// as the file system decodes it.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDragEnterEvent>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QMimeData>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <functional>

#include "app/core/command_id.h"
#include "app/core/command_log.h"
#include "app/core/profile.h"
#include "app/playback/device_sequencer.h"
#include "app/playback/play_clock.h"
#include "app/playback/recording_midi_out.h"
#include "app/ui/velutto_app.h"
#include "tests/support/smf_builder.h"
#include "tests/support/tool_run.h"
#include "tests/support_qt/screenshot.h"
#include "tests/ui/window_program.h"

namespace {

using Id = app::CommandId;

// The order matters. ANameThatIsNoUtf8Plays and a screenshot take the Latin-1 name with
// kNames.back(), and the batch test pairs these names by index with its four folders. A new name
// therefore goes before the last one and needs a folder beside it there.
const std::vector<std::string> kNames = {
    "Mein Lied \xC3\xA4\xC3\xB6\xC3\xBC.mid",                // Mein Lied äöü
    "\xD0\x9F\xD0\xB5\xD1\x81\xD0\xBD\xD1\x8F.mid",          // Песня
    "\xE5\xA4\x9C\xE7\xA9\xBA\xE3\x81\xAE\xE6\xAD\x8C.mid",  // 夜空の歌
    "Lied \xE4.mid",                                         // ä in Latin-1
};

// Gives the text the window should display for a path. A byte such as \xE4 that does not fit the
// file system's encoding is lost in the decoding, so the tests compare paths as std::string and
// use this for titles, labels and typed names.
QString shown(const std::string& path) {
    return QFile::decodeName(QByteArray::fromStdString(path));
}

std::string textOf(const Bytes& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

// Reads the format from the MIDI file header: four bytes "MThd", four bytes of length, then the
// format with its high byte first. Bytes 00 01 at offsets 8 and 9 give 0 << 8 | 1 = 1. Fewer than
// ten bytes give -1, which equals no format, so a truncated file fails the comparison.
int formatOf(const std::string& path) {
    const Bytes bytes = readFileBytes(path);
    return bytes.size() >= 10 ? bytes[8] << 8 | bytes[9] : -1;
}

// Starts with a program that has been created but not started, so a test can still replace it with
// one that has a test clock or a report callback.
class FileNames : public UserSession {
protected:
    void SetUp() override {
        UserSession::SetUp();
        velutto = std::make_unique<ui::CVeluttoApp>();
    }
    // A format 1 song under the name, in the folder.
    std::string songNamed(const std::string& name, const std::string& folder = "") {
        const std::string path = (folder.empty() ? dir.path() : folder) + "/" + name;
        // The text of type 3 names the track and the one of type 5 is a lyric, so the view has a
        // syllable to highlight. The note lasts 96 ticks, one quarter at 96 ticks per quarter,
        // which is half a second at 500000 microseconds per quarter.
        SmfBuilder(1, 96)
            .tempo(500000)
            .track()
            .text(3, "Melody")
            .text(5, "La")
            .noteOn(0, 60, 90)
            .delta(96)
            .noteOff(0, 60)
            .writeTo(path);
        return path;
    }
    // exit() comes first because make_unique builds the new program before the assignment destroys
    // the old one; otherwise the new one would start beside a session that has not ended. Document
    // pointers and frame references taken before this call are no longer valid after it.
    void restart() {
        velutto->exit();
        velutto = std::make_unique<ui::CVeluttoApp>();
    }
};

// From the command line to the window, the clipboard, the recent files and
// the profile; chosen again after a new start, it opens; a tool reads it.
TEST_F(FileNames, OpenShowCopyRememberReopenAndRunATool) {
    for (const std::string& name : kNames) {
        const std::string path = songNamed(name);
        ASSERT_TRUE(velutto->start(path)) << name;
        app::Document* document = frame().activeDocument();
        ASSERT_NE(document, nullptr);
        EXPECT_EQ(document->path(), path);
        EXPECT_EQ(frame().mdiArea()->subWindowList().at(0)->windowTitle(), shown(path));
        // value(0) yields an empty string when the view has no lines, so the check fails instead
        // of reading out of range.
        EXPECT_EQ(frame().views().at(0)->lines().value(0), "Filename:\t" + shown(path));
        frame().runCommand(Id::CopyInformation);
        EXPECT_TRUE(QApplication::clipboard()->text().startsWith("Filename:\t" + shown(path)));
        ASSERT_FALSE(frame().recentFiles().empty());
        EXPECT_EQ(frame().recentFiles().front(), path);
        // Read while the program still runs: the recent file has to be in the profile as soon as
        // the document is open, not just after exit().
        EXPECT_EQ(app::userProfile().getString("Recent File List", "File1", ""), path);
        if (name == kNames.back()) saveScreenshot(frame(), "file-name-not-utf8");

        frame().runCommand(Id::ToFormat0);  // the tool gets the path's bytes
        ASSERT_EQ(velutto->workspace().documents().size(), 2u) << name;
        EXPECT_EQ(velutto->workspace().documents().back()->facts().format, 0);
        // The space after the path makes the match end with the name, so a path that was cut short
        // or altered in the command line is not found.
        EXPECT_NE(textOf(readFileBytes(app::logPath())).find("sqmerge " + path + " "),
                  std::string::npos)
            << name;

        // The new program starts without a document and knows the file just from the profile, so
        // the single document found below can come from nowhere but the recent file entry.
        restart();
        ASSERT_TRUE(velutto->start(QString()));
        QAction* recent = frame().action(app::recentFile(0));
        EXPECT_EQ(recent->text(), "&1 " + shown(path));
        recent->trigger();
        ASSERT_EQ(velutto->workspace().documents().size(), 1u) << name;
        EXPECT_EQ(velutto->workspace().documents().front()->path(), path);
        EXPECT_TRUE(velutto->workspace().documents().front()->valid());
        // Ends the round with a fresh program, because the next name is given to start() again and
        // expects its window at index 0.
        restart();
    }
}

// Save As moves the file to the name the dialog gives, from a name in any
// encoding; the document and the recent files follow it.
TEST_F(FileNames, SaveAsMovesTheFileToTheChosenName) {
    int copy = 0;
    for (const std::string& name : kNames) {
        const std::string path = songNamed(name);
        // The counter gives each round a target of its own, "Kopie 1 ...", "Kopie 2 ...", so no
        // round meets a file left by the one before and no question about overwriting comes up.
        const std::string target = dir.file("Kopie " + std::to_string(++copy) +
                                            " \xC3\xA4\xD0\x96\xE6\x97\xA5.mid");  // äЖ日
        ASSERT_TRUE(velutto->start(path));
        // The reference is taken before Save As and read after it, so the test also requires that
        // the same document object takes on the new path.
        app::Document& document = *frame().activeDocument();
        const QStringList boxes = whileModal([&] { frame().runCommand(Id::SaveAs); },
                                             [&](QDialog& dialog) {
                                                 auto* files = qobject_cast<QFileDialog*>(&dialog);
                                                 // A failed ASSERT leaves just this lambda, not the
                                                 // test, and the dialog then stays unaccepted.
                                                 ASSERT_NE(files, nullptr);
                                                 // As a user types the name.
                                                 auto* typed =
                                                     files->findChild<QLineEdit*>("fileNameEdit");
                                                 ASSERT_NE(typed, nullptr);
                                                 // The name passes through a QString here, so the
                                                 // target has to be a name that survives decoding and
                                                 // encoding; the Latin-1 name could not be typed this
                                                 // way.
                                                 typed->setText(shown(target));
                                                 dialog.accept();
                                             });
        EXPECT_TRUE(boxes.isEmpty()) << boxes.join("|").toStdString();
        EXPECT_EQ(document.path(), target) << name;
        EXPECT_FALSE(fileExists(path)) << name;
        // Still format 1: saving under another name does not convert the song.
        EXPECT_EQ(formatOf(target), 1);
        EXPECT_EQ(frame().recentFiles().front(), target);
        frame().updateCommands();
        EXPECT_EQ(frame().mdiArea()->subWindowList().at(0)->windowTitle(), shown(target));
        restart();
    }
}

// The sequencer reads the file by its bytes, and the lyric highlight
// follows the playing file by them.
TEST_F(FileNames, ANameThatIsNoUtf8Plays) {
    playback::VirtualPlayClock clock;
    // Filled in through the pointer handed to recordingApp, so it is checked after Play and before
    // its messages are read.
    playback::RecordingMidiOut* recorder = nullptr;
    velutto = recordingApp(clock, &recorder);
    ASSERT_TRUE(velutto->start(songNamed(kNames.back())));
    frame().action(Id::Play)->trigger();
    ASSERT_NE(recorder, nullptr);
    clock.runFree();
    ui::CVeluttoView* view = frame().views().at(0);
    // Waits in the event loop, which lets the view's timer run, and returns as soon as a syllable
    // is highlighted; two seconds is the limit.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !view->highlight().empty(); }, 2000));
    EXPECT_EQ(view->highlight().first(), 0);
    // Looks for a note-on (0x90, first channel) of note 60, the one songNamed() writes. The
    // velocity is left out of the comparison.
    bool played = false;
    for (const auto& message : recorder->messages())
        played = played ||
                 (message.bytes.size() >= 2 && message.bytes[0] == 0x90 && message.bytes[1] == 60);
    EXPECT_TRUE(played);
    // The clock is local while the program belongs to the fixture and outlives it, so playing is
    // stopped while the clock still exists.
    frame().action(Id::Stop)->trigger();
}

// A file manager hands over the name percent-encoded, byte for byte.
TEST_F(FileNames, DroppedFilesOpenByTheirBytes) {
    ASSERT_TRUE(velutto->start(QString()));
    QList<QUrl> urls;
    std::vector<std::string> paths;
    for (const std::string& name : kNames) {
        paths.push_back(songNamed(name));
        // Encodes the raw bytes but keeps the slashes: "Lied \xE4.mid" becomes "Lied%20%E4.mid".
        // Building the URL from a QString would already have lost the \xE4.
        urls << QUrl::fromEncoded("file://" +
                                  QByteArray::fromStdString(paths.back()).toPercentEncoding("/"));
    }
    QMimeData data;
    data.setUrls(urls);
    const QPoint centre = frame().rect().center();
    QDragEnterEvent enter(centre, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&frame(), &enter);
    QDropEvent drop(QPointF(centre), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&frame(), &drop);
    std::vector<std::string> opened;
    for (const auto& document : velutto->workspace().documents())
        opened.push_back(document->path());
    // Compares the order too: the documents open in the order of the dropped URLs.
    EXPECT_EQ(opened, paths);
}

// Folders and songs named in every encoding below the source; the target
// is reached in the folder chooser through a folder whose name is no UTF-8.
TEST_F(FileNames, TheBatchConversionKeepsEveryNamesBytes) {
    const std::string source = dir.file("Lieder");
    const std::vector<std::string> folders = {"\xC3\x84ltere \xC3\xB6\xC3\xBC",  // Ältere öü
                                              "\xD0\x9F\xD0\xB5\xD1\x81\xD0\xBD\xD0\xB8",  // Песни
                                              "\xE6\x97\xA5\xE6\x9C\xAC",                  // 日本
                                              "Alt \xE4"};
    std::vector<std::string> songs;
    for (size_t i = 0; i < folders.size(); ++i) {
        std::filesystem::create_directories(source + "/" + folders[i]);
        // Kept relative to the source, so that the same string finds the converted song below the
        // target.
        songs.push_back(folders[i] + "/" + kNames[i]);
        songNamed(kNames[i], source + "/" + folders[i]);
    }
    // Already format 0, so it takes the other way through the conversion: it must still arrive in
    // the target, and the report must name it.
    const std::string formatZero = source + "/Null \xE4.kar";
    SmfBuilder(0, 96).noteOn(0, 60, 90).writeTo(formatZero);
    const std::string target = dir.file("Ziel \xE4");
    std::filesystem::create_directories(target);
    {
        // Saved before the new program is created below, so that the choosers begin with these
        // folders. DestDir is the parent of the real target, which leaves one folder to enter by
        // hand.
        app::Profile profile = app::userProfile();
        profile.setString("Settings", "SourceDir", source);
        profile.setString("Settings", "DestDir", dir.path());
        ASSERT_TRUE(profile.save());
    }
    std::string report;
    velutto = std::make_unique<ui::CVeluttoApp>(nullptr, [&report](const std::string& path) {
        report = path;
        return 33;
    });
    ASSERT_TRUE(velutto->start(QString()));
    int choosers = 0;
    QStringList entered;
    const QStringList boxes =
        whileModal([&] { frame().runCommand(Id::Batch); },
                   [&](QDialog& dialog) {
                       // The first chooser asks for the source and is accepted as it stands; the
                       // second asks for the target.
                       if (++choosers == 2) {
                           auto* list = dialog.findChild<QListWidget*>("ctl1060");
                           // The entry is found by the bytes in its user data, since its visible
                           // text has lost the \xE4. The count is read again on each pass, as a
                           // double click may change the list.
                           for (int row = 0; row < list->count(); ++row)
                               if (list->item(row)->data(Qt::UserRole).toByteArray() == "Ziel \xE4")
                                   emit list->itemDoubleClicked(list->item(row));
                           saveScreenshot(dialog, "batch-chooser-name-not-utf8");
                           entered << dialog.findChild<QLabel*>("ctl1061")->text();
                       }
                       dialog.accept();
                   });
    // One entry also proves that the second chooser came up and that the double click led into the
    // folder.
    EXPECT_EQ(entered, QStringList{shown(target)});
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes[0], "Convert " + shown(source) + "/*.* to " + shown(target));
    EXPECT_EQ(app::userProfile().getString("Settings", "DestDir", ""), target + "/");
    for (const std::string& song : songs) EXPECT_EQ(formatOf(target + "/" + song), 0) << song;
    EXPECT_EQ(formatOf(target + "/Null \xE4.kar"), 0);
    ASSERT_FALSE(report.empty());
    EXPECT_NE(textOf(readFileBytes(report)).find(formatZero + " is already midi format 0"),
              std::string::npos);
}

}  // namespace
