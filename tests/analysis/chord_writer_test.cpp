/*
 * Checks the copy of a song that ChordWriter makes with a given list of chords. Each test builds a
 * small song, sends it through tool::convert and reads the copy back as lines of text, one an
 * event, with track and tick in front. In format 0 the chords stand among the song's own events,
 * in format 1 they get a track of their own, and a format 2 song is copied without them.
 */
#include "analysis/chord_writer.h"

#include <gtest/gtest.h>

#include "tests/support/event_recorder.h"
#include "tests/support/smf_builder.h"
#include "tests/support/tool_run.h"
#include "tools/frame/conversion.h"

namespace {

// Track lengths depend on running status, which the copy may use differently.
std::vector<std::string> withoutLengths(std::vector<std::string> lines) {
    // The search from column 11 starts behind "trackStart ", so it finds the space after the track
    // number and the cut leaves "trackStart 1". A line without a further space stays whole.
    for (std::string& line : lines)
        if (line.rfind("trackStart", 0) == 0) line = line.substr(0, line.find(' ', 11));
    return lines;
}

std::vector<std::string> writeChords(const Bytes& song, const std::vector<Chord>& chords, int type,
                                     bool* complete = nullptr) {
    TempDir dir;
    writeFile(dir.file("in.mid"), song);
    ChordWriter writer(dir.file("in.mid").c_str(), chords);
    writer.setTextType(type);
    EXPECT_EQ(tool::convert(writer, dir.file("in.mid").c_str(), dir.file("out.mid").c_str()), 0);
    // Whether every chord found its place is known once the conversion has run, so it is asked
    // after it.
    if (complete) *complete = writer.allInserted();
    return withoutLengths(recordEvents(dir.file("out.mid")));
}

// Shape 0 is minor and 1 is major: root 9 with shape 0 reads Am. A root of -1 stands for no chord
// and is written as [?].
Chord chord(uint32_t tick, int root, int shape) {
    return {tick, int8_t(root), uint8_t(shape)};
}

TEST(ChordWriter, PutsTheChordsOfAFormat0SongAtTheirTicks) {
    SmfBuilder song(0, 480);
    song.track()
        .noteOn(0, 60, 90)
        .delta(1000)
        .noteOff(0, 60)
        .delta(2840)
        .noteOn(0, 62, 90)
        .delta(100)
        .noteOff(0, 62);
    bool complete = false;
    const std::vector<std::string> lines = writeChords(
        song.bytes(), {chord(0, 0, 1), chord(1920, 9, 0), chord(3840, -1, 0)}, 6, &complete);
    // The chord at 1920 falls in the gap between the events at 1000 and 3840 and gets a tick of
    // its own. At 0 and 3840, where a note starts, the chord follows the note.
    const std::vector<std::string> expected = {"header 0 1 480",
                                               "trackStart 1",
                                               "1 0 noteOn 0 60 90",
                                               "1 0 text 6 marker '[C]'",
                                               "1 1000 noteOff 0 60 0",
                                               "1 1920 text 6 marker '[Am]'",
                                               "1 3840 noteOn 0 62 90",
                                               "1 3840 text 6 marker '[?]'",
                                               "1 3940 noteOff 0 62 0",
                                               "1 3940 endOfTrack",
                                               "trackEnd 1",
                                               "endOfFile"};
    EXPECT_EQ(lines, expected);
    EXPECT_TRUE(complete);
}

TEST(ChordWriter, PutsAChordAtTheSongsLastTickBeforeTheEndOfTrack) {
    SmfBuilder song(0, 480);
    song.track().delta(1920).noteOn(0, 60, 90).noteOff(0, 60);
    const std::vector<std::string> lines =
        writeChords(song.bytes(), {chord(0, 0, 1), chord(1920, 2, 0)}, 1);
    ASSERT_GE(lines.size(), 4u);
    // Counted from the back, because trackEnd and endOfFile close the list: the end of track is
    // third from last and the chord just before it.
    EXPECT_EQ(lines[lines.size() - 4], "1 1920 text 1 text '[Dm]'");
    EXPECT_EQ(lines[lines.size() - 3], "1 1920 endOfTrack");
}

TEST(ChordWriter, WritesALateChordAtOnceInsteadOfDroppingTheRest) {
    SmfBuilder song(0, 480);
    song.track().noteOn(0, 60, 90).delta(3000).noteOff(0, 60).delta(1000).noteOff(0, 61);
    // The chord for 960 comes after the one for 1920 in the list, when its tick has passed. It is
    // written at 1920, and the one for 3840 still lands on its own tick.
    const std::vector<std::string> lines = writeChords(
        song.bytes(), {chord(0, 0, 1), chord(1920, 7, 1), chord(960, 5, 1), chord(3840, 4, 0)}, 5);
    std::vector<std::string> texts;
    for (const std::string& line : lines)
        if (line.find(" text 5 ") != std::string::npos) texts.push_back(line);
    const std::vector<std::string> expected = {
        "1 0 text 5 lyric '[C]'", "1 1920 text 5 lyric '[G]'", "1 1920 text 5 lyric '[F]'",
        "1 3840 text 5 lyric '[Em]'"};
    EXPECT_EQ(texts, expected);
}

TEST(ChordWriter, GivesAFormat1SongATrackOfChordsAtTheEnd) {
    SmfBuilder song(1, 96);
    song.track().tempo(500000);
    song.track().noteOn(1, 60, 90).delta(800).noteOff(1, 60);
    const std::vector<std::string> lines =
        writeChords(song.bytes(), {chord(0, 0, 1), chord(384, 11, 0)}, 6);
    ASSERT_GE(lines.size(), 7u);
    // Two tracks in the song and one of chords make 3 in the header.
    EXPECT_EQ(lines[0], "header 1 3 96");
    const std::vector<std::string> tail(lines.end() - 7, lines.end());
    EXPECT_EQ(tail[0], "trackStart 3");
    // The added track ends with its last chord at 384, although the song itself runs to 800.
    const std::vector<std::string> expected = {"3 0 text 3 trackname 'Chords guessed by sqharmony'",
                                               "3 0 text 6 marker '[C]'",
                                               "3 384 text 6 marker '[Bm]'",
                                               "3 384 endOfTrack",
                                               "trackEnd 3",
                                               "endOfFile"};
    EXPECT_EQ(std::vector<std::string>(tail.begin() + 1, tail.end()), expected);
}

TEST(ChordWriter, CopiesFormat2SongsAndEmptyListsUnchanged) {
    SmfBuilder format2(2, 96);
    format2.track().noteOn(1, 60, 90).delta(800).noteOff(1, 60);
    SmfBuilder format1(1, 96);
    format1.track().noteOn(1, 60, 90).delta(800).noteOff(1, 60);
    for (const Bytes& song : {format2.bytes(), format1.bytes()}) {
        TempDir dir;
        writeFile(dir.file("in.mid"), song);
        // The format 2 song is given a chord, to show that it is left out. The format 1 song is
        // given none, to show that no empty chord track is added.
        const std::vector<Chord> chords =
            song == format2.bytes() ? std::vector<Chord>{chord(0, 0, 1)} : std::vector<Chord>{};
        EXPECT_EQ(writeChords(song, chords, 6), withoutLengths(recordEvents(dir.file("in.mid"))));
    }
}

}  // namespace
