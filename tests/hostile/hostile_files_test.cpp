// Files as they come from the internet: each damaged file with what reading it
// must say, whether the read succeeds, and what a copy through sqmerge keeps.
#include <gtest/gtest.h>

#include <cstdio>

#include "tests/file_tools/working_dir.h"
#include "tests/support/case_names.h"
#include "tests/support/event_recorder.h"
#include "tests/support/smf_builder.h"
#include "tests/support/tool_run.h"
#include "tool_table/tool_table.h"

namespace {

Bytes truncatedDownload() {
    Bytes b = SmfBuilder(1, 96)
                  .tempo(500000)
                  .track()
                  .noteOn(0, 60, 100)
                  .delta(96)
                  .noteOff(0, 60)
                  .noteOn(0, 62, 100)
                  .delta(96)
                  .noteOff(0, 62)
                  .bytes();
    // The six bytes are the 4-byte end of track and the key and velocity of the last noteOff,
    // whose delta and status stay behind. The events before it are whole, so some are demanded
    // although the read fails.
    b.resize(b.size() - 6);
    return b;
}

Bytes html() {
    const std::string page = "<!DOCTYPE html><html><body>404 Not Found</body></html>\n";
    return Bytes(page.begin(), page.end());
}

Bytes riffWithOddChunks() {
    const Bytes smf = SmfBuilder(0, 96).noteOn(0, 60, 1).delta(1).noteOff(0, 60).bytes();
    // The length 28 is passed because the literal holds zero bytes, at which a C string would end.
    // The LIST chunk has the odd size 3 and a pad byte; a reader that ignores the pad looks for
    // "data" one byte too early.
    const std::string riff("RIFF\0\0\0\0RMIDLIST\3\0\0\0abc\0data", 28);
    Bytes b(riff.begin(), riff.end());
    // RIFF sizes are little-endian. The song takes 34 bytes, so the low byte is enough; a song
    // above 255 bytes would need the others too.
    for (uint8_t size : {uint8_t(smf.size()), uint8_t(0), uint8_t(0), uint8_t(0)})
        b.push_back(size);
    for (uint8_t byte : smf) b.push_back(byte);
    return b;
}

Bytes fewerTracksAnnounced() {
    SmfBuilder s(1, 96);
    // Track t + 1 plays on channel t % 16, so the last announced track, 5, is recorded as "5 0
    // noteOn 4 60 1".
    for (int t = 0; t < 64; ++t) s.track().noteOn(t % 16, 60, 1);
    return s.announceTracks(5).bytes();
}

Bytes hugeTrackLength() {
    // The track really holds 8 bytes, a note and the end of track, hence the warning about
    // 300000000 - 8 = 299999992 bytes.
    return SmfBuilder(1, 96).noteOn(0, 60, 1).trackLength(300000000).bytes();
}

Bytes sysexWithoutLength() {
    // A length should follow F0. Here 0x43 stands in its place and would mean 67 bytes, past the
    // end of the track; the case still wants the message recognised and the note behind it read.
    return SmfBuilder(0, 96)
        .sysexWithoutLength({0x43, 0x10, 0x4C, 0, 0, 0x7E, 0, 0xF7})
        .noteOn(0, 60, 1)
        .bytes();
}

Bytes runningStatusAfterMeta() {
    // The raw bytes are a delta, a key and a velocity without a status. By the standard a meta
    // event ends running status, yet the case expects the first note's status to carry on, on
    // channel 3.
    return SmfBuilder(0, 96).noteOn(3, 60, 1).text(6, "verse").raw({0x00, 62, 1}).bytes();
}

Bytes brokenSequencerWrongLength() {
    // The track length is two bytes short: the end of track lies behind it.
    return SmfBuilder(0, 96).noteOn(0, 60, 1).delta(5).noteOff(0, 60).trackLength(9).bytes();
}

// One file per message of the reader: each is a short song with one fault.
Bytes patched(Bytes bytes, size_t at, uint8_t value) {
    // at() throws on an offset outside the file, so a wrong position fails the test instead of
    // writing past the end.
    bytes.at(at) = value;
    return bytes;
}

Bytes shortHeaderLength() {
    // Byte 7 is the low byte of the header's big-endian length, which drops from 6 to 4.
    return patched(SmfBuilder(0, 96).noteOn(0, 60, 1).bytes(), 7, 4);
}

Bytes formatThree() {
    return SmfBuilder(3, 96).noteOn(0, 60, 1).bytes();
}

Bytes formatZeroWithTwoTracks() {
    return SmfBuilder(0, 96).noteOn(0, 60, 1).track().noteOn(1, 61, 1).bytes();
}

Bytes secondChunkNotATrack() {
    Bytes b = SmfBuilder(1, 96).noteOn(0, 60, 1).track().noteOn(1, 61, 1).bytes();
    const std::string id = "MTrk";
    // The first "MTrk" fills bytes 14 to 17, so a search from 18 finds the second one, which
    // becomes "MTrx".
    auto second = std::search(b.begin() + 18, b.end(), id.begin(), id.end());
    second[3] = 'x';
    return b;
}

Bytes dataByteWithoutStatus() {
    // 0x3C follows the track's first delta, so there is no earlier status it could continue.
    return SmfBuilder(0, 96).raw({0x00, 0x3C, 0x40}).noteOn(0, 60, 1).bytes();
}

Bytes invalidProgram() {
    // 0x85 is 133, above the 127 a data byte may hold. The reader only warns and must stay in step
    // for the note that follows.
    return SmfBuilder(0, 96).raw({0x00, 0xC2, 0x85}).noteOn(0, 60, 1).bytes();
}
Bytes invalidNote() {
    return SmfBuilder(0, 96).raw({0x00, 0x90, 0x85, 0x40}).bytes();
}
Bytes invalidVelocity() {
    return SmfBuilder(0, 96).raw({0x00, 0x90, 0x40, 0x85}).bytes();
}
Bytes invalidControlValue() {
    return SmfBuilder(0, 96).raw({0x00, 0xB0, 0x07, 0x85}).bytes();
}

Bytes sysexWithoutEnd() {
    // The length 5 fits the five bytes behind it; only the closing F7 is missing, and without an
    // end of track nothing follows.
    return SmfBuilder(0, 96)
        .noteOn(0, 60, 1)
        .raw({0x00, 0xF0, 0x05, 0x43, 0x10, 0x4C, 0x00, 0x00})
        .noEndOfTrack()
        .bytes();
}

Bytes undefinedSystemCommand() {
    return SmfBuilder(0, 96).noteOn(0, 60, 1).raw({0x00, 0xF4}).noteOff(0, 60).bytes();
}

Bytes unrealisticPause() {
    // 1 << 24 is 16777216 ticks, about 174763 beats at 96 ticks each. The case asks for the note
    // before the pause and for the other track, not for the late noteOff.
    return SmfBuilder(1, 96)
        .noteOn(0, 60, 1)
        .delta(1u << 24)
        .noteOff(0, 60)
        .track()
        .noteOn(1, 61, 1)
        .bytes();
}

Bytes truncatedInsideMeta() {
    Bytes b = SmfBuilder(0, 96).noteOn(0, 60, 1).text(1, "a long text that is cut").bytes();
    // Twelve bytes are the 4-byte end of track and the last 8 of the 23 letters, so the text's
    // length reaches past the end of the file.
    b.resize(b.size() - 12);
    return b;
}

Bytes truncatedInsideADelta() {
    // The top bit of 0x81 promises another delta byte. A track length of 100 against 5 bytes
    // present makes the reader meet the end of the file, not of the track.
    return SmfBuilder(0, 96).noteOn(0, 60, 64).raw({0x81}).noEndOfTrack().trackLength(100).bytes();
}

// The messages are compared as a whole, so an empty list demands silence, while mustHave may name
// just some of the events.
struct Case {
    const char* name;
    Bytes (*bytes)();
    bool readOk;
    std::vector<std::string> messages;  // in order
    std::vector<std::string> mustHave;  // recorded events that must survive
};

const Case kCases[] = {
    {"truncated download",
     truncatedDownload,
     false,
     {"error: unexpected end of file"},
     {"2 0 noteOn 0 60 100", "2 96 noteOff 0 60 0"}},
    {"html saved as .mid", html, false, {"error: missing midi header MThd"}, {}},
    {"riff wrapper with odd chunks", riffWithOddChunks, true, {}, {"1 0 noteOn 0 60 1"}},
    {"5 tracks announced, 64 present", fewerTracksAnnounced, true, {}, {"5 0 noteOn 4 60 1"}},
    {"300 MB track length",
     hugeTrackLength,
     false,
     {"warning: 299999992 bytes garbage at end of track 1", "error: unexpected end of file",
      "error: unexpected end of file"},
     {"1 0 noteOn 0 60 1"}},
    {"sysex without a length", sysexWithoutLength, true, {}, {"1 0 xgReset", "1 0 noteOn 0 60 1"}},
    {"running status after a meta event", runningStatusAfterMeta, true, {}, {"1 0 noteOn 3 62 1"}},
    {"track length too short", brokenSequencerWrongLength, true, {}, {"1 5 noteOff 0 60 0"}},
    {"header length below six", shortHeaderLength, false, {"error: illegal midi header"}, {}},
    {"format three", formatThree, false, {"error: invalid midi version"}, {}},
    {"format zero with two tracks",
     formatZeroWithTwoTracks,
     true,
     {"warning: wrong midi type"},
     {"1 0 noteOn 0 60 1", "2 0 noteOn 1 61 1"}},
    {"second chunk not a track",
     secondChunkNotATrack,
     false,
     {"error: missing midi track MTrk"},
     {"1 0 noteOn 0 60 1"}},
    {"data byte without a status",
     dataByteWithoutStatus,
     false,
     {"error: illegal midi command 3C"},
     {}},
    {"program above 127",
     invalidProgram,
     true,
     {"warning: invalid program used"},
     {"1 0 noteOn 0 60 1"}},
    {"note above 127", invalidNote, true, {"warning: invalid note value used"}, {}},
    {"velocity above 127", invalidVelocity, true, {"warning: invalid note velocity used"}, {}},
    {"control value above 127",
     invalidControlValue,
     true,
     {"warning: invalid control value used"},
     {}},
    {"sysex without its end",
     sysexWithoutEnd,
     false,
     {"error: end of sysex not found"},
     {"1 0 noteOn 0 60 1"}},
    {"undefined system command",
     undefinedSystemCommand,
     false,
     {"error: unexpected command byte F4"},
     {"1 0 noteOn 0 60 1"}},
    {"unrealistic pause",
     unrealisticPause,
     true,
     {"warning: Unrealistic large pause found"},
     {"1 0 noteOn 0 60 1", "2 0 noteOn 1 61 1"}},
    {"truncated inside a meta event",
     truncatedInsideMeta,
     false,
     {"error: unexpected end of file"},
     {"1 0 noteOn 0 60 1"}},
    // The delta time's missing byte is reported once more by the length reader.
    {"truncated inside a delta time",
     truncatedInsideADelta,
     false,
     {"error: unexpected end of file", "error: unexpected end of file"},
     {"1 0 noteOn 0 60 64"}},
};

class HostileFile : public testing::TestWithParam<Case> {};

TEST_P(HostileFile, IsReadAsFarAsItGoesWithTheRightMessages) {
    const Case& c = GetParam();
    const Bytes song = c.bytes();
    EventRecorder recorder(song);
    // Reading comes first, as it fills the messages and lines checked below.
    EXPECT_EQ(recorder.readFile(), c.readOk);
    EXPECT_EQ(recorder.messages, c.messages);
    for (const std::string& line : c.mustHave)
        EXPECT_NE(std::find(recorder.lines.begin(), recorder.lines.end(), line),
                  recorder.lines.end())
            << line;
}

TEST_P(HostileFile, LeavesNoDamagedOutputBehindATool) {
    TempDir dir;
    writeFile(dir.file("in.mid"), GetParam().bytes());
    runTool({"sqmerge", "-q", dir.file("in.mid"), dir.file("out.mid")});
    // Leaving no output is a valid answer to a damaged file; only a file that exists is judged.
    if (!fileExists(dir.file("out.mid"))) return;
    bool ok = false;
    recordEvents(dir.file("out.mid"), 0, &ok);
    EXPECT_TRUE(ok);
}

// Every tool of the table, in a folder of its own (some write beside their
// output): whatever output it leaves is a file the reader takes whole.
TEST_P(HostileFile, LeavesNoDamagedOutputBehindAnyTool) {
    TempDir dir;
    // Declared after dir and so destroyed before it: the process is back in its old folder when
    // the temporary one goes.
    WorkingDir cwd(dir.path());
    writeFile("in.mid", GetParam().bytes());
    for (const tool::ToolInfo& info : tool::toolTable()) {
        SCOPED_TRACE(info.name);
        const ToolResult r = runTool({info.name, "in.mid", "out.mid"});
        EXPECT_TRUE(r.status == 0 || r.status == 1) << r.status;
        // The text writer's output is text, not a song.
        if (!fileExists("out.mid") || std::string(info.name) == "sqdump") {
            // Removed on both ways through the loop, or a later tool that writes nothing would be
            // judged by this file.
            std::remove("out.mid");
            continue;
        }
        bool ok = false;
        recordEvents("out.mid", 0, &ok);
        EXPECT_TRUE(ok);
        std::remove("out.mid");
    }
}

INSTANTIATE_TEST_SUITE_P(FromTheInternet, HostileFile, testing::ValuesIn(kCases), CaseName());

}  // namespace
