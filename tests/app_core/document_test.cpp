/*
 * Checks how documents are read, saved, reloaded, closed and deleted, using small MIDI files that
 * SmfBuilder assembles in memory. A test writes its bytes to disk with song, opens them through
 * openDocument or workspace.openOutput, and compares the resulting facts, text items and titles or
 * the files left on disk. Files opened through openOutput count as unsaved output, which changes
 * their title and what closing does to them. Messages and questions for the user end up in host,
 * whose answer must be set before a command that asks.
 */
#include "app/core/document.h"

#include <sys/stat.h>
#include <utime.h>

#include "app/core/commands.h"
#include "app/core/messages.h"
#include "tests/app_core/app_fixture.h"

namespace {

using app::Document;
using Id = app::CommandId;

class DocumentTest : public AppTest {};

// 480 ticks per quarter at 120 bpm: 480 ticks are 500 ms.
SmfBuilder songWithNoteEndingAt(uint32_t noteEndTicks, uint32_t songEndTicks) {
    SmfBuilder b(0, 480);
    // Deltas count from the previous event, so the song end is given relative to the note-off.
    // songEndTicks must not be below noteEndTicks, or the unsigned difference wraps to a huge gap.
    b.noteOn(0, 60, 100)
        .delta(noteEndTicks)
        .noteOff(0, 60)
        .delta(songEndTicks - noteEndTicks)
        .endOfTrack();
    return b;
}

// Letter case does not matter, and only the file name's last extension counts: "song.txt.mid" is a
// song, and a ".txt" inside a folder name is ignored.
TEST_F(DocumentTest, TextDocumentsAreKnownByTheirLastExtension) {
    const struct {
        const char* name;
        bool text;
    } cases[] = {{"song.TXT", true},
                 {"song.txt", true},
                 {"song.txt.mid", false},
                 {"song", false},
                 {"a.txt.d/song", false}};
    for (const auto& c : cases) EXPECT_EQ(app::isTextFileName(c.name), c.text) << c.name;

    const std::string path = song("notes.TXT", {'h', 'i'});
    Document& document = openDocument(path);
    EXPECT_TRUE(document.isText());
    // The error text carries this notice in place of the file's own content "hi".
    EXPECT_EQ(document.errorText(), "This is a text file\n");
}

// Unreadable content still yields a document, which is invalid and explains itself through
// errorText. A path that cannot be read as a file gives nullptr instead, as the next test shows.
TEST_F(DocumentTest, AFileThatIsNoSongOpensWithTheErrorText) {
    Document& document = openDocument(song("junk.mid", {'n', 'o', 'p', 'e'}));
    EXPECT_FALSE(document.valid());
    EXPECT_EQ(document.errorText(), "Not a valid midi file");
}

TEST_F(DocumentTest, AMissingFileOrAFolderOpensNoDocument) {
    EXPECT_EQ(workspace.open(dir.file("absent.mid")), nullptr);
    EXPECT_EQ(workspace.open(dir.path()), nullptr);
    EXPECT_TRUE(host.opened.empty());
}

TEST_F(DocumentTest, CollectsTheFactsOfTheSong) {
    const Bytes bytes = SmfBuilder(1, 96)
                            .track()
                            .text(2, "(c) One")
                            .text(2, "(c) Two")
                            .tempo(600000)
                            .delta(10)
                            .tempo(400000)
                            .text(3, "Conductor")
                            .text(4, "Organ")
                            .track()
                            .text(3, "Piano")
                            .text(3, "Second name")
                            .noteOn(0, 60, 90)
                            .delta(192)
                            .noteOff(0, 60)
                            .bytes();
    Document& document = openDocument(song("facts.mid", bytes));
    ASSERT_TRUE(document.valid());
    const app::SongFacts& f = document.facts();
    EXPECT_EQ(f.format, 1);
    EXPECT_EQ(f.tracks, 2);
    EXPECT_EQ(f.resolution, 96);
    EXPECT_EQ(f.fileSize, int32_t(bytes.size()));
    // The second tempo, 400000 or 150 bpm, comes 10 ticks later and must not replace the first.
    EXPECT_EQ(f.initialTempo, 100);  // 60000000 / 600000
    EXPECT_EQ(f.copyright, "(c) One\r\n(c) Two");
    // Track numbers start at 1. The first name in a track wins, so "Second name" is dropped, and a
    // number past the last track gives an empty title.
    EXPECT_EQ(document.trackTitle(1), "Conductor");
    EXPECT_EQ(document.trackTitle(2), "Piano");
    EXPECT_EQ(document.trackTitle(3), "");
    EXPECT_EQ(f.otherText, "Organ\r\n");
    EXPECT_FALSE(f.hasLyrics);
}

TEST_F(DocumentTest, InitialTempoIsTruncatedAndDefaultsTo120) {
    // Without a tempo event the MIDI default of 500000 microseconds per quarter applies, which is
    // 120 bpm.
    Document& none = openDocument(song("none.mid", SmfBuilder(0, 96).noteOn(0, 1, 1).bytes()));
    EXPECT_EQ(none.facts().initialTempo, 120);
    Document& odd = openDocument(song("odd.mid", SmfBuilder(0, 96).tempo(700000).bytes()));
    EXPECT_EQ(odd.facts().initialTempo, 85);  // 85.71
}

// Song end exactly 1000 ms after the last note: no long pause; 1001 ms: one.
TEST_F(DocumentTest, LongPauseAtEndNeedsMoreThanASecond) {
    // 480 ticks = 500 ms, so 960 ticks are 1000 ms; the next tick is past it.
    Document& exact = openDocument(song("exact.mid", songWithNoteEndingAt(480, 480 + 960).bytes()));
    EXPECT_EQ(exact.facts().songLengthMs, 1500u);
    EXPECT_FALSE(exact.longPauseAtEnd());
    Document& longer =
        openDocument(song("longer.mid", songWithNoteEndingAt(480, 480 + 961).bytes()));
    // 1441 ticks are 1501.04 ms, cut to 1501. The note ends at 500 ms, so the pause is 1001 ms.
    EXPECT_EQ(longer.facts().songLengthMs, 1501u);
    EXPECT_TRUE(longer.longPauseAtEnd());
}

TEST_F(DocumentTest, LyricsBecomeTimedItemsWithUniformLineEnds) {
    const Bytes bytes = SmfBuilder(0, 480)
                            .text(5, "Hel")
                            .delta(480)
                            .text(5, "lo\n")
                            .delta(480)
                            .text(5, "world\r")
                            .bytes();
    Document& document = openDocument(song("lyrics.mid", bytes));
    const app::SongFacts& f = document.facts();
    EXPECT_TRUE(f.hasLyrics);
    // A lone line feed and a lone carriage return both become CR LF.
    EXPECT_EQ(f.lyricsBlock, "Hello\r\nworld\r\n");
    const auto& items = document.textItems();
    ASSERT_EQ(items.size(), 3u);
    const app::TextItem expected[] = {{0, 5, 0, 3, 0}, {500, 5, 3, 2, 0}, {1000, 5, 7, 5, 1}};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(items[i].time, expected[i].time) << i;
        EXPECT_EQ(items[i].kind, expected[i].kind) << i;
        EXPECT_EQ(items[i].offset, expected[i].offset) << i;
        EXPECT_EQ(items[i].length, expected[i].length) << i;
        EXPECT_EQ(items[i].line, expected[i].line) << i;
    }
}

