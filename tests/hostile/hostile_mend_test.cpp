// The repair tool on damaged files: for each of its failures and for each
// class of damage what it says, its status, and what the repaired file keeps.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>

#include "tests/file_tools/working_dir.h"
#include "tests/support/case_names.h"
#include "tests/support/event_recorder.h"
#include "tests/support/smf_builder.h"
#include "tests/support/tool_run.h"

namespace {

Bytes song() {
    return SmfBuilder(1, 96)
        .tempo(500000)
        .track()
        .noteOn(0, 60, 100)
        .delta(96)
        .noteOff(0, 60)
        .noteOn(0, 62, 100)
        .delta(96)
        .noteOff(0, 62)
        .bytes();
}

Bytes concatenated(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

Bytes text(const std::string& s) {
    return Bytes(s.begin(), s.end());
}

Bytes truncatedDownload() {
    Bytes b = song();
    // 55 of the 61 bytes are left. The last noteOff starts at byte 53, hex 35, and keeps only its
    // delta and status: the 2 bytes the tool reports as lost.
    b.resize(b.size() - 6);
    return b;
}

Bytes manyMoreTracksThanAnnounced() {
    SmfBuilder s(1, 96);
    for (int t = 0; t < 64; ++t) s.track().noteOn(t % 16, 60, 1);
    // 64 tracks less the 5 announced give the 59 new ones of the report. The last comes from t =
    // 63 and so plays on channel 63 % 16 = 15.
    return s.announceTracks(5).bytes();
}

// The first track's length is wrong, so its end is searched; right behind its
// end of track an old-style "SNio" file begins, and a "MThd" file follows.
Bytes oldHeaderWhereATrackShouldBe() {
    // The track's data takes 12 bytes. A length of 200 points past the end of even the joined
    // file, so it cannot lead to the next chunk.
    const Bytes first =
        SmfBuilder(1, 96).noteOn(0, 60, 1).delta(5).noteOff(0, 60).trackLength(200).bytes();
    Bytes old = SmfBuilder(0, 96).noteOn(1, 61, 1).bytes();
    // Only the four letters change; the piece keeps its 30 bytes (header 14, track head 8, note 4,
    // end of track 4), the number in the garbage message.
    std::copy_n("SNio", 4, old.begin());
    return concatenated({first, old, SmfBuilder(0, 96).noteOn(2, 62, 1).bytes()});
}

Bytes hugeTrackLength() {
    // The length is far beyond the file, but the track is complete up to its end, so the repair
    // corrects the number and both notes events must survive.
    return SmfBuilder(1, 96)
        .noteOn(0, 60, 1)
        .delta(5)
        .noteOff(0, 60)
        .trackLength(300000000)
        .bytes();
}

Bytes runningStatusAfterMeta() {
    return SmfBuilder(0, 96).noteOn(3, 60, 1).text(6, "verse").raw({0x00, 62, 1}).bytes();
}

Bytes riffWithOddChunks() {
    const Bytes smf = SmfBuilder(0, 96).noteOn(0, 60, 1).delta(1).noteOff(0, 60).bytes();
    // The tool has no line of its own for the wrapper: the case expects the closing line about the
    // fixed output and nothing before it.
    const std::string riff("RIFF\0\0\0\0RMIDLIST\3\0\0\0abc\0data", 28);
    Bytes b(riff.begin(), riff.end());
    for (uint8_t size : {uint8_t(smf.size()), uint8_t(0), uint8_t(0), uint8_t(0)})
        b.push_back(size);
    b.insert(b.end(), smf.begin(), smf.end());
    return b;
}

// As a test file of a MIDI library has it: format 0, one track of 14 events
// in 67 bytes, its name written "mTrk".
Bytes trackNameInLowerCase() {
    SmfBuilder s(0, 96);
    s.text(3, "Tests").tempo(500000).timeSignature(4, 2).program(0, 0);
    // Each turn lasts 48 ticks, so the noteOff of the last key, 63, falls on tick 4 * 48 = 192,
    // where the control change follows.
    for (int note = 60; note < 64; ++note) s.noteOn(0, note, 100).delta(48).noteOff(0, note);
    Bytes b = s.control(0, 7, 100).bytes();
    // The header takes bytes 0 to 13, so byte 14 is the first letter of the track's name.
    b[14] = 'm';
    return b;
}

// Status and output text must match exactly, while keeps may list a part of the events. What
// concerns the repaired file is checked only if the tool wrote one, so rows without output leave
// those fields empty.
struct MendCase {
    const char* name;
    Bytes (*input)();
    int status;
    std::string out;                    // standard output, whole
    std::vector<std::string> keeps;     // events the repaired file must hold
    std::vector<std::string> extras;    // extra files left
    std::vector<std::string> readable;  // those of them a reader takes as they are
    int tracks = -1;                    // tracks of the repaired file, when checked
};

const MendCase kMendCases[] = {
    {"html saved as .mid",
     [] { return text("<html><body>404</body></html>\n"); },
     1,
     "in.mid: No midi data found.\n",
     {},
     {},
     {}},
    {"header cut short",
     [] {
         Bytes b = song();
         // Twelve bytes end right after the track count; the two bytes of the division are
         // missing.
         b.resize(12);
         return b;
     },
     1,
     "in.mid: No midi data found.\n",
     {},
     {},
     {}},
    {"truncated download",
     truncatedDownload,
     0,
     "in.mid: length of track 2 updated\n"
     "in.mid: removing incomplete midi command at 00000035\n"
     "in.mid: Warning - 2 bytes lost.\n"
     "in.mid: Missing end of track added.\n"
     "in.mid contains errors. Fixed output written to out.mid\n",
     {"2 0 noteOn 0 60 100", "2 96 noteOff 0 60 0", "2 96 noteOn 0 62 100"},
     {},
     {},
     2},
    {"5 tracks announced, 64 present",
     manyMoreTracksThanAnnounced,
     0,
     "in.mid: 59 new tracks found\n"
     "in.mid: number of tracks updated: 64\n"
     "in.mid contains errors. Fixed output written to out.mid\n",
     {"64 0 noteOn 15 60 1"},
     {},
     {},
     64},
    // The next header is the next "MThd" while there is one: the "SNio" piece
    // before it is garbage behind the first file.
    {"old header where a track should be",
     oldHeaderWhereATrackShouldBe,
     0,
     "in.mid: length of track 1 updated\n"
     "in.mid: remove garbage at end of midi (30 bytes)\n"
     "in.mid: Extra midi file found. Written to extra1.mid\n"
     "in.mid contains errors. Fixed output written to out.mid\n",
     {"1 5 noteOff 0 60 0"},
     {"extra1.mid"},
     {"extra1.mid"},
     1},
    {"300 MB track length",
     hugeTrackLength,
     0,
     "in.mid: length of track 1 updated\n"
     "in.mid contains errors. Fixed output written to out.mid\n",
     {"1 0 noteOn 0 60 1", "1 5 noteOff 0 60 0"},
     {},
     {},
     1},
    {"running status after a meta event", runningStatusAfterMeta, 0, "in.mid is ok.\n", {}, {}, {}},
    {"track name in lower case",
     trackNameInLowerCase,
     0,
     "in.mid: mTrk changed to MTrk in track 1\n"
     "in.mid contains errors. Fixed output written to out.mid\n",
     {"1 0 noteOn 0 60 100", "1 192 noteOff 0 63 0", "1 192 control 0 7 100"},
     {},
     {},
     1},
    {"riff wrapper with odd chunks",
     riffWithOddChunks,
     0,
     "in.mid contains errors. Fixed output written to out.mid\n",
     {"1 0 noteOn 0 60 1", "1 1 noteOff 0 60 0"},
     {},
     {},
     1},
};

class HostileMend : public testing::TestWithParam<MendCase> {
protected:
    // dir_ has to stay above cwd_: members are built in this order, and cwd_ needs the path. They
    // are destroyed in reverse, so the test leaves the folder before it is removed.
    TempDir dir_;
    WorkingDir cwd_{dir_.path()};
};

TEST_P(HostileMend, SaysWhatItDidAndKeepsWhatItCould) {
    const MendCase& c = GetParam();
    writeFile("in.mid", c.input());
    const ToolResult r = runTool({"sqmend", "in.mid", "out.mid"});
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.out, c.out);
    // Text and disk must agree in both directions: a file that is refused or found to be ok must
    // not leave an out.mid.
    EXPECT_EQ(fileExists("out.mid"), c.out.find("Fixed output") != std::string::npos);
    if (!fileExists("out.mid")) return;
    EventRecorder recorder("out.mid");
    EXPECT_TRUE(recorder.readFile());
    // Stricter than the result of readFile(), which can be true despite warnings: a repaired file
    // may not cause even one.
    EXPECT_EQ(recorder.messages, std::vector<std::string>{});
    for (const std::string& line : c.keeps)
        EXPECT_NE(std::find(recorder.lines.begin(), recorder.lines.end(), line),
                  recorder.lines.end())
            << line;
    // The reader's track count and the number of tracks that really started are checked
    // separately, so a header that does not fit its tracks is noticed.
    if (c.tracks >= 0) {
        EXPECT_EQ(recorder.numTracks(), c.tracks);
        EXPECT_EQ(std::count_if(recorder.lines.begin(), recorder.lines.end(),
                                [](const std::string& l) { return l.rfind("trackStart", 0) == 0; }),
                  c.tracks);
    }
    for (const std::string& extra : c.extras) EXPECT_TRUE(fileExists(extra)) << extra;
    for (const std::string& extra : c.readable) {
        // Starts as false, so the check passes only if recordEvents() reports a complete read.
        bool ok = false;
        recordEvents(extra, 0, &ok);
        EXPECT_TRUE(ok) << extra;
    }
}

INSTANTIATE_TEST_SUITE_P(Repairs, HostileMend, testing::ValuesIn(kMendCases), CaseName());

// The failures around the files themselves: each leaves no output behind and
// never touches the input.
class MendFileFailure : public testing::Test {
protected:
    // Runs after the members are built, so the relative name already lies in the private folder.
    void SetUp() override { writeFile("in.mid", song()); }
    // song() builds the same bytes on each call and so serves as the reference; hex text keeps a
    // mismatch readable.
    void expectInputIntact() { EXPECT_EQ(hex(readFileBytes("in.mid")), hex(song())); }

