/*
 * Runs the trackinfo command the way the tool does, through its entry in the command table, and
 * checks exit status, standard output and standard error together. The fixture writes a small song
 * to a temporary directory, and runCommand turns a list of strings into the argument array and
 * captures both streams. The statuses checked are 0 for a full listing, 1 for a file that can't be
 * read properly and 2 for wrong arguments.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/commands.h"
#include "tests/support/smf_builder.h"
#include "tests/support/tool_run.h"

namespace {

// Takes the arguments without the command name and puts it in front, since the command expects it
// at index 0. args is a copy, so the caller's list stays as it was.
ToolResult runCommand(std::vector<std::string> args) {
    args.insert(args.begin(), "trackinfo");
    std::vector<char*> argv;
    // The pointers lead into the strings of args, so args must not grow or shrink from here on.
    for (std::string& arg : args) argv.push_back(arg.data());
    // Ends the array as for main(), but isn't counted: the count passed on is args.size().
    argv.push_back(nullptr);
    const cli::Command* command = cli::findCommand("trackinfo");
    ToolResult result;
    if (!command) return result;
    StreamCapture capture;
    result.status = command->run(int(args.size()), argv.data());
    capture.finish(result.out, result.err);
    return result;
}

class TrackInfoCommand : public ::testing::Test {
protected:
    void SetUp() override {
        SmfBuilder song(1, 120);
        song.track().tempo(500000);
        song.track().text(3, "Piano").program(0, 0).control(0, 7, 100).noteOn(0, 60, 90);
        path = dir.file("song.mid");
        song.writeTo(path);
    }
    TempDir dir;
    std::string path;
};

TEST_F(TrackInfoCommand, PrintsTheShortListing) {
    const ToolResult r = runCommand({path});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out,
              "Track 1 [NOCHANNEL]: tempo track \n"
              "Track 2 [1]: \"Piano\" (GrandPno)\n");
    EXPECT_EQ(r.err, "");
}

TEST_F(TrackInfoCommand, PrintsTheVerboseListingForAnyPrefixOfVerbose) {
    // The format line comes first. It goes to standard output directly, and here the listing goes
    // there as well, so both appear in one text. The resolution is 120 * 4 = 480.
    const std::string expected =
        "Midi format 1 (tempo track and channel separated tracks)\n"
        "Tempo: 120.00 beats/min\n"
        "Tact: 4/4\n"
        "Resolution: 1/480\n"
        "Track 1:\n"
        "  channel: NOCHANNEL\n"
        "  tempo track\n"
        "Track 2:\n"
        "  channel: 1\n"
        "  name: \"Piano\"\n"
        "  program: GrandPno\n"
        "  volume: 100  (0=mute,127=full)\n";
    for (const char* option : {"-verbose", "-v", "-verb"}) {
        const ToolResult r = runCommand({option, path});
        EXPECT_EQ(r.status, 0) << option;
        EXPECT_EQ(r.out, expected) << option;
    }
}

TEST_F(TrackInfoCommand, RefusesWrongArguments) {
    // In turn: no file, an unknown option, a word that goes on past the full option name and so is
    // no prefix of it, two files, and an option without a file.
    const std::vector<std::vector<std::string>> cases = {
        {}, {"-x", path}, {"-verbosely", path}, {path, path}, {"-verbose"}};
    for (const auto& args : cases) {
        const ToolResult r = runCommand(args);
        EXPECT_EQ(r.status, 2) << args.size();
        EXPECT_EQ(r.err, "usage: velutto-tool trackinfo [-verbose] [-encoding NAME] [-raw] FILE\n");
        EXPECT_EQ(r.out, "");
    }
}

TEST_F(TrackInfoCommand, ReportsAFileThatCannotBeOpened) {
    const std::string missing = dir.file("missing.mid");
    const ToolResult r = runCommand({missing});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, missing + ": No such file or directory\n");
    EXPECT_EQ(r.out, "");
}

// A damaged file still gets its listing, but the status is 1, so a script can tell it from a good
// one. The read errors come before the listing because the whole file is read before anything is
// printed.
TEST_F(TrackInfoCommand, ListsWhatADamagedFileHoldsAndFailsWithTheReadError) {
    SmfBuilder song(1, 120);
    song.track().text(3, "Drums").noteOn(9, 36, 90);
    // Three tracks are announced and one is there, so the reader fails when it looks for the
    // second.
    song.announceTracks(3);
    const std::string damaged = dir.file("damaged.mid");
    song.writeTo(damaged);
    const ToolResult r = runCommand({damaged});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out,
              "error: unexpected end of file\n"
              "error: missing midi track MTrk\n"
              "Track 1 [10]: \"Drums\" (GM Drums)\n");

    const std::string page = dir.file("page.mid");
    // 600 bytes that don't begin with the MThd tag: the file opens, but nothing can be listed.
    writeFile(page, Bytes(600, '<'));
    const ToolResult notMidi = runCommand({page});
    EXPECT_EQ(notMidi.status, 1);
    EXPECT_EQ(notMidi.out, "error: missing midi header MThd\n");

    // A directory is refused with the system's own reason on standard error, like a missing file,
    // and not with the error for a missing header.
    const ToolResult folder = runCommand({dir.path()});
    EXPECT_EQ(folder.status, 1);
    EXPECT_EQ(folder.err, dir.path() + ": Is a directory\n");
}

}  // namespace