TEST_F(DocumentTest, KaraokeTextsSplitIntoLinesAfterTheFirstAtText) {
    const Bytes bytes = SmfBuilder(0, 480)
                            .text(1, "a/b")  // before "@": no line break
                            .text(1, "@KMIDI KARAOKE FILE")
                            .text(1, "@TTitle")
                            .delta(480)
                            .text(1, "\\Sing")
                            .text(1, "/ing")
                            .text(6, "Verse")
                            .bytes();
    Document& document = openDocument(song("karaoke.kar", bytes));
    const app::SongFacts& f = document.facts();
    EXPECT_TRUE(f.karaoke);
    // Once an "@" text has been seen, a leading backslash or slash starts a new line and is itself
    // removed. The slash in "a/b" came earlier and stays as it is.
    EXPECT_EQ(f.textBlock, "a/b\r\n@KMIDI KARAOKE FILE\r\n@TTitle\r\nSing\r\ning");
    // Karaoke wins over the markers: the items are the text pieces.
    const auto& items = document.textItems();
    // An empty list would let the loop below pass without checking anything and would make back()
    // undefined.
    ASSERT_FALSE(items.empty());
    for (const auto& item : items) EXPECT_EQ(item.kind, 1);
    const app::TextItem& last = items.back();
    EXPECT_EQ(f.textBlock.substr(size_t(last.offset), size_t(last.length)), "ing");
    EXPECT_EQ(last.line, 4);
    EXPECT_EQ(last.time, 500u);
}

