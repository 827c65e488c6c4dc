/*
 * Checks the one-line descriptions of a song's tracks, built either from a file's path or from an
 * open document. Both give a line per track with its number, channel, title and program, as far as
 * the track has them. They differ in the title: the path form passes on the bytes of the file, the
 * document form decodes them to UTF-8. Small songs made with SmfBuilder provide the tracks, and
 * the expected lines are compared to the last blank.
 */
#include "app/core/track_descriptions.h"

#include "tests/app_core/app_fixture.h"

namespace {

using Lines = std::vector<std::string>;

class TrackDescriptions : public AppTest {};

// Channels are counted from 0 in the file and from 1 in the text, so 2 shows as 3 and 9 as 10, the
// drums. A track with notes on two channels is "multi" and names no program; one without channel
// events shows "-". The blank after a title stays even when nothing follows, and the byte E9 comes
// through undecoded.
TEST_F(TrackDescriptions, NameEachTracksChannelTitleAndProgram) {
    const std::string path = song("tracks.mid", SmfBuilder(1, 96)
                                                    .track()
                                                    .tempo(500000)
                                                    .track()
                                                    .text(3, "Strings")
                                                    .program(2, 40)
                                                    .noteOn(2, 60, 90)
                                                    .track()
                                                    .noteOn(9, 36, 90)
                                                    .track()
                                                    .noteOn(0, 60, 90)
                                                    .noteOn(1, 62, 90)
                                                    .track()
                                                    .text(3, "Caf\xE9")
                                                    .bytes());
    EXPECT_EQ(app::trackDescriptions(path),
              (Lines{"Track 1 Channel - Tempotrack",
                     "Track 2 Channel 3 Title \"Strings\"  Program Violin",
                     "Track 3 Channel 10 Program GM Drums", "Track 4 Channel multi",
                     "Track 5 Channel - Title \"Caf\xE9\" "}));
}

// The Sort Tracks dialog shows the titles as the document reads them: "Café"
// in Windows-1252 and a Cyrillic title in Windows-1251, each decided per song.
TEST_F(TrackDescriptions, OfADocumentShowTheTitlesInItsEncoding) {
    const struct {
        const char* bytes;
        const char* shown;
    } cases[] = {
        {"Caf\xE9 cr\xE8me br\xFBl\xE9"
         "e",
         "Caf\xC3\xA9 cr\xC3\xA8me br\xC3\xBBl\xC3\xA9"
         "e"},
        {"\xCF\xE5\xF1\xED\xFF \xEE \xEB\xFE\xE1\xE2\xE8",  // Песня о любви
         "\xD0\x9F\xD0\xB5\xD1\x81\xD0\xBD\xD1\x8F \xD0\xBE \xD0\xBB\xD1\x8E\xD0\xB1\xD0\xB2"
         "\xD0\xB8"},
    };
    for (const auto& c : cases) {
        const std::string path = song(
            "titled.mid", SmfBuilder(1, 96).track().tempo(500000).track().text(3, c.bytes).bytes());
        // Both songs use the same file name, so each round writes the file anew before opening it.
        app::Document& document = openDocument(path);
        // The list counts from 0, so at(1) is Track 2, the one with the title; at() also throws if
        // the list is too short.
        EXPECT_EQ(app::trackDescriptions(document).at(1),
                  "Track 2 Channel - Title \"" + std::string(c.shown) + "\" ")
            << document.textEncoding().name;
    }
}

// The track has a tempo like the first track of the song above, but its title decides: the word
// Tempotrack is left out.
TEST_F(TrackDescriptions, AFirstTrackWithANameIsNoTempoTrack) {
    const std::string path =
        song("named.mid", SmfBuilder(1, 96).track().text(3, "Intro").tempo(500000).bytes());
    EXPECT_EQ(app::trackDescriptions(path), Lines{"Track 1 Channel - Title \"Intro\" "});
}

// The reset stands in track 1 and the program in track 2, so the sound set must be found for the
// whole song before a track is named. Controller 0 selects the bank: with its value 8, program 0
// becomes "GrndPnoK".
TEST_F(TrackDescriptions, ProgramsAreNamedInTheSongsSoundSet) {
    const Bytes gsReset = {0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x7F, 0x00, 0x41, 0xF7};
    const std::string path = song("gs.mid", SmfBuilder(1, 96)
                                                .track()
                                                .sysex(gsReset)
                                                .track()
                                                .control(0, 0, 8)
                                                .program(0, 0)
                                                .noteOn(0, 60, 90)
                                                .bytes());
    EXPECT_EQ(app::trackDescriptions(path),
              (Lines{"Track 1 Channel - Tempotrack", "Track 2 Channel 1 Program GrndPnoK"}));
}

// Of 300 tracks the first 255 are kept and the rest dropped, as the number in the last line shows.
// A track with no events still gets a line, here without a blank at its end.
TEST_F(TrackDescriptions, AtMost255TracksAreOffered) {
    SmfBuilder many(1, 96);
    for (int i = 0; i < 300; ++i) many.track();
    const Lines lines = app::trackDescriptions(song("many.mid", many.bytes()));
    ASSERT_EQ(lines.size(), size_t(app::kMostSortedTracks));
    EXPECT_EQ(lines.back(), "Track 255 Channel -");
}

// Both a missing file and one too short to be a MIDI file give an empty list, so callers must
// expect no lines at all.
TEST_F(TrackDescriptions, ASongThatCannotBeReadHasNone) {
    EXPECT_TRUE(app::trackDescriptions(dir.file("missing.mid")).empty());
    EXPECT_TRUE(app::trackDescriptions(song("text.mid", {'h', 'i'})).empty());
}

}  // namespace
