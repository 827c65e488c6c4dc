// The install tree as `cmake --install` leaves it, and the installed programs
// run from it, away from the build.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "app/playback/synthesizer.h"
#include "tests/install/install_support.h"
#include "tests/support/process.h"
#include "tests/support/smf_builder.h"
#include "tests/support/tool_run.h"
#include "tool_table/tool_table.h"

namespace {

const std::string kId = VELUTTO_APP_ID;

bool executable(const std::string& path) {
    struct stat info {};
    // True for a regular file with at least one of the three execute bits. A missing file gives
    // false rather than an error, which lets the same call check that a program is absent.
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && (info.st_mode & 0111);
}

// The width and height in a PNG's header chunk.
std::pair<int, int> pngSize(const std::string& path) {
    const std::string bytes = readText(path);
    // A PNG opens with an 8-byte signature, a 4-byte length and the name IHDR at 12; width and
    // height follow at 16 and 20, so 24 bytes are needed. Anything else, a missing file included,
    // gives 0 by 0, which matches no icon size asked for.
    if (bytes.size() < 24 || bytes.compare(1, 3, "PNG") != 0 || bytes.compare(12, 4, "IHDR") != 0)
        return {0, 0};
    // Four bytes, the highest first: 00 00 01 00 is 1 << 8, or 256. The cast to uint8_t comes
    // before widening, since a plain char of 80 or more in hex may be negative and would spoil the
    // upper bits.
    auto big = [&](size_t at) {
        return int(uint8_t(bytes[at])) << 24 | int(uint8_t(bytes[at + 1])) << 16 |
               int(uint8_t(bytes[at + 2])) << 8 | int(uint8_t(bytes[at + 3]));
    };
    return {big(16), big(20)};
}

TEST(InstallTree, HoldsEveryFileInItsPlace) {
    std::vector<std::string> files = {
        "share/man/man1/velutto-tool.1.gz",
        "share/bash-completion/completions/velutto-tool",
        "share/zsh/vendor-completions/_velutto-tool",
        "share/doc/velutto/copyright",
        "share/doc/velutto/changelog.gz",
    };
    if (VELUTTO_WINDOW_PROGRAM) {
        const std::vector<std::string> desktop = {
            "share/man/man1/velutto.1.gz",
            "share/applications/" + kId + ".desktop",
            "share/metainfo/" + kId + ".metainfo.xml",
            "share/mime/packages/" + kId + ".xml",
            "share/icons/hicolor/scalable/apps/" + kId + ".svg",
        };
        files.insert(files.end(), desktop.begin(), desktop.end());
    }
    for (const std::string& file : files) EXPECT_TRUE(fileExists(installed(file))) << file;
    EXPECT_TRUE(executable(installed("bin/velutto-tool")));
    // An equality, not a plain expectation of true: a build without the window program must not
    // install bin/velutto either.
    EXPECT_EQ(executable(installed("bin/velutto")), bool(VELUTTO_WINDOW_PROGRAM));
}

TEST(InstallTree, HoldsTheIconInEachSizeTheDesktopAsksFor) {
    if (!VELUTTO_WINDOW_PROGRAM) GTEST_SKIP() << "no window program in this build";
    for (const int size : {48, 256}) {
        const std::string folder = std::to_string(size) + "x" + std::to_string(size);
        const std::string png =
            installed("share/icons/hicolor/" + folder + "/apps/" + kId + ".png");
        // The picture must really have the size its folder promises: the one below 48x48 has to be
        // 48 pixels each way.
        EXPECT_EQ(pngSize(png), std::make_pair(size, size)) << png;
    }
}

TEST(InstallTree, ProgramsNameNoFolderOfTheBuild) {
    if (VELUTTO_SANITIZED) GTEST_SKIP() << "the sanitizers keep source paths for their reports";
    TempDir dir;
    for (const std::string program : {"bin/velutto-tool", "bin/velutto"}) {
        // A build without the window program has no bin/velutto to look at. That the programs a
        // build should have are there is checked by HoldsEveryFileInItsPlace.
        if (!fileExists(installed(program))) continue;
        // What a debugger reads is left out: the program's own bytes only.
        const ProcessResult strip =
            runProcess({"strip", "--strip-debug", "-o", dir.file("stripped"), installed(program)});
        ASSERT_EQ(strip.status, 0) << strip.err;
        // The string holds the whole binary, zero bytes included, and find does not stop at them,
        // so paths anywhere in the file are seen.
        const std::string bytes = readText(dir.file("stripped"));
        for (const std::string folder : {VELUTTO_SOURCE_DIR, VELUTTO_BUILD_DIR})
            EXPECT_EQ(bytes.find(folder), std::string::npos) << program << " names " << folder;
    }
}

TEST(InstallTree, TheChangelogBeginsWithThisRelease) {
    const ProcessResult changelog =
        runProcess({"gzip", "-dc", installed("share/doc/velutto/changelog.gz")});
    ASSERT_EQ(changelog.status, 0) << changelog.err;
    // rfind with position 0 compares only the start of the text. The closing parenthesis makes the
    // version match as a whole, so that 1.2 is not satisfied by 1.2.1.
    EXPECT_EQ(changelog.out.rfind(std::string("velutto (") + VELUTTO_VERSION + ") ", 0), 0u)
        << changelog.out;
}

TEST(InstalledPrograms, PrintTheVersionOfTheProject) {
    const ProcessResult tool = runProcess({installed("bin/velutto-tool"), "--version"});
    EXPECT_EQ(tool.status, 0);
    EXPECT_EQ(tool.out, std::string("velutto-tool ") + VELUTTO_VERSION + "\n");
    // A return and not a skip, because the checks of velutto-tool above have already run and
    // should count.
    if (!VELUTTO_WINDOW_PROGRAM) return;
    // Without a display: the answer comes before any window.
    const ProcessResult window =
        runProcess({installed("bin/velutto"), "--version"}, {"QT_QPA_PLATFORM=", "DISPLAY="});
    EXPECT_EQ(window.status, 0) << window.err;
    EXPECT_EQ(window.out, std::string("velutto ") + VELUTTO_VERSION + "\n");
}

TEST(InstalledPrograms, TheToolListsEveryToolOfTheTable) {
    const ProcessResult list = runProcess({installed("bin/velutto-tool"), "--list"});
    ASSERT_EQ(list.status, 0);
    // The blank after the name marks its end, so a tool is not taken as listed because a longer
    // name begins with the same letters.
    for (const tool::ToolInfo& info : tool::toolTable())
        EXPECT_NE(list.out.find(std::string(info.name) + " "), std::string::npos) << info.name;
}

TEST(InstalledPrograms, TheToolLoadsTheSynthesizerOnlyToMakeSound) {
    // The dynamic loader names every library it opens.
    TempDir dir;
    // 96 ticks make a quarter, and at 500000 microseconds a quarter the 24 ticks of the note last
    // an eighth of a second, which leaves render little to do.
    SmfBuilder song(1, 96);
    song.track().tempo(500000);
    song.track().noteOn(0, 60, 100).delta(24).noteOff(0, 60);
    song.writeTo(dir.file("song.mid"));
    // LD_DEBUG=files makes the loader write its log to the error output, so what is returned is
    // that log mixed with the tool's own messages. The run starts in the temporary folder, where
    // the bare file names resolve. EXPECT is needed here because ASSERT cannot be used in a
    // function that returns a value.
    const auto libraries = [&](const std::vector<std::string>& args) {
        std::vector<std::string> argv = {installed("bin/velutto-tool")};
        argv.insert(argv.end(), args.begin(), args.end());
        const ProcessResult run = runProcess(argv, {"LD_DEBUG=files"}, dir.path());
        EXPECT_EQ(run.status, 0) << args.front() << ": " << run.err;
        return run.err;
    };
    // A library the program were linked against would be opened at every start and show up here,
    // so this holds only while the synthesizer is loaded on demand.
    EXPECT_EQ(libraries({"sqmerge", "-quiet", "song.mid", "out.mid"}).find("libfluidsynth"),
              std::string::npos);
    EXPECT_EQ(libraries({"--version"}).find("libfluidsynth"), std::string::npos);
    // Without a soundfont, render stops before it makes a synthesizer.
    if (!VELUTTO_SYNTHESIZER || playback::defaultSoundfont().empty()) return;
    // The counterpart that gives the two checks above their meaning: when the library is loaded,
    // its name does appear in the log.
    EXPECT_NE(libraries({"render", "song.mid", "song.wav"}).find("libfluidsynth"),
              std::string::npos);
}

TEST(InstalledPrograms, TheToolConvertsASongFromTheInstallTree) {
    TempDir dir;
    SmfBuilder song(1, 96);
    song.track().tempo(500000);
    song.track().noteOn(0, 60, 100).delta(96).noteOff(0, 60);
    // The second note has its own track and channel, so finding it in the merged file shows that
    // more than the first tracks were carried over.
    song.track().noteOn(1, 64, 100).delta(96).noteOff(1, 64);
    song.writeTo(dir.file("song.mid"));
    const ProcessResult merge = runProcess({installed("bin/velutto-tool"), "sqmerge", "-quiet",
                                            dir.file("song.mid"), dir.file("song0.mid")},
                                           {}, dir.path());
    ASSERT_EQ(merge.status, 0) << merge.err;
    const Bytes merged = readFileBytes(dir.file("song0.mid"));
    // The header chunk takes 14 bytes: the name, a 4-byte length, then format, track count and
    // division at 8, 10 and 12, two bytes each with the high one first. The test must stop here on
    // a shorter file, as the bytes are indexed below.
    ASSERT_GE(merged.size(), 14u);
    EXPECT_EQ(std::string(merged.begin(), merged.begin() + 4), "MThd");
    EXPECT_EQ(merged[9], 0);   // format 0
    EXPECT_EQ(merged[11], 1);  // one track
    // Both tracks' notes are in the one track.
    const ProcessResult dump = runProcess(
        {installed("bin/velutto-tool"), "sqdump", dir.file("song0.mid"), dir.file("song0.txt")});
    ASSERT_EQ(dump.status, 0) << dump.err;
    const std::string text = readText(dir.file("song0.txt"));
    // Key 60 appears as c4 in the dump and key 64 as e4, one from each of the two note tracks.
    EXPECT_NE(text.find("c4"), std::string::npos) << text;
    EXPECT_NE(text.find("e4"), std::string::npos) << text;
}

}  // namespace