// The markers exceed the lyric both in number, two to one, and in letters, twelve to two.
TEST_F(DocumentTest, MarkersAreFollowedWhenLongerThanTheLyrics) {
    const Bytes bytes =
        SmfBuilder(0, 480).text(5, "la").text(6, "Chorus").text(6, "Bridge").bytes();
    Document& document = openDocument(song("markers.mid", bytes));
    ASSERT_EQ(document.textItems().size(), 2u);
    EXPECT_EQ(document.textItems()[0].kind, 6);
}

// The limit lies between 50 and 51 plain text events; neither song holds a real lyric event.
TEST_F(DocumentTest, ManyTextEventsCountAsLyrics) {
    SmfBuilder fifty(0, 480), fiftyOne(0, 480);
    for (int i = 0; i < 50; ++i) fifty.text(1, "x");
    for (int i = 0; i < 51; ++i) fiftyOne.text(1, "x");
    EXPECT_FALSE(openDocument(song("50.mid", fifty.bytes())).facts().hasLyrics);
    EXPECT_TRUE(openDocument(song("51.mid", fiftyOne.bytes())).facts().hasLyrics);
}

TEST_F(DocumentTest, SaveAsMovesTheFile) {
    const Bytes bytes = SmfBuilder(0, 96).noteOn(0, 60, 1).bytes();
    const std::string path = song("new00077.mid", bytes);
    Document& document = *workspace.openOutput(path);
    // The star marks output that has not been saved yet. A successful save removes it, moves the
    // file and makes the document follow the new path.
    EXPECT_EQ(document.windowTitle(), path + " *");
    EXPECT_FALSE(document.entersRecentFiles());
    ASSERT_TRUE(workspace.save(document, dir.file("kept.mid")));
    EXPECT_FALSE(fileExists(path));
    EXPECT_EQ(readFileBytes(dir.file("kept.mid")), bytes);
    EXPECT_EQ(document.path(), dir.file("kept.mid"));
    EXPECT_EQ(document.windowTitle(), dir.file("kept.mid"));
    EXPECT_TRUE(document.entersRecentFiles());
}

TEST_F(DocumentTest, SaveAsUnderAnotherNameOfTheSameFileKeepsItsContent) {
    const Bytes bytes = SmfBuilder(0, 96).noteOn(0, 60, 1).bytes();
    const std::string path = song("same.mid", bytes);
    Document& document = *workspace.openOutput(path);
    // The target differs as a string but names the same file. Treating it as an ordinary move,
    // with the source deleted after the copy, would lose the song.
    ASSERT_TRUE(workspace.save(document, dir.path() + "/./same.mid"));
    EXPECT_EQ(readFileBytes(path), bytes);
}

TEST_F(DocumentTest, AFailedSaveAsKeepsTheFileAndSaysSo) {
    const std::string path = song("keep.mid", SmfBuilder(0, 96).bytes());
    Document& document = *workspace.openOutput(path);
    // The target folder does not exist, so the save fails. The document stays modified and its
    // file stays in place, so nothing is lost.
    EXPECT_FALSE(workspace.save(document, dir.file("no/such/folder.mid")));
    EXPECT_TRUE(fileExists(path));
    EXPECT_TRUE(document.modified());
    EXPECT_EQ(host.messages, std::vector<std::string>{app::text::kOperationFailed});
}

TEST_F(DocumentTest, ClosingAnUnsavedOutputDeletesIt) {
    const std::string output = song("new00005.mid", SmfBuilder(0, 96).bytes());
    const std::string user = song("user.mid", SmfBuilder(0, 96).bytes());
    // Only the way of opening differs here: both files hold the same bytes, yet closing removes
    // the unsaved output and leaves the user's file alone.
    workspace.close(*workspace.openOutput(output));
    workspace.close(openDocument(user));
    EXPECT_FALSE(fileExists(output));
    EXPECT_TRUE(fileExists(user));
    EXPECT_TRUE(workspace.documents().empty());
}

