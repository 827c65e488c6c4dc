/*
 * Runs sqnotice on small midi files written to a temporary folder and checks its status, both
 * output streams and what is left on disk. A test builds a song, lets the tool read or change it,
 * then reads the file back as event lines or raw bytes. Where a change fails, the bytes must be
 * the same as before and the folder listing must show no additional file.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>

#include "tests/support/event_recorder.h"
#include "tests/support/smf_builder.h"
#include "tests/support/tool_run.h"

namespace {

// The refusal tests compare the whole text, tabs and last line break included, so a change to the
// tool's help has to be made here too.
const std::string kUsage =
    "sqnotice shows copyright info of midi files\n"
    "usage: sqnotice [-h][-all][-c text] [files] ...\n"
    "-h\t\tshow this usage help\n"
    "-all\t\tshow all copyright notices\n"
    "-c\t\tadd a new copyright notice\n"
    "-version\tget program version\n";

// Track 1 gets its name, then the notices at tick 0 in the given order, then the tempo. Track 2
// holds one note of 96 ticks, a quarter at this division. An empty list gives a song without
// notices.
SmfBuilder songWithCopyrights(const std::vector<std::string>& notices) {
    SmfBuilder song(1, 96);
    song.track().text(3, "Lead");
    for (const std::string& notice : notices) song.text(2, notice);
    song.tempo(500000).track().noteOn(0, 60, 100).delta(96).noteOff(0, 60);
    return song;
}

std::vector<std::string> eventsWithoutChunkLengths(const std::string& path) {
    std::vector<std::string> lines;
    for (const std::string& line : recordEvents(path))
        if (line.rfind("trackStart", 0) != 0) lines.push_back(line);
    return lines;
}

// A directory iterator gives its entries in no fixed order, so they are sorted before a test
// compares them.
std::vector<std::string> folderContents(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

class SqnoticeTest : public testing::Test {
protected:
    std::string song(const std::string& name, const Bytes& bytes) {
        writeFile(dir_.file(name), bytes);
        return dir_.file(name);
    }

    // The listing checks name the complete content of this folder, so a test may put no helper
    // file here without adding it to its expected list.
    TempDir dir_;
};

TEST_F(SqnoticeTest, AddsTheNoticeAtTheStartOfTrack1AndKeepsEverythingElse) {
    const std::string path = song("song.mid", songWithCopyrights({"Old"}).bytes());
    ::chmod(path.c_str(), 0640);
    std::vector<std::string> expected = eventsWithoutChunkLengths(path);
    // Position 1 is right after the header, so the new notice must come before the track name and
    // before the older notice.
    expected.insert(expected.begin() + 1, "1 0 text 2 copyright 'New (c)'");

    const ToolResult r = runTool({"sqnotice", "-c", "New (c)", path});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(eventsWithoutChunkLengths(path), expected);
    EXPECT_EQ(folderContents(dir_.path()), std::vector<std::string>{"song.mid"});
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    // The mask removes the file type bits and leaves the permissions. They must still be the 0640
    // set above, also if the tool writes a new file and puts it in place of the old one.
    EXPECT_EQ(info.st_mode & 07777, 0640u);
}

TEST_F(SqnoticeTest, LeavesAnotherRunsTemporaryFileAlone) {
    const std::string path = song("song.mid", songWithCopyrights({}).bytes());
    // These three bytes stand for a file some other run is still using. It must neither be
    // overwritten nor removed, and the tool must still add its notice.
    writeFile(dir_.file("temp0000.mid"), {1, 2, 3});
    EXPECT_EQ(runTool({"sqnotice", "-c", "Mine", path}).status, 0);
    EXPECT_EQ(readFileBytes(dir_.file("temp0000.mid")), (Bytes{1, 2, 3}));
    EXPECT_EQ(folderContents(dir_.path()), (std::vector<std::string>{"song.mid", "temp0000.mid"}));
}

TEST_F(SqnoticeTest, ChangesTheFileALinkPointsToAndKeepsTheLink) {
    TempDir elsewhere;
    const std::string real = elsewhere.file("real.mid");
    writeFile(real, songWithCopyrights({}).bytes());
    // Link and target lie in different folders. Renaming a new file over the link's own path would
    // leave a regular file there and the target unchanged, which the checks below would show.
    const std::string link = dir_.file("link.mid");
    ASSERT_EQ(::symlink(real.c_str(), link.c_str()), 0);

    EXPECT_EQ(runTool({"sqnotice", "-c", "Linked", link}).status, 0);
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(eventsWithoutChunkLengths(real).at(1), "1 0 text 2 copyright 'Linked'");
    EXPECT_EQ(folderContents(elsewhere.path()), std::vector<std::string>{"real.mid"});
}

TEST_F(SqnoticeTest, AnEmptyTextAddsNothing) {
    const std::string path = song("song.mid", songWithCopyrights({}).bytes());
    const std::vector<std::string> before = eventsWithoutChunkLengths(path);
    EXPECT_EQ(runTool({"sqnotice", "-c", "", path}).status, 0);
    EXPECT_EQ(eventsWithoutChunkLengths(path), before);
}

TEST_F(SqnoticeTest, ADamagedFileStaysAsItWasAndNoTemporaryFileRemains) {
    // Without an end of track the text event comes last in the file, so cutting 3 bytes takes the
    // last three letters of "cut short" while its length still promises nine.
    Bytes damaged = songWithCopyrights({"Old"}).text(1, "cut short").noEndOfTrack().bytes();
    damaged.resize(damaged.size() - 3);
    const std::string path = song("song.mid", damaged);
    const ToolResult r = runTool({"sqnotice", "-c", "New", path});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "Error: unexpected end of file\n");
    EXPECT_EQ(r.err.rfind(path + ": midi read error at ", 0), 0u) << r.err;
    EXPECT_EQ(readFileBytes(path), damaged);
    EXPECT_EQ(folderContents(dir_.path()), std::vector<std::string>{"song.mid"});
}

TEST_F(SqnoticeTest, AFolderItCannotWriteToLeavesTheFileAsItWas) {
    // Mode 0555 takes away the right to create entries in the folder, but root is not bound by it,
    // and the run would succeed.
    if (::geteuid() == 0) GTEST_SKIP() << "root writes into any folder";
    const Bytes bytes = songWithCopyrights({}).bytes();
    const std::string path = song("song.mid", bytes);
    ::chmod(dir_.path().c_str(), 0555);
    const ToolResult r = runTool({"sqnotice", "-c", "New", path});
    ::chmod(dir_.path().c_str(), 0755);
    // The folder is writable again before the first check, because entries cannot be removed from
    // it at mode 0555, whatever the checks find.
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find(": Permission denied\n"), std::string::npos) << r.err;
    EXPECT_EQ(readFileBytes(path), bytes);
    EXPECT_EQ(folderContents(dir_.path()), std::vector<std::string>{"song.mid"});
}

// A file size limit makes the writes of the new file fail half-way, as a
// full disk would, for any user.
TEST_F(SqnoticeTest, AWriteThatFailsHalfWayLeavesTheFileAsItWas) {
    const Bytes bytes = songWithCopyrights({std::string(3000, 'c')}).bytes();
    const std::string path = song("song.mid", bytes);
    // The limit is lowered only after the song of more than 3000 bytes is on disk; otherwise
    // writing the source itself would fail.
    struct rlimit saved {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    // By default SIGXFSZ ends the process. When it is ignored, the write returns an error instead,
    // which the tool can report.
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    // Only the soft limit changes. The hard limit stays, so that a user without privileges can
    // raise the soft one again afterwards.
    small.rlim_cur = 1000;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    const ToolResult r = runTool({"sqnotice", "-c", "New", path});
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find(": File too large\n"), std::string::npos) << r.err;
    EXPECT_EQ(readFileBytes(path), bytes);
    EXPECT_EQ(folderContents(dir_.path()), std::vector<std::string>{"song.mid"});
}

TEST_F(SqnoticeTest, ShowsTheFirstNoticeOfEachFileOrAllOfThemWithAll) {
    const std::string a = song("a.mid", songWithCopyrights({"A one", "A two"}).bytes());
    const std::string b = song("b.mid", songWithCopyrights({"B one"}).bytes());
    const std::string none = song("none.mid", songWithCopyrights({}).bytes());

    // Without -all a file that has no notice gives no line, so nothing is expected for the third
    // file; with -all it is named with a message of its own.
    const ToolResult first = runTool({"sqnotice", a, b, none});
    EXPECT_EQ(first.status, 0);
    EXPECT_EQ(first.out, a + ": A one\n" + b + ": B one\n");

    const ToolResult all = runTool({"sqnotice", "-all", a, b, none});
    EXPECT_EQ(all.status, 0);
    EXPECT_EQ(all.out, a + ": A one\n" + a + ": A two\n" + b + ": B one\n" + none +
                           ": no copyright info found\n");
}

TEST_F(SqnoticeTest, PassesOverFilesThatAreNoMidiFilesSilently) {
    const std::string text = song("text.mid", Bytes(40, 'x'));
    const std::string tiny = song("tiny.mid", {'M', 'T', 'h', 'd'});
    const ToolResult r = runTool({"sqnotice", "-all", text, tiny, ""});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "");
}

TEST_F(SqnoticeTest, NamesTheFileOfAProblemInsideATrack) {
    SmfBuilder damaged(0, 96);
    // The four raw bytes form an empty text event, but they follow the end of track inside the
    // chunk and are therefore counted as garbage.
    damaged.text(2, "Mine").endOfTrack().raw({0x00, 0xFF, 0x01, 0x00});
    const std::string path = song("song.mid", damaged.bytes());
    const ToolResult r = runTool({"sqnotice", "-all", path});
    EXPECT_EQ(r.out, path + ": Mine\n");
    EXPECT_EQ(r.err, path + ": warning: 4 bytes garbage at end of track 1\n");
}

TEST_F(SqnoticeTest, ReportsFilesThatCannotBeOpenedAndGoesOn) {
    const std::string a = song("a.mid", songWithCopyrights({"A"}).bytes());
    const ToolResult r = runTool({"sqnotice", dir_.file("missing.mid"), a});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, dir_.file("missing.mid") + ": No such file or directory\n");
    EXPECT_EQ(r.out, a + ": A\n");

    // With no file given, the name in the message is the pattern itself, and the status remains 0.
    const ToolResult nothing = runTool({"sqnotice"});
    EXPECT_EQ(nothing.status, 0);
    EXPECT_EQ(nothing.err, "*.*: No such file or directory\n");
}

TEST_F(SqnoticeTest, RefusesWrongArgumentsWithTheUsageText) {
    const std::string a = song("a.mid", songWithCopyrights({}).bytes());
    const Bytes before = readFileBytes(a);
    struct Case {
        std::vector<std::string> argv;
        std::string err;
    };
    // The reason goes to the error stream and the usage text to standard output. Asking for help
    // also ends with status 1. In the last case the same file is given twice, so the arguments are
    // counted, not the different files.
    const Case cases[] = {
        {{"sqnotice", "-help"}, ""},
        {{"sqnotice", "-h", a}, ""},
        {{"sqnotice", "-c"}, "option -c needs a copyright text as parameter\n"},
        {{"sqnotice", "-c", "x", a, a},
         "sqnotice: adding copyright to multiple files not allowed!\n"},
    };
    for (const Case& c : cases) {
        const ToolResult r = runTool(c.argv);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, kUsage);
        EXPECT_EQ(r.err, c.err);
    }
    EXPECT_EQ(readFileBytes(a), before);

    const ToolResult invalid = runTool({"sqnotice", "-x", a});
    EXPECT_EQ(invalid.status, 1);
    EXPECT_EQ(invalid.err, "invalid option -x\n");
    EXPECT_EQ(invalid.out, kUsage);

    const ToolResult banner = runTool({"sqnotice", "-v"});
    EXPECT_EQ(banner.status, 0);
    EXPECT_EQ(banner.err.rfind("sqnotice v1.1 ", 0), 0u);
}

}  // namespace
