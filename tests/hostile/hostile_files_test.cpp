// Files as they come from the internet: each damaged file with what reading it
// must say, whether the read succeeds, and what a copy through sqmerge keeps.
#include <gtest/gtest.h>

#include "tests/support/event_recorder.h"
#include "tests/support/smf_builder.h"
#include "tests/support/tool_run.h"

namespace {

Bytes truncatedDownload() {
    Bytes b = SmfBuilder(1, 96).tempo(500000).track().noteOn(0, 60, 100).delta(96)
                  .noteOff(0, 60).noteOn(0, 62, 100).delta(96).noteOff(0, 62).bytes();
    b.resize(b.size() - 6);
    return b;
}

Bytes html() {
    const std::string page = "<!DOCTYPE html><html><body>404 Not Found</body></html>\n";
    return Bytes(page.begin(), page.end());
}

Bytes riffWithOddChunks() {
    const Bytes smf = SmfBuilder(0, 96).noteOn(0, 60, 1).delta(1).noteOff(0, 60).bytes();
    const std::string riff("RIFF\0\0\0\0RMIDLIST\3\0\0\0abc\0data", 28);
    Bytes b(riff.begin(), riff.end());
    for (uint8_t size : {uint8_t(smf.size()), uint8_t(0), uint8_t(0), uint8_t(0)}) b.push_back(size);
    for (uint8_t byte : smf) b.push_back(byte);
    return b;
}

Bytes fewerTracksAnnounced() {
    SmfBuilder s(1, 96);
    for (int t = 0; t < 64; ++t) s.track().noteOn(t % 16, 60, 1);
    return s.announceTracks(5).bytes();
}

Bytes hugeTrackLength() {
    return SmfBuilder(1, 96).noteOn(0, 60, 1).trackLength(300000000).bytes();
}

Bytes sysexWithoutLength() {
    return SmfBuilder(0, 96).sysexWithoutLength({0x43, 0x10, 0x4C, 0, 0, 0x7E, 0, 0xF7})
        .noteOn(0, 60, 1).bytes();
}

Bytes runningStatusAfterMeta() {
    return SmfBuilder(0, 96).noteOn(3, 60, 1).text(6, "verse").raw({0x00, 62, 1}).bytes();
}

Bytes brokenSequencerWrongLength() {
    // The track length is two bytes short: the end of track lies behind it.
    return SmfBuilder(0, 96).noteOn(0, 60, 1).delta(5).noteOff(0, 60).trackLength(9).bytes();
}

struct Case {
    const char* name;
    Bytes (*bytes)();
    bool readOk;
    std::vector<std::string> messages;  // in order
    std::vector<std::string> mustHave;  // recorded events that must survive
};

const Case kCases[] = {
    {"truncated download", truncatedDownload, false,
     {"error: unexpected end of file"}, {"2 0 noteOn 0 60 100", "2 96 noteOff 0 60 0"}},
    {"html saved as .mid", html, false, {"error: missing midi header MThd"}, {}},
    {"riff wrapper with odd chunks", riffWithOddChunks, true, {}, {"1 0 noteOn 0 60 1"}},
    {"5 tracks announced, 64 present", fewerTracksAnnounced, true, {}, {"5 0 noteOn 4 60 1"}},
    {"300 MB track length", hugeTrackLength, false,
     {"warning: 299999992 bytes garbage at end of track 1", "error: unexpected end of file"},
     {"1 0 noteOn 0 60 1"}},
    {"sysex without a length", sysexWithoutLength, true, {}, {"1 0 xgReset", "1 0 noteOn 0 60 1"}},
    {"running status after a meta event", runningStatusAfterMeta, true, {},
     {"1 0 noteOn 3 62 1"}},
    {"track length too short", brokenSequencerWrongLength, true, {}, {"1 5 noteOff 0 60 0"}},
};

class HostileFile : public testing::TestWithParam<Case> {};

TEST_P(HostileFile, IsReadAsFarAsItGoesWithTheRightMessages) {
    const Case& c = GetParam();
    TempDir dir;
    writeFile(dir.file("in.mid"), c.bytes());
    EventRecorder recorder(dir.file("in.mid"));
    EXPECT_EQ(recorder.readFile(), c.readOk);
    ASSERT_GE(recorder.messages.size(), c.messages.size());
    for (size_t i = 0; i < c.messages.size(); ++i) EXPECT_EQ(recorder.messages[i], c.messages[i]);
    for (const std::string& line : c.mustHave)
        EXPECT_NE(std::find(recorder.lines.begin(), recorder.lines.end(), line),
                  recorder.lines.end())
            << line;
}

TEST_P(HostileFile, LeavesNoDamagedOutputBehindATool) {
    TempDir dir;
    writeFile(dir.file("in.mid"), GetParam().bytes());
    runTool({"sqmerge", "-q", dir.file("in.mid"), dir.file("out.mid")});
    if (!fileExists(dir.file("out.mid"))) return;
    bool ok = false;
    recordEvents(dir.file("out.mid"), 0, &ok);
    EXPECT_TRUE(ok);
}

INSTANTIATE_TEST_SUITE_P(FromTheInternet, HostileFile, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& param) {
                             std::string name = param.param.name;
                             for (char& ch : name)
                                 if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             return name;
                         });

}  // namespace