TEST_F(DocumentTest, RecentFilesSkipPathsWithNew0) {
    // "renew01" contains "new0" in the middle of the name, so the match is not tied to its start.
    // "renew1" lacks the zero and is accepted.
    Document& renew = openDocument(song("renew01.mid", SmfBuilder(0, 96).bytes()));
    EXPECT_FALSE(renew.entersRecentFiles());
    Document& plain = openDocument(song("renew1.mid", SmfBuilder(0, 96).bytes()));
    EXPECT_TRUE(plain.entersRecentFiles());
}

TEST_F(DocumentTest, AFileChangedOutsideIsReadAgainWithAMessage) {
    const std::string path = song("outside.mid", SmfBuilder(0, 96).tempo(500000).bytes());
    Document& document = openDocument(path);
    // This marker value shows below that a reload leaves the cache untouched.
    document.trackInfoCache = "kept";
    workspace.checkModifiedOutside(document);
    EXPECT_TRUE(host.messages.empty());

    writeFile(path, SmfBuilder(0, 96).tempo(1000000).bytes());
    // Two writes in quick succession could carry the same file time, so a distinct one is forced.
    // It lies far in the past, which means a file that became older must count as changed too.
    struct utimbuf times {
        1000, 1000
    };
    ::utime(path.c_str(), &times);
    workspace.checkModifiedOutside(document);
    EXPECT_EQ(host.messages,
              std::vector<std::string>{path + " has been modified outside this program! "
                                              "Loading it again."});
    // The tempo went from 500000 to 1000000 microseconds per quarter, so 120 bpm became 60.
    EXPECT_EQ(document.facts().initialTempo, 60);
    EXPECT_EQ(document.trackInfoCache, "kept");
    workspace.checkModifiedOutside(document);  // the new time is stored
    EXPECT_EQ(host.messages.size(), 1u);
}

TEST_F(DocumentTest, AReloadThatFailsKeepsTheLastFacts) {
    const std::string path = song("spoilt.mid", SmfBuilder(0, 96).tempo(1000000).bytes());
    Document& document = openDocument(path);
    writeFile(path, {'j', 'u', 'n', 'k'});
    struct utimbuf times {2000, 2000};
    ::utime(path.c_str(), &times);
    workspace.checkModifiedOutside(document);
    EXPECT_EQ(document.errorText(), "Not a valid midi file");
    // 60 bpm differs from the default of 120, so this tells kept facts from ones that were reset.
    EXPECT_EQ(document.facts().initialTempo, 60);
}

TEST_F(DocumentTest, DeleteAsksAndClosesTheDocument) {
    const std::string path = song("doomed.mid", SmfBuilder(0, 96).bytes());
    Document& document = openDocument(path);
    host.answer = app::Answer::No;
    // The command returns true although the answer is No: the result does not say whether the file
    // was deleted.
    ASSERT_TRUE(app::runDocumentCommand(workspace, document, Id::Delete));
    EXPECT_TRUE(fileExists(path));
    EXPECT_EQ(host.questions, std::vector<std::string>{"Really delete " + path + "?"});
    host.answer = app::Answer::Yes;
    // This closes the document, so afterwards the test looks only at the disk and the workspace,
    // not at the reference.
    app::runDocumentCommand(workspace, document, Id::Delete);
    EXPECT_FALSE(fileExists(path));
    EXPECT_TRUE(workspace.documents().empty());
}

TEST_F(DocumentTest, RiffMidiIsKnownByItsTags) {
    const Bytes inner = SmfBuilder(0, 96).bytes();
    // "RIFF" is followed by four size bytes and then "RMID" at offset 8. The size is left at zero
    // and the file is still recognised, so the tags decide.
    Bytes riff = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'R', 'M', 'I', 'D'};
    const std::string riffPath = song("song.rmi", SmfBuilder(0, 96).prefix(riff).bytes());
    EXPECT_TRUE(app::isRiffMidi(riffPath));
    EXPECT_FALSE(app::isRiffMidi(song("plain.mid", inner)));
    // A file that does not exist is reported as not being RIFF MIDI.
    EXPECT_FALSE(app::isRiffMidi(dir.file("absent.rmi")));
}

}  // namespace
