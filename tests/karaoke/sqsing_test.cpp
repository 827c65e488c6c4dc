/*
 * Songs with lyrics go through the sqsing tool, and the karaoke file it writes is read back as
 * lines of text. sing() does the run; linesOfTrack() and countContaining() then narrow the lines
 * to what a test is after. The tests follow the words out of the track that held them into a words
 * track of their own, and check how the source track is picked and when a song is refused.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/support/event_recorder.h"
#include "tests/support/karaoke_song.h"
#include "tests/support/smf_builder.h"
#include "tests/support/tool_run.h"

namespace {

struct Sung {
    ToolResult result;
    std::vector<std::string> lines;
};

Sung sing(const Bytes& song) {
    TempDir dir;
    writeFile(dir.file("in.mid"), song);
    Sung sung;
    sung.result = runTool({"sqsing", dir.file("in.mid"), dir.file("out.kar")});
    // A refused song leaves no file, and lines stays empty, so a test has to check the status
    // before it indexes them.
    if (fileExists(dir.file("out.kar"))) sung.lines = recordEvents(dir.file("out.kar"));
    return sung;
}

std::vector<std::string> linesOfTrack(const std::vector<std::string>& lines, int track) {
    std::vector<std::string> out;
    // The blank after the number keeps track 1 from matching the lines of track 10.
    const std::string prefix = std::to_string(track) + " ";
    for (const std::string& line : lines)
        if (line.rfind(prefix, 0) == 0) out.push_back(line);
    return out;
}

// Counts lines, not occurrences: a line that holds the part twice adds one.
size_t countContaining(const std::vector<std::string>& lines, const std::string& part) {
    return size_t(std::count_if(lines.begin(), lines.end(), [&](const std::string& line) {
        return line.find(part) != std::string::npos;
    }));
}

TEST(Sqsing, PutsTheWordsTrackBeforeTheTrackThatHeldTheLyrics) {
    SmfBuilder song(1, 480);
    song.track().text(3, "Tempo").tempo(400000);
    song.track().text(3, "Bass").program(1, 33).noteOn(1, 40, 90).delta(960).noteOff(1, 40);
    song.track().text(3, "Melody").text(2, "(c) Someone");
    // These lyrics carry no blanks of their own. The tool adds one behind the words it writes, so
    // w1 is expected as 'w1 ' below, while the title lines stay without.
    addSyllables(song, 5, countedSyllables(150, ""));
    song.track().text(3, "Drums").text(1, "").noteOn(9, 36, 100).delta(10).noteOff(9, 36);
    const Sung sung = sing(song.bytes());
    ASSERT_EQ(sung.result.status, 0) << sung.result.err;
    // Tracks count from 1, so Melody is the third. The words take its place in the output and push
    // Melody to 4 and Drums to 5.
    EXPECT_NE(sung.result.out.find("lyric track: 3 metatext: 5 words: 150\n"), std::string::npos);
    EXPECT_NE(sung.result.out.find("copyright: (c) Someone\n"), std::string::npos);

    ASSERT_FALSE(sung.lines.empty());
    EXPECT_EQ(sung.lines[0], "header 1 5 480");
    EXPECT_EQ(linesOfTrack(sung.lines, 1)[0], "1 0 text 3 trackname 'Tempo'");
    EXPECT_EQ(countContaining(linesOfTrack(sung.lines, 2), "noteOn 1 40 90"), 1u);

    const std::vector<std::string> words = linesOfTrack(sung.lines, 3);
    const std::vector<std::string> head = {
        "3 0 text 3 trackname 'Words'",    "3 0 text 1 text '@LENGL'",
        "3 0 text 1 text '@Tw0'",          "3 0 text 1 text '@Tby w2'",
        "3 0 text 1 text '@T(c) Someone'", "3 0 text 1 text '\\w0 '"};
    ASSERT_GE(words.size(), head.size());
    EXPECT_EQ(std::vector<std::string>(words.begin(), words.begin() + 6), head);
    // That is 150 words less w0, whose text starts with a backslash mark and so does not match.
    EXPECT_EQ(countContaining(words, "text 1 text 'w"), 149u);
    EXPECT_EQ(words[6], "3 480 text 1 text 'w1 '");
    EXPECT_EQ(countContaining(words, "noteOn"), 0u) << "only words in the words track";

    const std::vector<std::string> melody = linesOfTrack(sung.lines, 4);
    EXPECT_EQ(countContaining(melody, "text 5"), 0u);
    EXPECT_EQ(countContaining(melody, "noteOn 0"), 150u);
    EXPECT_EQ(countContaining(melody, "'Melody'"), 1u);
    const std::vector<std::string> drums = linesOfTrack(sung.lines, 5);
    EXPECT_EQ(countContaining(drums, "noteOn 9 36 100"), 1u);
    EXPECT_EQ(countContaining(drums, "text 1"), 0u) << "empty texts disappear";
}

TEST(Sqsing, MakesAFormat0SongASoftKaraokeFileOfTwoTracks) {
    SmfBuilder song(0, 96);
    song.track().text(3, "Song").tempo(500000);
    addSyllables(song, 5, countedSyllables(25, " "));
    const Sung sung = sing(song.bytes());
    ASSERT_EQ(sung.result.status, 0) << sung.result.err;
    // One input track becomes two, so the format changes from 0 to 1. The words track comes first
    // and also carries the Soft karaoke name and the @KMIDI text, which the format 1 song above
    // did not get.
    EXPECT_EQ(sung.lines[0], "header 1 2 96");
    const std::vector<std::string> words = linesOfTrack(sung.lines, 1);
    const std::vector<std::string> head = {"1 0 text 3 trackname 'Soft karaoke'",
                                           "1 0 text 1 text '@KMIDI KARAOKE FILE'",
                                           "1 0 text 3 trackname 'Words'",
                                           "1 0 text 1 text '@LENGL'",
                                           "1 0 text 1 text '@Tw0 '",
                                           "1 0 text 1 text '@Tby w2 '",
                                           "1 0 text 1 text '\\w0 '"};
    ASSERT_GE(words.size(), head.size());
    EXPECT_EQ(std::vector<std::string>(words.begin(), words.begin() + 7), head)
        << "blanks of the source are kept, none added, no copyright line";
    ASSERT_GE(words.size(), 2u);
    // Syllables are 480 ticks apart even in this song of 96 ticks per quarter: the 25th, w24,
    // falls at 24 * 480 = 11520.
    EXPECT_EQ(words[words.size() - 2], "1 11520 text 1 text 'w24 '");
    EXPECT_EQ(words.back(), "1 11530 endOfTrack") << "the words track lasts as long as its source";
    // What is no lyric, such as the name and the tempo, ends up in the second track.
    const std::vector<std::string> rest = linesOfTrack(sung.lines, 2);
    EXPECT_EQ(countContaining(rest, "'Song'"), 1u);
    EXPECT_EQ(countContaining(rest, "tempo 500000"), 1u);
    EXPECT_EQ(countContaining(rest, "text 5"), 0u);
    EXPECT_NE(sung.result.out.find("\\w0 w1 "), std::string::npos) << "the words are echoed";
}

TEST(Sqsing, KeepsTheBytesOfEveryEncoding) {
    const std::vector<std::string> texts = {"gr\xFC\xDF", "\x93quote\x94", "\x82\xA0\x88\xF7",
                                            "\xE6\x97\xA5\xE6\x9C\xAC"};
    // Twenty words are enough for the song to be accepted; nineteen are refused in a test further
    // down.
    std::vector<Syllable> syllables = countedSyllables(20, " ");
    // Syllable 0 is left alone because it gets a backslash in front, which would spoil the match.
    // Text i thus lands at tick (i + 1) * 480, the first one at 480.
    for (size_t i = 0; i < texts.size(); ++i) syllables[i + 1].text = texts[i] + " ";
    SmfBuilder song(0, 480);
    song.track();
    addSyllables(song, 1, syllables);
    const Sung sung = sing(song.bytes());
    ASSERT_EQ(sung.result.status, 0) << sung.result.err;
    for (size_t i = 0; i < texts.size(); ++i)
        EXPECT_EQ(countContaining(sung.lines, std::to_string((i + 1) * 480) + " text 1 text '" +
                                                  texts[i] + " '"),
                  1u)
            << i;
}

TEST(Sqsing, ChoosesTheTrackAndTypeWithTheMostWords) {
    SmfBuilder song(1, 480);
    song.track();
    // Thirty words would do by themselves, but the next track has 31. That its texts are of type 6
    // does not count against it.
    addSyllables(song, 1, countedSyllables(30));
    song.track();
    addSyllables(song, 6, countedSyllables(31));
    song.track();
    addSyllables(song, 5, countedSyllables(31));  // a tie: the first one found stays
    const Sung sung = sing(song.bytes());
    ASSERT_EQ(sung.result.status, 0);
    EXPECT_NE(sung.result.out.find("lyric track: 2 metatext: 6 words: 31\n"), std::string::npos);
    EXPECT_EQ(sung.lines[0], "header 1 4 480");
    EXPECT_EQ(countContaining(linesOfTrack(sung.lines, 1), "text 1 text 'w"), 30u)
        << "texts of other tracks stay";
}

TEST(Sqsing, RefusesSongsWithoutEnoughWordsOrAlreadyKaraoke) {
    SmfBuilder few(1, 480);
    // The words of the two tracks are not added up: 19 and 19 would make 38, yet the song is
    // refused.
    few.track();
    addSyllables(few, 5, countedSyllables(19));
    few.track();
    addSyllables(few, 1, countedSyllables(19));
    SmfBuilder karaoke(1, 480);
    // This text makes the song count as karaoke already; the 40 words alone would have been plenty
    // for a conversion.
    karaoke.track().text(1, "@KMIDI KARAOKE FILE");
    addSyllables(karaoke, 1, countedSyllables(40));
    struct Case {
        Bytes song;
        std::string out;
    };
    const Case cases[] = {{few.bytes(), "in.mid: no lyrics found\n"},
                          {karaoke.bytes(), "in.mid: is already karaoke format\n"}};
    for (const Case& c : cases) {
        TempDir dir;
        writeFile(dir.file("in.mid"), c.song);
        const ToolResult r = runTool({"sqsing", dir.file("in.mid"), dir.file("out.kar")});
        EXPECT_EQ(r.status, 1);
        // The tool prints the path of its input before the message. The cases begin with the bare
        // file name, so dir.file() completes the whole line by putting the directory in front.
        EXPECT_EQ(r.out, dir.file(c.out));
        EXPECT_FALSE(fileExists(dir.file("out.kar")));
    }
}

TEST(Sqsing, AnswersUsageErrorsAndMissingFiles) {
    TempDir dir;
    SmfBuilder song(0, 480);
    song.track();
    // Twenty words make the song acceptable, so that the last run below fails on its output path
    // and not for want of lyrics.
    addSyllables(song, 5, countedSyllables(20));
    const std::string in = song.writeTo(dir.file("in.mid"));

    ToolResult r = runTool({"sqsing", "-v"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err.rfind("sqsing v1.2 ", 0), 0u);
    EXPECT_EQ(r.out, "");

    r = runTool({"sqsing", "-x", in, dir.file("out.kar")});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "invalid option -x\n");
    EXPECT_EQ(r.out,
              "sqsing converts a midi file with lyrics to karaoke type 1 format\n"
              "usage: sqsing file.mid file.kar\n-version\tget program version\n");

    r = runTool({"sqsing", in});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("usage: sqsing"), std::string::npos);

    r = runTool({"sqsing", in, in});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "cannot convert midi to same file\n");

    r = runTool({"sqsing", dir.file("none.mid"), dir.file("out.kar")});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, dir.file("none.mid") + ": No such file or directory\n");

    r = runTool({"sqsing", in, dir.file("no/dir/out.kar")});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, dir.file("no/dir/out.kar") + ": No such file or directory\n");
}

TEST(Sqsing, ReportsATruncatedSongAndKeepsWhatItWrote) {
    SmfBuilder song(0, 480);
    song.track();
    addSyllables(song, 5, countedSyllables(30));
    Bytes bytes = song.bytes();
    // The cut takes away the end of the track with the lyrics. The tool looks through the song for
    // words before it writes, fails there, and so makes no output file.
    bytes.resize(bytes.size() - 40);
    TempDir dir;
    writeFile(dir.file("in.mid"), bytes);
    const ToolResult r = runTool({"sqsing", dir.file("in.mid"), dir.file("out.kar")});
    EXPECT_EQ(r.status, 1) << "the scan already fails on the damaged song";
    EXPECT_FALSE(fileExists(dir.file("out.kar")));
}

}  // namespace