    TempDir dir_;
    WorkingDir cwd_{dir_.path()};
};

TEST_F(MendFileFailure, AnInputThatCannotBeOpenedIsNamedWithTheSystemsText) {
    const ToolResult r = runTool({"sqmend", "missing.mid", "out.mid"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "missing.mid: No such file or directory\n");
    EXPECT_FALSE(fileExists("out.mid"));
}

TEST_F(MendFileFailure, AnOutputThatCannotBeCreatedIsNamedWithTheSystemsText) {
    // The input is fine here; creating the output fails because its parent folders do not exist.
    const ToolResult r = runTool({"sqmend", "in.mid", "no/such/folder.mid"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "no/such/folder.mid: No such file or directory\n");
    expectInputIntact();
}

TEST_F(MendFileFailure, AnExtraFileThatCannotBeCreatedFailsTheRepair) {
    // Replaces the song of SetUp() by two joined ones, of which the second has to go to an extra
    // file.
    writeFile("in.mid", concatenated({song(), song()}));
    // A folder that holds the extra file's name makes creating it fail. Without the folder the
    // rest would prove nothing, hence ASSERT.
    ASSERT_EQ(::mkdir("extra1.mid", 0700), 0);
    const ToolResult r = runTool({"sqmend", "in.mid", "out.mid"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "extra1.mid: Is a directory\n");
    // The first song could have been written by itself, but a failed extra file must not leave a
    // partial result.
    EXPECT_FALSE(fileExists("out.mid"));
}

TEST_F(MendFileFailure, TheDefaultOutputAsInputIsRefused) {
    writeFile("SQMEND.MID", song());
    // Without an output name the default sqmend.mid applies. The input differs from it only in
    // case and counts as the same file.
    const ToolResult r = runTool({"sqmend", "SQMEND.MID"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "Cannot write to sqmend.mid. Must specify alternate outputname!\n");
    EXPECT_EQ(hex(readFileBytes("SQMEND.MID")), hex(song()));
}

TEST_F(MendFileFailure, TheInputAsOutputGoesToTheDefaultOutputInstead) {
    // The input has to be damaged: for a file that is ok the tool writes no output, and there
    // would be no sqmend.mid to read.
    writeFile("in.mid", truncatedDownload());
    const ToolResult r = runTool({"sqmend", "in.mid", "IN.MID"});
    EXPECT_EQ(r.status, 0);
    // Tests only the beginning of the text, since the messages of the repair itself come after
    // this line.
    EXPECT_EQ(r.out.rfind("Cannot change input file. Write output to sqmend.mid!\n", 0), 0u);
    EXPECT_EQ(hex(readFileBytes("in.mid")), hex(truncatedDownload()));
    bool ok = false;
    recordEvents("sqmend.mid", 0, &ok);
    EXPECT_TRUE(ok);
}

}  // namespace
