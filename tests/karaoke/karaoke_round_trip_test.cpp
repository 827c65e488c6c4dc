// A karaoke song taken to lyrics by sqlyric and back by sqsing.
#include <gtest/gtest.h>

#include "tests/support/event_recorder.h"
#include "tests/support/karaoke_song.h"
#include "tests/support/smf_builder.h"
#include "tests/support/tool_run.h"

namespace {

// Three paragraphs of two lines of four syllables, one syllable a quarter.
std::vector<Syllable> karaokeWords() {
    std::vector<Syllable> words;
    uint32_t tick = 480;
    for (int paragraph = 0; paragraph < 3; ++paragraph)
        for (int line = 0; line < 2; ++line)
            for (int i = 0; i < 4; ++i) {
                std::string text = i == 3 ? "end" : "s" + std::to_string(i) + " ";
                if (i == 0) text = (line == 0 ? "\\" : "/") + text;
                words.push_back({tick, text});
                tick += 480;
            }
    words[5].text = "gr\xFC\xDF ";        // Latin-1
    words[9].text = "\x82\xA0\x88\xF7 ";  // Shift-JIS
    words[14].text = "\xE6\x97\xA5 ";     // UTF-8
    return words;
}

Bytes karaokeSong() {
    SmfBuilder song(1, 480);
    song.track().text(3, "Soft karaoke").text(1, "@KMIDI KARAOKE FILE").tempo(500000);
    song.track().text(3, "Words").text(1, "@LENGL").text(1, "@TSong").text(1, "@TSomebody");
    addSyllables(song, 1, karaokeWords());
    song.track().text(3, "Melody").program(0, 52).noteOn(0, 48, 80).delta(12000).noteOff(0, 48);
    return song.bytes();
}

// The syllables of the karaoke file's words track: texts not beginning with "@".
std::vector<Syllable> wordsOf(const std::string& path) {
    std::vector<Syllable> words;
    for (const std::string& line : textLines(recordEvents(path), 1)) {
        const size_t quote = line.find('\'');
        const std::string text = line.substr(quote + 1, line.size() - quote - 2);
        if (text.rfind('@', 0) == 0) continue;
        words.push_back({uint32_t(std::stoul(line.substr(line.find(' ') + 1))), text});
    }
    return words;
}

std::vector<std::string> asLines(const std::vector<Syllable>& syllables) {
    std::vector<std::string> out;
    for (const Syllable& s : syllables) out.push_back(std::to_string(s.tick) + " " + s.text);
    return out;
}

TEST(KaraokeRoundTrip, BringsTheWordsBackAtTheirTicks) {
    const std::vector<Syllable> source = karaokeWords();
    // What the trip changes: a lone line feed is only a line end to sqsing,
    // so the paragraphs come back as sqsing makes them, three lines at most;
    // the line starts go \ / \ / \ / and come back \ / / \ / /.
    std::vector<Syllable> regrouped = source;
    for (size_t line : {2, 4}) regrouped[line * 4].text[0] = '/';
    regrouped[12].text[0] = '\\';
    // General Music has no paragraph mark, keeps its bar as a syllable of its
    // own and its continuation marks.
    std::vector<Syllable> generalMusic;
    for (const Syllable& s : source) {
        std::string text = s.text;
        if (text[0] == '\\') text.erase(0, 1);
        if (text[0] == '/') {
            generalMusic.push_back({s.tick, "|"});
            text.erase(0, 1);
        }
        if (text == "end") text += '_';
        generalMusic.push_back({s.tick, text});
    }
    generalMusic[0].text = "\\" + generalMusic[0].text;

    struct Case {
        const char* flavour;
        std::vector<Syllable> words;
    };
    const Case cases[] = {{"-cakewalk", regrouped},
                          {"-tune1000", regrouped},
                          {"-cakewalk3", regrouped},
                          {"-generalmusic", generalMusic}};
    for (const Case& c : cases) {
        TempDir dir;
        writeFile(dir.file("song.kar"), karaokeSong());
        ASSERT_EQ(
            runTool({"sqlyric", c.flavour, dir.file("song.kar"), dir.file("lyrics.mid")}).status,
            0);
        const ToolResult back = runTool({"sqsing", dir.file("lyrics.mid"), dir.file("back.kar")});
        ASSERT_EQ(back.status, 0) << c.flavour << back.out << back.err;
        EXPECT_EQ(asLines(wordsOf(dir.file("back.kar"))), asLines(c.words)) << c.flavour;
    }
}

TEST(KaraokeRoundTrip, FindsNoWordsInFarfisaLyrics) {
    TempDir dir;
    writeFile(dir.file("song.kar"), karaokeSong());
    ASSERT_EQ(runTool({"sqlyric", "-farfisa", dir.file("song.kar"), dir.file("lyrics.mid")}).status,
              0);
    const ToolResult back = runTool({"sqsing", dir.file("lyrics.mid"), dir.file("back.kar")});
    EXPECT_EQ(back.status, 1);
    EXPECT_EQ(back.out, dir.file("lyrics.mid") + ": no lyrics found\n");
}

}  // namespace
