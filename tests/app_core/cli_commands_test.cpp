#include <filesystem>

#include "cli/commands.h"
#include "tests/app_core/app_fixture.h"

namespace {

ToolResult runCommand(std::vector<std::string> args) {
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    ToolResult result;
    const cli::Command* command = cli::findCommand(args.at(0));
    if (!command) return result;
    StreamCapture capture;
    result.status = command->run(int(args.size()), argv.data());
    capture.finish(result.out, result.err);
    return result;
}

class CliCommands : public AppTest {};

TEST_F(CliCommands, InfoPrintsTheInformationTextWithUnixLineEnds) {
    const std::string path = song(
        "s.mid",
        SmfBuilder(1, 96).track().tempo(500000).track().text(3, "Bass").noteOn(0, 40, 90).bytes());
    const ToolResult r = runCommand({"info", path});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out.find('\r'), std::string::npos);
    EXPECT_EQ(r.out.rfind("Filename:\t" + path + "\nFilesize:\t", 0), 0u) << r.out;
    EXPECT_NE(r.out.find("\nTrack 2 [1]: \"Bass\" (GrandPno)\n"), std::string::npos) << r.out;

    const ToolResult bad = runCommand({"info", song("bad.mid", {'x'})});
    EXPECT_EQ(bad.status, 1);
    EXPECT_NE(bad.out.find("Not a valid midi file\n"), std::string::npos);
    const ToolResult missing = runCommand({"info", dir.file("absent.mid")});
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.err, dir.file("absent.mid") + ": No such file or directory\n");
    EXPECT_EQ(runCommand({"info"}).status, 2);
}

TEST_F(CliCommands, InfoPrintsTheReadersMessagesOnStandardError) {
    struct Case {
        const char* name;
        Bytes bytes;
        std::string message;
    };
    Bytes formatThree = SmfBuilder(0, 96).noteOn(0, 60, 90).bytes();
    formatThree[9] = 3;
    Bytes cut = SmfBuilder(1, 96).track().tempo(500000).track().noteOn(0, 60, 90).bytes();
    cut.resize(cut.size() - 5);
    const Case cases[] = {
        {"format3.mid", formatThree, "error: invalid midi version\n"},
        {"cut.mid", cut, "error: unexpected end of file\n"},
    };
    for (const Case& c : cases) {
        const std::string path = song(c.name, c.bytes);
        const ToolResult r = runCommand({"info", path});
        EXPECT_EQ(r.out.rfind("Filename:\t" + path + "\n", 0), 0u) << c.name << ":\n" << r.out;
        EXPECT_EQ(r.out.find("error:"), std::string::npos) << c.name;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.name << ": " << r.err;
    }
}

TEST_F(CliCommands, PolyphonyPrintsTheReport) {
    const std::string path =
        song("p.mid", SmfBuilder(0, 96).noteOn(0, 60, 90).delta(96).noteOn(0, 64, 90).bytes());
    const ToolResult r = runCommand({"polyphony", path});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out,
              "Maximum Note Polyphony:\n\n2 notes are playing at 0:00:00.500 (midi unit 96)\n");
    EXPECT_EQ(runCommand({"polyphony", dir.file("absent.mid")}).status, 1);
}

TEST_F(CliCommands, CompressKeepsOnlyASmallerCopy) {
    SmfBuilder wasteful(0, 96);
    for (int i = 0; i < 100; ++i) wasteful.noteOn(0, 60, 90).delta(10).noteOn(0, 60, 0);
    const std::string in = song("w.mid", wasteful.bytes());
    const ToolResult r = runCommand({"compress", in, dir.file("c.mid")});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out.rfind("original file:", 0), 0u) << r.out;
    EXPECT_LT(readFileBytes(dir.file("c.mid")).size(), readFileBytes(in).size());

    const ToolResult again = runCommand({"compress", dir.file("c.mid"), dir.file("d.mid")});
    EXPECT_EQ(again.out, "Compression not necessary\n");
    EXPECT_FALSE(fileExists(dir.file("d.mid")));

    const Bytes before = readFileBytes(in);
    EXPECT_EQ(runCommand({"compress", in, dir.path() + "/./w.mid"}).status, 1);
    EXPECT_EQ(readFileBytes(in), before);
}

TEST_F(CliCommands, BatchPrintsTheReportAndMakesTheDestination) {
    std::filesystem::create_directories(dir.file("src/sub"));
    writeFile(dir.file("src/sub/zero.mid"), SmfBuilder(0, 96).bytes());
    const ToolResult r = runCommand({"batch", dir.file("src"), dir.file("new/dst")});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, dir.file("src/sub/zero.mid") + " is already midi format 0\n*** ready ***\n");
    EXPECT_TRUE(fileExists(dir.file("new/dst/sub/zero.mid")));
    const ToolResult same = runCommand({"batch", dir.file("src"), dir.file("src/")});
    EXPECT_EQ(same.status, 1);
    EXPECT_EQ(same.err, "It isn't allowed to convert to same directory.\n");
}

// The merges' own messages name no file and come from several threads at once.
TEST_F(CliCommands, BatchPrintsTheReportAloneOnAnyNumberOfThreads) {
    Bytes cut = SmfBuilder(1, 96).track().tempo(500000).track().noteOn(0, 60, 90).bytes();
    cut.resize(cut.size() - 5);
    std::filesystem::create_directories(dir.file("src"));
    writeFile(dir.file("src/cut.mid"), cut);
    writeFile(dir.file("src/zero.mid"), SmfBuilder(0, 96).bytes());
    const std::string report =
        dir.file("src/zero.mid") + " is already midi format 0\n*** ready ***\n";
    for (const char* threads : {"1", "4"}) {
        const std::string dst = dir.file(std::string("dst") + threads);
        const ToolResult r = runCommand({"batch", "-j", threads, dir.file("src"), dst});
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out, report);
        EXPECT_EQ(r.err, "");
        EXPECT_TRUE(fileExists(dst + "/cut.mid"));
    }
    for (const char* wrong : {"0", "x", "-1"})
        EXPECT_EQ(runCommand({"batch", "-j", wrong, dir.file("src"), dir.file("d")}).status, 2);
    EXPECT_EQ(runCommand({"batch", "-j"}).status, 2);
}

TEST_F(CliCommands, BatchRefusesASourceThatIsNoFolderAndMakesNothing) {
    writeFile(dir.file("song.mid"), SmfBuilder(0, 96).bytes());
    struct Case {
        std::string source, message;
    } const cases[] = {
        {dir.file("absent"), dir.file("absent") + ": No such file or directory\n"},
        {dir.file("song.mid"), dir.file("song.mid") + ": Not a directory\n"},
    };
    for (const Case& c : cases) {
        const ToolResult r = runCommand({"batch", c.source, dir.file("new/dst")});
        EXPECT_EQ(r.status, 1) << c.source;
        EXPECT_EQ(r.err, c.message);
        EXPECT_EQ(r.out, "");
        EXPECT_FALSE(fileExists(dir.file("new"))) << c.source;
    }
}

}  // namespace
