/*
 * Follows a command from its argument list to its result: ArgVector gathers the words, RunTool
 * writes them to the log as one line and runs the tool, and OutputNamer hands out names for new
 * files. The tests run in the fixture's folder dir, where the log, the settings and the private
 * temporary folder are expected too. A reset() with the tool's name comes before the add() calls.
 * The last tests cover which existing folders privateTempDir() turns down.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "app/core/arg_vector.h"
#include "app/core/command_log.h"
#include "app/core/output_name.h"
#include "app/core/paths.h"
#include "app/core/run_tool.h"
#include "tests/app_core/app_fixture.h"

namespace {

using app::ArgVector;

// The tool's name sits at index 0 and count() leaves it out, so two added words have the indexes 1
// and 2. argv[3] must be null, since code that walks an argv array stops there.
TEST(ArgVector, KeepsArgumentsLongerThanTheOldSlotsWhole) {
    ArgVector args;
    args.reset("sqlabel");
    const std::string title(1000, 'x');
    args.add("-set");
    args.add(title);
    EXPECT_EQ(args.count(), 2);
    EXPECT_EQ(args[2], title);
    char** argv = args.argv();
    EXPECT_EQ(std::string(argv[0]), "sqlabel");
    EXPECT_EQ(std::string(argv[2]).size(), 1000u);
    EXPECT_EQ(argv[3], nullptr);
}

// argc() counts the name too: "sqorder", "-order" and 200 numbers make 202, so the last number is
// at index 201.
TEST(ArgVector, HoldsMoreThanFiftyArguments) {
    ArgVector args;
    args.reset("sqorder");
    args.add("-order");
    for (int track = 1; track <= 200; ++track) args.addf("%d", track);
    EXPECT_EQ(args.argc(), 202);
    EXPECT_EQ(std::string(args.argv()[201]), "200");
}

TEST(ArgVector, StartsAnewWithEachCommand) {
    ArgVector args;
    args.reset("sqmerge");
    args.add("a.mid");
    args.reset("sqsplit");
    EXPECT_EQ(args.count(), 0);
    EXPECT_EQ(args.commandLine(), "sqsplit\n");
}

// The joined line is for reading alone: "my song.mid" looks like two arguments in it. A tool has
// to get its arguments from argv(), where the blank stays inside one string.
TEST(ArgVector, CommandLineJoinsWithBlanksWithoutQuotes) {
    ArgVector args;
    args.reset("sqramp");
    for (const char* a : {"-sv", "0", "my song.mid", "new00001.mid"}) args.add(a);
    EXPECT_EQ(args.commandLine(), "sqramp -sv 0 my song.mid new00001.mid\n");
}

class ToolBridge : public AppTest {};

// One counter serves every extension. After new00001.mid the next number is 2, free for .txt; 3 is
// taken by the file just written, so 4 follows. An empty extension falls back to .mid and takes 5.
TEST_F(ToolBridge, OutputNamesCountUpAndSkipExistingFiles) {
    app::OutputNamer namer;
    EXPECT_EQ(namer.next(), dir.file("new00001.mid"));
    writeFile(dir.file("new00003.txt"), {1});
    EXPECT_EQ(namer.next(".txt"), dir.file("new00002.txt"));
    EXPECT_EQ(namer.next(".txt"), dir.file("new00004.txt"));
    EXPECT_EQ(namer.next(""), dir.file("new00005.mid"));
}

// The first name is free on disk again, yet the namer goes on to 2: its counter moves at each call
// and does not depend on the file still being there.
TEST_F(ToolBridge, ADeletedOutputsNameIsNotHandedOutAgain) {
    app::OutputNamer namer;
    const std::string first = namer.next();
    writeFile(first, {1});
    std::remove(first.c_str());
    EXPECT_EQ(namer.next(), dir.file("new00002.mid"));
}

TEST_F(ToolBridge, OutputNamesTestTheFolderWithoutLeavingAFile) {
    app::OutputNamer namer;
    const std::string name = namer.next();
    EXPECT_FALSE(fileExists(name));
}

// A current folder that takes no new files (here: one removed under our
// feet, which even root cannot write into).
TEST_F(ToolBridge, AnUnwritableFolderSendsOutputsToThePrivateTemporaryFolder) {
    const std::string gone = dir.file("gone");
    std::filesystem::create_directory(gone);
    // The order matters: the folder is entered first and removed after, which leaves the process
    // in a current folder that has no entry any more.
    std::filesystem::current_path(gone);
    std::filesystem::remove(gone);
    app::OutputNamer namer;
    const std::string name = namer.next();
    // Back to a folder that exists before anything is checked, so that a failing check does not
    // leave the process in the removed one.
    std::filesystem::current_path(dir.path());
    // rfind() with position 0 matches only at the start, so this tests a prefix and leaves the
    // number open.
    EXPECT_EQ(name.rfind(app::privateTempDir() + "/new", 0), 0u) << name;
    app::AppendLog("still logged\n");
    EXPECT_NE(log().find("still logged\n"), std::string::npos);
}

TEST_F(ToolBridge, TheLogLivesInTheStateFolderAndGrows) {
    EXPECT_EQ(app::logPath(), dir.file("state") + "/velutto.log");
    app::AppendLog(app::kNewSessionLine);
    app::AppendLog("sqmerge a.mid b.mid\n");
    EXPECT_EQ(log(), "*** New VELUTTO session ***\nsqmerge a.mid b.mid\n");
}

// Each AppendLog() has to find or make the folder anew. The first line went with the removed
// folder, so the second stands alone.
TEST_F(ToolBridge, TheLogsFolderIsMadeAgainWhenItWasRemoved) {
    app::AppendLog("first\n");
    std::filesystem::remove_all(dir.file("state"));
    app::AppendLog("second\n");
    EXPECT_EQ(log(), "second\n");
}

// Nobody can create folders in /proc, not even root, so the log has no place to go whoever runs
// the test.
TEST_F(ToolBridge, AnUnwritableLogIsSkipped) {
    ::setenv("VELUTTO_STATE_DIR", "/proc/velutto-no-such-folder", 1);
    app::AppendLog("lost\n");  // must neither crash nor throw
    EXPECT_FALSE(fileExists(app::logPath()));
}

TEST_F(ToolBridge, RunToolLogsTheLineAndRunsTheToolInProcess) {
    const std::string in = song("two.mid", SmfBuilder(1, 96)
                                               .track()
                                               .tempo(500000)
                                               .track()
                                               .noteOn(0, 60, 90)
                                               .delta(96)
                                               .noteOff(0, 60)
                                               .bytes());
    ArgVector args;
    args.reset("sqmerge");
    args.add(in);
    args.add(dir.file("merged.mid"));
    EXPECT_EQ(app::RunTool(args), 0);
    EXPECT_TRUE(fileExists(dir.file("merged.mid")));
    // The whole log is compared, so a run adds the command line and nothing else.
    EXPECT_EQ(log(), "sqmerge " + in + " " + dir.file("merged.mid") + "\n");
}

// An unknown name gives the result 1, and the line is in the log all the same, so a failed command
// can still be read there.
TEST_F(ToolBridge, RunToolOfAnUnknownToolFailsAndStillLogs) {
    ArgVector args;
    args.reset("sqnothing");
    args.add("x");
    EXPECT_EQ(app::RunTool(args), 1);
    EXPECT_EQ(log(), "sqnothing x\n");
}

TEST_F(ToolBridge, FoldersFollowTheOverrides) {
    EXPECT_EQ(app::configDir(), dir.file("config"));
    EXPECT_EQ(app::profilePath(), dir.file("config") + "/velutto.ini");
    EXPECT_EQ(app::stateFile("lastrepl.rpl"), dir.file("state") + "/lastrepl.rpl");
}

// The overrides are cleared first because they would win. They name the folder itself, while the
// XDG variables name a parent to which "/velutto" is added.
TEST_F(ToolBridge, TheXdgFoldersAreUsedWithoutOverrides) {
    ::unsetenv("VELUTTO_STATE_DIR");
    ::unsetenv("VELUTTO_CONFIG_DIR");
    ::setenv("XDG_STATE_HOME", dir.file("xs").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", dir.file("xc").c_str(), 1);
    EXPECT_EQ(app::stateDir(), dir.file("xs") + "/velutto");
    EXPECT_EQ(app::configDir(), dir.file("xc") + "/velutto");
    ::unsetenv("XDG_STATE_HOME");
    ::unsetenv("XDG_CONFIG_HOME");
}

class PrivateTempDir : public AppTest {};

TEST_F(PrivateTempDir, IsOnlyForThisUser) {
    const std::string folder = app::privateTempDir();
    EXPECT_EQ(folder, dir.file("velutto"));
    ASSERT_FALSE(folder.empty());
    struct stat info {};
    // lstat() describes a link itself and not its target, so a link to a folder would fail the
    // S_ISDIR check below.
    ASSERT_EQ(::lstat(folder.c_str(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    EXPECT_EQ(info.st_uid, ::getuid());
    EXPECT_EQ(app::tempFile("trkinfo.tmp"), folder + "/trkinfo.tmp");
}

// The folder is looked for at each call; a path merely remembered from the first call would lead
// nowhere here.
TEST_F(PrivateTempDir, IsMadeAgainWhenItWasRemoved) {
    const std::string folder = app::privateTempDir();
    std::filesystem::remove_all(folder);
    const std::string again = app::privateTempDir();
    struct stat info {};
    ASSERT_EQ(::lstat(again.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
}

// The usual name is already taken by a folder open to all, so another folder must be chosen, again
// with mode 0700. The mode is set by chmod() because the umask would cut it down at creation.
TEST_F(PrivateTempDir, AFolderOthersCanEnterIsNotUsed) {
    std::filesystem::create_directory(dir.file("velutto"));
    ::chmod(dir.file("velutto").c_str(), 0777);
    const std::string folder = app::privateTempDir();
    EXPECT_NE(folder, dir.file("velutto"));
    struct stat info {};
    ASSERT_EQ(::lstat(folder.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
}

// The target has the right owner and mode 0700, so the link is the only reason left to turn the
// name down.
TEST_F(PrivateTempDir, ALinkIsNotFollowed) {
    std::filesystem::create_directory(dir.file("elsewhere"));
    ::chmod(dir.file("elsewhere").c_str(), 0700);
    std::filesystem::create_directory_symlink(dir.file("elsewhere"), dir.file("velutto"));
    EXPECT_NE(app::privateTempDir(), dir.file("velutto"));
}

}  // namespace
