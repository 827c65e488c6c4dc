// The karaoke tools and the chord guesser on damaged songs: each answers
// with a status and never crashes or hangs.
#include <gtest/gtest.h>

#include "tests/support/karaoke_song.h"
#include "tests/support/smf_builder.h"
#include "tests/support/tool_run.h"

namespace {

// A well-formed song that gives the damage many places to land: karaoke headers, texts, lyrics,
// system exclusive, notes and a pitch bend.
Bytes wildKaraoke() {
    SmfBuilder song(1, 120);
    song.track()
        .text(3, "Soft karaoke")
        .text(1, "@KMIDI KARAOKE FILE")
        .tempo(500000)
        .timeSignature(4, 2);
    song.track().text(3, "Words").text(1, "@TSong");
    // The same song carries words both as text events (type 1) and, in the next track, as lyric
    // events (type 5). An empty syllable and one with both marks are among them.
    addSyllables(song, 1, {{0, "\\Hel"}, {120, "lo "}, {240, "/"}, {360, ""}, {480, "\\/x"}});
    addSyllables(song, 5, countedSyllables(20));
    // The system exclusive message is built like those of the -farfisa flavour, here with the
    // single letter A (41) before the closing F7.
    song.track()
        .sysex({0x00, 0x20, 0x0B, 0x10, 0x7D, 0x41, 0xF7})
        .program(1, 3)
        .noteOn(1, 60, 90)
        .delta(2000)
        .noteOff(1, 60)
        .pitchBend(1, 100);
    return song.bytes();
}

TEST(DamagedInput, EveryToolAnswersWithAStatus) {
    const Bytes song = wildKaraoke();
    const std::vector<std::vector<std::string>> tools = {{"sqlyric"},
                                                         {"sqlyric", "-farfisa"},
                                                         {"sqlyric", "-generalmusic"},
                                                         {"sqsing"},
                                                         {"sqharmony", "-half", "-v"}};
    TempDir dir;
    const std::string in = dir.file("in.kar");
    const std::string out = dir.file("out.mid");
    // Every third byte is enough to reach all parts of the file; each position gives three songs,
    // and each song goes through all five command lines.
    for (size_t at = 0; at < song.size(); at += 3) {
        // Zero, the largest MIDI data byte, and FF, which as a status byte begins a meta event.
        for (uint8_t value : {uint8_t(0x00), uint8_t(0x7F), uint8_t(0xFF)}) {
            Bytes damaged = song;
            damaged[at] = value;
            // At position 0 this leaves a file of one byte, at 3 one of four, so songs cut off
            // within the header are tried as well.
            if (value == 0x00) damaged.resize(at + 1);  // and cut off there
            writeFile(in, damaged);
            // Taken by value, so the file names added below do not pile up in the table.
            for (std::vector<std::string> argv : tools) {
                argv.push_back(in);
                argv.push_back(out);
                const ToolResult r = runTool(argv);
                // The output file is not looked at; success and a reported failure are equally
                // good answers to a damaged song.
                EXPECT_TRUE(r.status == 0 || r.status == 1) << argv[0] << " at " << at;
            }
        }
    }
}

}  // namespace
