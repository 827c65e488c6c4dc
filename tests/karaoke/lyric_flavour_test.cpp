/*
 * Checks how karaoke texts turn into the lyric events of each flavour, by what ends up in a
 * written MIDI file. The helper convert sends meta events through a LyricConverter into a file of
 * one track, reads it back with recordEvents and returns the events as lines. The first test runs
 * a table of marks and special texts through it, the second puts texts in several encodings
 * through it and expects their bytes unchanged.
 */
#include "karaoke/lyric_flavour.h"

#include <gtest/gtest.h>

#include "tests/support/event_recorder.h"
#include "tests/support/tool_run.h"

namespace {

// One meta event as the converter receives it. The track matters for names (type 3): the table
// expects one from track 2 to be dropped and one from track 1 to be kept.
struct Meta {
    int type;
    std::string text;
    int32_t track = 1;
};

// The events written for meta events at tick 0, as recordEvents lines.
std::vector<std::string> convert(const LyricFlavour& flavour, const std::vector<Meta>& metas) {
    TempDir dir;
    {
        // The block ends the life of the converter and then of the writer before the file is read.
        // No call here finishes the file, so reading it inside the block could meet an incomplete
        // one.
        MidiWriter writer(dir.file("out.mid").c_str());
        writer.header(0, 1, 480);
        writer.startTrack();
        LyricConverter converter(flavour, writer);
        for (const Meta& m : metas)
            converter.meta(m.type, uint32_t(m.text.size()),
                           reinterpret_cast<const uint8_t*>(m.text.data()), m.track);
    }
    std::vector<std::string> lines;
    // Only events at tick 0 are kept, without their leading numbers: "1 0 text 5 lyric 'Hel'"
    // becomes "text 5 lyric 'Hel'". The end of the track is left out because it is in every file
    // and no case is about it.
    for (const std::string& line : recordEvents(dir.file("out.mid")))
        if (line.rfind("1 0 ", 0) == 0 && line != "1 0 endOfTrack") lines.push_back(line.substr(4));
    return lines;
}

TEST(LyricConverter, WritesSyllablesAndMarksInEachFlavour) {
    struct Case {
        const char* what;
        const LyricFlavour& flavour;
        std::vector<Meta> in;
        std::vector<std::string> out;
    };
    // Marks count only at the start of a syllable. In the Cakewalk flavours "/" becomes a carriage
    // return and "\" a line feed, each an event of its own before the rest, so "/\a" gives three
    // events. General Music writes "/" as a bar, drops "\" and adds "_" after a final letter:
    // "Hel" becomes "Hel_", while "lo " and "a1" stay as they are. Farfisa drops both marks and
    // puts the syllable, 48 65 6C for "Hel", into a system exclusive message.
    const Case cases[] = {
        {"Cakewalk: a line mark before the syllable",
         kCakewalkFlavour,
         {{1, "/Hel"}},
         {"text 5 lyric '\r'", "text 5 lyric 'Hel'"}},
        {"Cakewalk: a paragraph mark",
         kCakewalkFlavour,
         {{1, "\\Hel"}},
         {"text 5 lyric '\n'", "text 5 lyric 'Hel'"}},
        {"Tune 1000 as Cakewalk",
         kTune1000Flavour,
         {{1, "/a"}, {1, "b "}},
         {"text 5 lyric '\r'", "text 5 lyric 'a'", "text 5 lyric 'b '"}},
        {"Cakewalk 3: markers, marks included",
         kCakewalk3Flavour,
         {{1, "\\Hel"}, {1, "/lo"}},
         {"text 6 marker '\n'", "text 6 marker 'Hel'", "text 6 marker '\r'", "text 6 marker 'lo'"}},
        {"General Music: continuation and bar",
         kGeneralMusicFlavour,
         {{1, "Hel"}, {1, "lo "}, {1, "/Hel"}, {1, "\\x"}, {1, "a1"}},
         {"text 5 lyric 'Hel_'", "text 5 lyric 'lo '", "text 5 lyric '|'", "text 5 lyric 'Hel_'",
          "text 5 lyric 'x_'", "text 5 lyric 'a1'"}},
        {"Farfisa: system exclusive, no marks",
         kFarfisaFlavour,
         {{1, "/\\Hel"}},
         {"sysex 00 20 0B 10 7D 48 65 6C F7"}},
        {"a slash alone: the mark and an empty syllable",
         kCakewalkFlavour,
         {{1, "/"}},
         {"text 5 lyric '\r'", "text 5 lyric ''"}},
        {"both marks",
         kCakewalkFlavour,
         {{1, "/\\a"}},
         {"text 5 lyric '\r'", "text 5 lyric '\n'", "text 5 lyric 'a'"}},
        {"marks elsewhere in a syllable stay",
         kCakewalkFlavour,
         {{1, "a/b\\"}},
         {"text 5 lyric 'a/b\\'"}},
        {"information texts and other tracks' names go",
         kCakewalkFlavour,
         {{1, "@KMIDI KARAOKE FILE"}, {1, "@T Song"}, {3, "Words", 2}, {3, "Song", 1}},
         {"text 3 trackname 'Song'"}},
        {"an empty text and other metas pass",
         kCakewalkFlavour,
         {{1, ""}, {5, "lyric"}, {6, "/mark"}, {2, "(c)"}},
         {"text 1 text ''", "text 5 lyric 'lyric'", "text 6 marker '/mark'",
          "text 2 copyright '(c)'"}},
        {"a syllable after a slash that looks like information stays",
         kGeneralMusicFlavour,
         {{1, "/@x"}},
         {"text 5 lyric '|'", "text 5 lyric '@x_'"}},
    };
    // The lists are compared whole, so an extra event or a changed order fails as well; the
    // description tells which case it was.
    for (const Case& c : cases) EXPECT_EQ(convert(c.flavour, c.in), c.out) << c.what;
}

TEST(LyricConverter, KeepsTheBytesOfEveryEncoding) {
    // Latin-1, Windows-1252, Shift-JIS with an F7 trail byte, UTF-8.
    const std::string texts[] = {"gr\xFC\xDF", "\x93quote\x94", "\x82\xA0\x88\xF7", "\xE6\x97\xA5"};
    for (const std::string& text : texts) {
        // The slash puts a line mark at index 0, so the text itself is at index 1. The two checks
        // below pass no mark and read index 0.
        EXPECT_EQ(convert(kCakewalkFlavour, {{1, "/" + text}})[1], "text 5 lyric '" + text + "'");
        EXPECT_EQ(convert(kCakewalk3Flavour, {{1, text}})[0], "text 6 marker '" + text + "'");
        // No "_" is expected here, because the last byte of each of these texts lies outside the
        // ASCII letters.
        EXPECT_EQ(convert(kGeneralMusicFlavour, {{1, text}})[0], "text 5 lyric '" + text + "'");
    }
    std::string hexText;
    // Room for a blank, two hex digits and the closing zero.
    char digits[4];
    // Read as unsigned char so that 82 prints as two digits; a negative char would widen to
    // FFFFFF82.
    for (unsigned char c : texts[2]) {
        std::snprintf(digits, sizeof digits, " %02X", c);
        hexText += digits;
    }
    // The expected line ends in "88 F7 F7": the trail byte of the last character, then the end of
    // the message.
    EXPECT_EQ(convert(kFarfisaFlavour, {{1, texts[2]}}),
              (std::vector<std::string>{"sysex 00 20 0B 10 7D" + hexText + " F7"}))
        << "an F7 inside the syllable does not end the message";
}

}  // namespace
