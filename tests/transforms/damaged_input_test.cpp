// Every transform on damaged copies of one song: cut short anywhere, or with
// bytes changed at random. Each run must end with a status and, when it
// writes something, a file the reader takes whole.
#include <gtest/gtest.h>

#include <random>

#include "tests/support/event_recorder.h"
#include "tests/transforms/transform_run.h"
#include "transforms/random.h"

namespace {

// At 96 ticks per beat and 500000 microseconds per beat, the cut from 0.2 to 0.4 s in kRuns covers
// ticks 38.4 to 76.8, so note 64 at tick 48 starts inside it.
SmfBuilder sound() {
    SmfBuilder song(1, 96);
    song.tempo(500000).timeSignature(4, 2).delta(96).tempo(400000).delta(96).text(5, "la");
    song.track().program(0, 3).control(0, 7, 90).noteOn(0, 60, 100).delta(48);
    song.noteOn(0, 64, 90).pitchBend(0, 9000).delta(48).noteOff(0, 60).sysex({0x41, 0x10, 0xF7});
    song.delta(96).noteOff(0, 64).noteOn(9, 36, 127).delta(10).noteOff(9, 36).control(0, 7, 40);
    return song;
}

// The file names are left out here because runAll appends them to a copy of each entry.
const std::vector<std::vector<std::string>> kRuns = {
    {"sqslice", "-q", "-from", "0.2", "-till", "0.4"},
    {"sqramp", "-fadeout"},
    {"sqshift", "-q", "-note", "+3", "-volume", "=50%"},
    {"sqsweep", "-ch", "1", "-vo", "-loop", "-steptime", "50"},
    {"sqloosen"},
    {"sqlength", "-stretch", "150"},
    {"sqcrop"},
};

void runAll(const Bytes& bytes, const std::string& what) {
    TempDir dir;
    writeFile(dir.file("in.mid"), bytes);
    for (const std::vector<std::string>& options : kRuns) {
        // All runs share one output name. Without the removal, a tool that writes nothing would be
        // judged by the file of the tool before it.
        std::remove(dir.file("out.mid").c_str());
        std::vector<std::string> argv = options;
        argv.push_back(dir.file("in.mid"));
        argv.push_back(dir.file("out.mid"));
        const ToolResult r = runTool(argv);
        EXPECT_TRUE(r.status == 0 || r.status == 1) << options[0] << " " << what;
        // Without a header nothing is written; anything written must be whole.
        if (r.status == 0 && !readFileBytes(dir.file("out.mid")).empty()) {
            bool ok = false;
            recordEvents(dir.file("out.mid"), 0, &ok);
            EXPECT_TRUE(ok) << options[0] << " wrote a broken file for " << what;
        }
    }
}

TEST(DamagedInput, EveryTransformSurvivesASongCutShort) {
    const FixedSeed seed(1);
    const Bytes whole = sound().bytes();
    // Lengths run from the empty file in steps of 2. The lengths up to 12 also cut the header
    // chunk short, and the whole song is never among them.
    for (size_t length = 0; length < whole.size(); length += 2)
        runAll(Bytes(whole.begin(), whole.begin() + length), "cut at " + std::to_string(length));
}

TEST(DamagedInput, EveryTransformSurvivesChangedBytes) {
    const FixedSeed seed(1);
    const Bytes whole = sound().bytes();
    // The standard fixes the sequence of mt19937 for a given seed, so each round has the same
    // damage everywhere. Taking remainders keeps that, while library distributions may differ.
    std::mt19937 pick(20261222);
    for (int round = 0; round < 40; ++round) {
        Bytes damaged = whole;
        // The 14 header bytes stay intact. Two of the three changes may hit the same place, or
        // write the value already there, so a round can hold fewer than three real changes.
        for (int n = 0; n < 3; ++n) damaged[14 + pick() % (damaged.size() - 14)] = uint8_t(pick());
        runAll(damaged, "round " + std::to_string(round) + ": " + hex(damaged));
    }
}

}  // namespace
