/*
 * Checks that settings survive the trip through the ini file on disk: first through app::Profile
 * alone, then through a workspace's settings, and last through the folders the batch command
 * remembers. The profile and workspace tests read back with a second object, so a value has to
 * come from the file and not from memory. The batch tests queue folder answers in the fake host,
 * run the command and then compare the choosers, questions and messages the host recorded.
 */
#include "app/core/profile.h"

#include <filesystem>
#include <fstream>

#include "app/core/batch_command.h"
#include "app/core/paths.h"
#include "tests/app_core/app_fixture.h"

namespace {

class ProfileTest : public AppTest {};

TEST_F(ProfileTest, KeepsSectionsAndKeysAcrossSaves) {
    app::Profile profile(app::profilePath());
    // The key is missing before the first save, so the caller's default 7 comes back.
    EXPECT_EQ(profile.getInt("Settings", "MidiMode", 7), 7);
    profile.setInt("Settings", "MidiMode", 2);
    profile.setString("Settings", "SourceDir", "/home/u/midi dir/");
    profile.setString("Init", "MainPos", "1,2,3,4");
    ASSERT_TRUE(profile.save());
    const app::Profile again(app::profilePath());
    EXPECT_EQ(again.getInt("Settings", "MidiMode", 0), 2);
    EXPECT_EQ(again.getString("Settings", "SourceDir", ""), "/home/u/midi dir/");
    EXPECT_EQ(again.getString("Init", "MainPos", ""), "1,2,3,4");
    EXPECT_EQ(again.getString("Init", "Missing", "none"), "none");
}

TEST_F(ProfileTest, ReadsHandWrittenFilesAndIgnoresJunk) {
    std::filesystem::create_directories(app::configDir());
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // profile reads it.
    std::ofstream(app::profilePath()) << "; comment\n[Settings]\r\n MidiDevice = 3 \r\n"
                                         "MidiMode=x\nno equals sign\n";
    app::Profile profile(app::profilePath());
    EXPECT_EQ(profile.getInt("Settings", "MidiDevice", 0), 3);
    // A value that is no number gives the caller's default 1, not 0.
    EXPECT_EQ(profile.getInt("Settings", "MidiMode", 1), 1);
}

TEST_F(ProfileTest, TheMidiSettingsComeFromTheProfileAndGoBack) {
    workspace.loadSettings();
    EXPECT_EQ(workspace.settings.midiMode, app::MidiMode::None);
    workspace.settings.midiMode = app::MidiMode::GmReset;
    workspace.settings.midiDevice = 4;
    workspace.saveSettings();
    // A second workspace with a host of its own shares no settings with the first, so the values
    // below come from the file.
    FakeHost otherHost;
    app::Workspace next(otherHost, playback);
    next.loadSettings();
    EXPECT_EQ(next.settings.midiMode, app::MidiMode::GmReset);
    EXPECT_EQ(next.settings.midiDevice, 4);
}

TEST_F(ProfileTest, ThePianoRollsPlaceComesFromTheProfileAndGoesBack) {
    workspace.loadSettings();
    EXPECT_TRUE(workspace.settings.pianoRoll);  // shown until the user hides it
    EXPECT_EQ(workspace.settings.pianoRollHeight, 0);
    workspace.settings.pianoRoll = false;
    workspace.settings.pianoRollHeight = 233;
    workspace.saveSettings();
    // Opened by its literal name, which pins where the file lies and how the keys are spelled. The
    // default -1 tells a missing key from a stored 0.
    const app::Profile profile(dir.file("config/velutto.ini"));
    EXPECT_EQ(profile.getInt("Settings", "PianoRoll", -1), 0);
    EXPECT_EQ(profile.getInt("Settings", "PianoRollHeight", -1), 233);
    FakeHost otherHost;
    app::Workspace next(otherHost, playback);
    next.loadSettings();
    EXPECT_FALSE(next.settings.pianoRoll);
    EXPECT_EQ(next.settings.pianoRollHeight, 233);
}

TEST_F(ProfileTest, TheBatchCommandRemembersFoldersAndOpensTheReport) {
    std::filesystem::create_directories(dir.file("in"));
    std::filesystem::create_directories(dir.file("out"));
    writeFile(dir.file("in/a.mid"), SmfBuilder(0, 96).bytes());
    // The answers stand in the order the command asks: the source, then the target. The question
    // checked below shows the target without its final slash.
    host.folders = {{true, dir.file("in") + "/"}, {true, dir.file("out") + "/"}};
    const char* home = std::getenv("HOME");
    // Copied, because setenv may invalidate the text getenv points to.
    const std::string savedHome = home ? home : "";
    ::setenv("HOME", dir.file("home").c_str(), 1);
    app::runBatchCommand(workspace);
    ::setenv("HOME", savedHome.c_str(), 1);
    ASSERT_EQ(host.foldersShown.size(), 2u);
    EXPECT_EQ(host.foldersShown[0],
              "Choose directory with files to convert to format 0|" + dir.file("home") + "/");
    EXPECT_EQ(host.questions,
              std::vector<std::string>{"Convert " + dir.file("in") + "/*.* to " + dir.file("out")});
    EXPECT_TRUE(fileExists(dir.file("out/a.mid")));
    ASSERT_EQ(shellOpened.size(), 1u);
    const Bytes report = readFileBytes(shellOpened[0]);
    EXPECT_EQ(std::string(report.begin(), report.end()),
              dir.file("in/a.mid") + " is already midi format 0\n*** ready ***");

    // Cancelled next time: the chooser still stood somewhere, and that is kept.
    host.folders = {{false, dir.file("elsewhere/")}};
    host.foldersShown.clear();
    app::runBatchCommand(workspace);
    // Cancelling the source ends the command, so no chooser for the target follows.
    EXPECT_EQ(host.foldersShown.size(), 1u);
    host.folders = {};
    host.foldersShown.clear();
    app::runBatchCommand(workspace);
    EXPECT_EQ(host.foldersShown[0],
              "Choose directory with files to convert to format 0|" + dir.file("elsewhere/"));
}

TEST_F(ProfileTest, TheBatchCommandRefusesTheSameFolder) {
    std::filesystem::create_directories(dir.file("in"));
    // One folder with and without the final slash: the comparison must not depend on it.
    host.folders = {{true, dir.file("in") + "/"}, {true, dir.file("in")}};
    app::runBatchCommand(workspace);
    EXPECT_EQ(host.messages,
              std::vector<std::string>{"It isn't allowed to convert to same directory."});
    EXPECT_TRUE(host.questions.empty());
}

// The chosen folder can have gone before the run starts.
TEST_F(ProfileTest, TheBatchCommandRefusesASourceThatIsGone) {
    host.folders = {{true, dir.file("gone") + "/"}, {true, dir.file("out") + "/"}};
    app::runBatchCommand(workspace);
    EXPECT_EQ(host.messages,
              std::vector<std::string>{dir.file("gone") + ": No such file or directory"});
    EXPECT_TRUE(host.questions.empty());
    EXPECT_TRUE(shellOpened.empty());
    // The refusal comes before a target folder is made.
    EXPECT_FALSE(fileExists(dir.file("out")));
}

}  // namespace
