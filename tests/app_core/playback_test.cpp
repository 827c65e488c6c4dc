/*
 * Checks how a document is played, through the sequencer or the system's default player, and how
 * playback ends. Sequencer, shell and host are replaced by recorders, so the tests read the calls
 * made, the file opened and the messages shown. The MIDI mode has to be set before playing,
 * because it decides whether the document's own file or a changed temporary copy is opened. Such a
 * copy is deleted when playback ends successfully or fails to open, or when the document is
 * closed.
 */
#include "app/core/playback.h"

#include <algorithm>

#include "app/core/commands.h"
#include "app/core/enable_rules.h"
#include "app/core/messages.h"
#include "tests/app_core/app_fixture.h"
#include "tests/support/event_recorder.h"

namespace {

using app::Document;
using Id = app::CommandId;
using app::MidiMode;
using Lines = std::vector<std::string>;

const Bytes kGsResetBody = {0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x7F, 0x00, 0x41, 0xF7};

class PlaybackTest : public AppTest {
  protected:
    // Bank select, a GS reset and a private system exclusive message.
    std::string bankSong() {
        // Controllers 0 and 32 are the two halves of a bank select. The GS reset is in the first
        // track and the other system exclusive message in the second, so a filter has to work on
        // both tracks.
        return song("bank.mid", SmfBuilder(1, 96)
                                    .track()
                                    .sysex(kGsResetBody)
                                    .tempo(500000)
                                    .track()
                                    .control(0, 0, 8)
                                    .control(0, 32, 1)
                                    .program(0, 5)
                                    .sysex({0x43, 0x10, 0x4C, 0xF7})
                                    .noteOn(0, 60, 90)
                                    .delta(96)
                                    .noteOff(0, 60)
                                    .bytes());
    }
    // The events of what the sequencer was given.
    Lines played() { return recordEvents(sequencer.openedBytes); }
    // Searches inside the lines, so a test can name an event without its track and tick.
    static bool has(const Lines& lines, const std::string& text) {
        return std::any_of(lines.begin(), lines.end(),
                           [&](const std::string& l) { return l.find(text) != std::string::npos; });
    }
    bool play(Document& d) { return app::runDocumentCommand(workspace, d, Id::Play); }
};

TEST_F(PlaybackTest, PlaysTheDocumentsOwnFileWithoutAMidiMode) {
    // Has to reach the sequencer as "port 3", after the open and before the play.
    workspace.settings.midiDevice = 3;
    Document& d = openDocument(bankSong());
    EXPECT_FALSE(app::playChecked(playback));
    ASSERT_TRUE(play(d));
    // The command stops, then the play itself stops again before it opens.
    EXPECT_EQ(sequencer.calls,
              (Lines{"stop", "close", "stop", "close", "open " + d.path(), "port 3", "play"}));
    EXPECT_EQ(playback.currentPlayingPath(), d.path());
    EXPECT_FALSE(playback.temporaryCopy());
    EXPECT_EQ(playback.startTime(), 1000u);
    EXPECT_TRUE(app::playChecked(playback));
    EXPECT_TRUE(app::commandEnabled(*app::findDocumentCommand(Id::Stop), workspace, d));
}

TEST_F(PlaybackTest, PlayOnThePlayingDocumentStopsIt) {
    Document& d = openDocument(bankSong());
    play(d);
    // Drops the calls of the first play, so the list below proves that the second one opens
    // nothing.
    sequencer.calls.clear();
    play(d);
    EXPECT_EQ(sequencer.calls, (Lines{"stop", "close"}));
    EXPECT_EQ(playback.currentPlayingPath(), "");
    EXPECT_FALSE(playback.startTime());
    EXPECT_FALSE(app::commandEnabled(*app::findDocumentCommand(Id::Stop), workspace, d));
}

TEST_F(PlaybackTest, GmOnlyPlaysACopyWithAGmResetAndNoBankSelectOrSysex) {
    workspace.settings.midiMode = MidiMode::GmOnly;
    Document& d = openDocument(bankSong());
    play(d);
    EXPECT_NE(sequencer.openedPath, d.path());
    EXPECT_TRUE(playback.temporaryCopy());
    const Lines events = played();
    // Index 0 is the header and 1 the track start, so the reset is the first event of the song.
    EXPECT_EQ(events[2], "1 0 gmReset");
    // The song's own GS reset has to go, or it would take the device out of the GM state just set.
    EXPECT_FALSE(has(events, "gsReset"));
    EXPECT_FALSE(has(events, "sysex"));
    EXPECT_FALSE(has(events, "control 0 0 "));
    EXPECT_FALSE(has(events, "control 0 32 "));
    EXPECT_TRUE(has(events, "program 0 5"));
    EXPECT_TRUE(has(events, "noteOn 0 60 90"));
    const std::string copy = sequencer.openedPath;
    EXPECT_TRUE(fileExists(copy));
    playback.completed(true);
    EXPECT_FALSE(fileExists(copy));
}

TEST_F(PlaybackTest, GmResetModeKeepsBankSelect) {
    workspace.settings.midiMode = MidiMode::GmReset;
    Document& d = openDocument(bankSong());
    play(d);
    const Lines events = played();
    EXPECT_EQ(events[2], "1 0 gmReset");
    EXPECT_FALSE(has(events, "gsReset"));
    // Here the bank selects keep their values 8 and 1, where GmOnly removes them.
    EXPECT_TRUE(has(events, "control 0 0 8"));
    EXPECT_TRUE(has(events, "control 0 32 1"));
}

TEST_F(PlaybackTest, ADamagedSongIsPlayedAsItIsAfterAMessage) {
    workspace.settings.midiMode = MidiMode::GmOnly;
    const std::string path =
        song("cut.mid", SmfBuilder(0, 96).noteOn(0, 60, 90).trackLength(200).bytes());
    // Getting the same path back means that the original is played. The empty string, as for the
    // missing file below, means that there is nothing to play.
    EXPECT_EQ(app::preparePlaybackFile(path, MidiMode::GmOnly, host), path);
    EXPECT_EQ(host.messages, Lines{"couldn't prepare for midi player, play original midi"});
    EXPECT_EQ(app::preparePlaybackFile(dir.file("gone.mid"), MidiMode::GmOnly, host), "");
}

TEST_F(PlaybackTest, OnlyASuccessfulEndStops) {
    Document& d = openDocument(bankSong());
    play(d);
    // An end that was not a success leaves the playing state as it is.
    playback.completed(false);
    EXPECT_EQ(playback.currentPlayingPath(), d.path());
    playback.completed(true);
    EXPECT_EQ(playback.currentPlayingPath(), "");
}

TEST_F(PlaybackTest, SequencerErrorsAreShownAndNothingPlays) {
    workspace.settings.midiMode = MidiMode::GmOnly;
    Document& d = openDocument(bankSong());
    sequencer.openError = 263;
    play(d);
    EXPECT_EQ(host.messages, Lines{"MCI error 263: fake error 263\n"});
    // The state is cleared after the failure, so the next play(d) starts again instead of acting
    // as a stop.
    EXPECT_EQ(playback.currentPlayingPath(), "");
    EXPECT_FALSE(fileExists(sequencer.openedPath)) << "the copy is of no use any more";
    sequencer.openError = 0;
    // Now the file opens and only the start fails, which has to leave nothing playing either.
    sequencer.playError = 7;
    host.messages.clear();
    play(d);
    EXPECT_EQ(host.messages, Lines{"MCI error 7: fake error 7\n"});
    EXPECT_EQ(playback.currentPlayingPath(), "");
}

TEST_F(PlaybackTest, ClosingThePlayingDocumentStopsAndDeletesTheCopy) {
    workspace.settings.midiMode = MidiMode::GmReset;
    Document& d = openDocument(bankSong());
    app::runDocumentCommand(workspace, d, Id::PlayWithDefaultPlayer);  // the default player
    ASSERT_EQ(shellOpened.size(), 1u);
    const std::string copy = shellOpened[0];
    EXPECT_NE(copy, d.path());
    // The playback is known, but the stop command does not apply to another program, so Play is
    // not checked and Stop is disabled.
    EXPECT_TRUE(playback.external());
    EXPECT_FALSE(app::playChecked(playback));
    EXPECT_FALSE(app::commandEnabled(*app::findDocumentCommand(Id::Stop), workspace, d));
    EXPECT_TRUE(fileExists(copy));
    // No end of playback is reported in this test, so closing the document is what deletes the
    // copy.
    workspace.close(d);
    EXPECT_FALSE(fileExists(copy));
    EXPECT_FALSE(playback.external());
}

TEST_F(PlaybackTest, DefaultPlayerFailuresAreNamed) {
    const struct {
        // The shell's answer to an open request. Values above 32 mean success and give no message;
        // 1 shows that a code without a text of its own gives an empty string too.
        int result;
        std::string message;
    } cases[] = {{0, app::text::kOutOfResources},
                 {8, app::text::kOutOfResources},
                 {2, "The file P was not found."},
                 {3, "The file P was not found."},
                 {5, "The operating system denied access to file P"},
                 {26, "The operating system denied access to file P"},
                 {11, "The file P is invalid."},
                 {27, "There is no application associated with the extension of file P"},
                 {31, "There is no application associated with the extension of file P"},
                 {33, ""},
                 {1, ""}};
    for (const auto& c : cases) EXPECT_EQ(app::shellOpenMessage(c.result, "P"), c.message);

    Document& d = openDocument(bankSong());
    shellResult = 31;
    app::runDocumentCommand(workspace, d, Id::PlayWithDefaultPlayer);
    // No MIDI mode is set, so the message names the document's own file and not a copy.
    EXPECT_EQ(host.messages, Lines{app::shellOpenMessage(31, d.path())});
    EXPECT_EQ(playback.playingFile(), "");
}

TEST_F(PlaybackTest, DeviceMessagesArePlayedAndRemoved) {
    workspace.settings.midiDevice = -1;  // nothing chosen in the device dialog
    Document& d = openDocument(bankSong());
    app::runDocumentCommand(workspace, d, Id::ResetGs);
    EXPECT_TRUE(has(sequencer.calls, "port -1"));
    // The whole file is one track with the reset at tick 0 and its end at tick 50, which leaves
    // the device some time before playback is over.
    EXPECT_EQ(played(), (Lines{"header 0 1 96", "trackStart 1 17 -1", "1 0 gsReset",
                               "1 50 endOfTrack", "trackEnd 1", "endOfFile"}));
    EXPECT_FALSE(fileExists(sequencer.openedPath));
    // The file is already deleted, yet its path still counts as playing, and that keeps Stop
    // enabled.
    EXPECT_EQ(playback.currentPlayingPath(), sequencer.openedPath);
    EXPECT_TRUE(app::commandEnabled(*app::findDocumentCommand(Id::Stop), workspace, d));
}

TEST_F(PlaybackTest, TheDeviceDialogShowsTheDeviceAndTakesTheChoice) {
    const std::vector<std::string> names = {"Synth", "Port 1"};
    workspace.settings.midiDevice = 1;
    app::selectOutputDevice(workspace, names);  // cancelled
    EXPECT_EQ(host.deviceSelected, 1);
    EXPECT_EQ(workspace.settings.midiDevice, 1);
    // The list has only the indexes 0 and 1, so 5 is shown as no selection, -1.
    workspace.settings.midiDevice = 5;  // gone since
    // Unlike the cancelled dialog above, this choice is taken and overwrites the 5.
    host.device = -1;                   // OK with nothing selected
    app::selectOutputDevice(workspace, names);
    EXPECT_EQ(host.deviceSelected, -1);
    EXPECT_EQ(workspace.settings.midiDevice, -1);
    // 0 is a real device and must not be mistaken for no choice.
    host.device = 0;
    app::selectOutputDevice(workspace, names);
    EXPECT_EQ(workspace.settings.midiDevice, 0);
}

TEST_F(PlaybackTest, InitializeSetsUpEveryChannel) {
    const std::string path = dir.file("init.mid");
    ASSERT_TRUE(app::writeDeviceMessageFile(app::DeviceMessage::Initialize, path));
    const Lines events = recordEvents(path);
    EXPECT_EQ(events[2], "1 0 gmReset");
    // Controller 121 resets the controllers, so it comes 5 ticks before the values are set; after
    // them it would undo some, such as the pitch bend.
    const Lines channel0 = {"1 50 control 0 121 0", "1 55 pitchBend 0 8192", "1 55 control 0 91 40",
                            "1 55 control 0 64 0",  "1 55 control 0 32 0",   "1 55 control 0 10 64",
                            "1 55 control 0 7 127", "1 55 control 0 4 0",    "1 55 control 0 1 0",
                            "1 55 control 0 0 56"};
    // Entries 0 to 2 are the header, the track start and the GM reset, so channel 0 begins at
    // index 3.
    for (size_t i = 0; i < channel0.size(); ++i) EXPECT_EQ(events[3 + i], channel0[i]);
    EXPECT_TRUE(has(events, "control 9 0 62"));
    // Channel 9, the drum channel of General MIDI when counted from 0, gets its own bank value and
    // no program change.
    EXPECT_FALSE(has(events, "program 9 "));
    EXPECT_TRUE(has(events, "program 15 0"));
    // 16 channels of 6 ticks each after the reset's 50.
    EXPECT_TRUE(has(events, std::to_string(50 + 16 * 6) + " endOfTrack"));
}

TEST_F(PlaybackTest, ASongWithLyricsStartsAndStopsTheHighlight) {
    Document& d = openDocument(song("l.mid", SmfBuilder(0, 96).text(5, "la").bytes()));
    play(d);
    app::runDocumentCommand(workspace, d, Id::Stop);
    EXPECT_EQ(host.highlights, (Lines{"start " + d.path(), "stop " + d.path()}));
    Document& plain = openDocument(bankSong());
    play(plain);
    // The count stays at 2, so a song without lyrics starts no highlight.
    EXPECT_EQ(host.highlights.size(), 2u);
}

}  // namespace
