/*
 * Runs three command-line tools on MIDI files that are broken at random or have no header at all,
 * and checks the exit status and the files left behind. One small song is built once. Each round
 * damages a fresh copy of its bytes, and each tool run gets that copy in a folder of its own, so a
 * stray file can be blamed on a single run.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "tests/file_tools/track_events.h"

namespace {

SmfBuilder sampleSong() {
    SmfBuilder song(1, 96);
    song.text(3, "Tempo").tempo(500000).timeSignature(4, 2);
    song.track()
        .text(3, "Piano")
        .program(0, 0)
        .control(0, 7, 100)
        .delta(10)
        .noteOn(0, 60, 100)
        .delta(48)
        .noteOff(0, 60)
        .sysex({0x41, 0x10, 0x42, 0x12, 0xF7});
    song.track().text(1, "words").delta(5).text(5, "la").noteOn(9, 36, 90).delta(3).noteOff(9, 36);
    return song;
}

std::vector<std::string> filesIn(const TempDir& dir) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
        names.push_back(entry.path().filename().string());
    // A directory iterator promises no order; sorting makes the list the same from run to run.
    std::sort(names.begin(), names.end());
    return names;
}

// Each damaged copy goes through every tool; none may crash, fail to end or
// write anything but its named output.
TEST(DamagedInput, EveryToolEndsAndWritesOnlyItsOutput) {
    const Bytes original = sampleSong().bytes();
    const std::vector<std::vector<std::string>> runs = {
        {"sqclone", "-resolution", "480"},
        {"sqclone", "-igntrack", "2", "-tracks"},
        {"sqorder", "-order", "3", "2", "-moveempty", "-channel"},
        {"sqorder", "-track"},
        {"sqlabel", "-set", "2", "New", "-tracks"}};
    // A fixed seed gives the same damage each time, so the round number in a failure message is
    // enough to repeat it.
    std::mt19937 random(11);
    for (int round = 0; round < 150; ++round) {
        Bytes bytes = original;
        const int changes = 1 + int(random() % 4);
        // Two changes may hit the same place or write the value already there, so a copy can
        // differ in fewer bytes than were drawn.
        for (int c = 0; c < changes; ++c) bytes[random() % bytes.size()] = uint8_t(random());
        // The new length lies between 0 and one less than the full size, so a cut copy may even be
        // empty.
        if (round % 5 == 0) bytes.resize(random() % bytes.size());
        for (const std::vector<std::string>& run : runs) {
            TempDir dir;
            writeFile(dir.file("in.mid"), bytes);
            std::vector<std::string> argv = run;
            argv.push_back(dir.file("in.mid"));
            argv.push_back(dir.file("out.mid"));
            const ToolResult r = runTool(argv);
            // Refusing a damaged song with status 1 is as good as converting it with 0.
            ASSERT_TRUE(r.status == 0 || r.status == 1) << run[0] << " round " << round;
            for (const std::string& name : filesIn(dir))
                ASSERT_TRUE(name == "in.mid" || name == "out.mid") << run[0] << " wrote " << name;
            ASSERT_EQ(readFileBytes(dir.file("in.mid")), bytes) << run[0] << " round " << round;
        }
    }
}

TEST(DamagedInput, AFileWithoutAHeaderLeavesNoOutput) {
    for (const char* tool : {"sqclone", "sqorder", "sqlabel"}) {
        TempDir dir;
        writeFile(dir.file("in.mid"), Bytes(40, 'x'));
        const ToolResult r = runTool({tool, dir.file("in.mid"), dir.file("out.mid")});
        EXPECT_EQ(r.status, 1) << tool;
        EXPECT_FALSE(fileExists(dir.file("out.mid"))) << tool;
        EXPECT_EQ(r.err.find("output written"), std::string::npos) << tool;
    }
}

}  // namespace
