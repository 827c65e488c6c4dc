/*
 * Checks the play and devices commands through the command table, without playing a song.
 * runCommand passes the arguments on and captures both output streams. The tests cover refused
 * arguments, a file that can't be opened, and the device list, which depends on the machine and is
 * therefore compared with what listDevices() returns there.
 */
#include "cli/commands.h"

#include <gtest/gtest.h>

#include <csignal>

#include "app/playback/devices.h"
#include "tests/support/tool_run.h"

namespace {

// The status starts at -1, which is none of the values 0, 1 and 2 that the tests expect.
struct CommandRun {
    int status = -1;
    std::string out, err;
};

// The first argument picks the command and is also passed on as argv[0], so the caller's list must
// not be empty.
CommandRun runCommand(std::vector<std::string> args) {
    const cli::Command* command = cli::findCommand(args.at(0));
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    CommandRun run;
    StreamCapture capture;
    run.status = command->run(int(argv.size()), argv.data());
    capture.finish(run.out, run.err);
    return run;
}

TEST(PlayCommand, WrongArgumentsGiveTheUsageLine) {
    const std::vector<std::vector<std::string>> cases = {
        {"play"},
        {"play", "a.mid", "b.mid"},
        {"play", "-device"},
        {"play", "-device", "a.mid"},
        {"play", "-device", "-1", "a.mid"},
        {"play", "-device", "2x", "a.mid"},
        {"play", "-loud", "a.mid"},
        {"play", "-device", "1"},
    };
    for (const std::vector<std::string>& args : cases) {
        const CommandRun run = runCommand(args);
        EXPECT_EQ(run.status, 2) << args.size();
        EXPECT_EQ(run.err, "usage: velutto-tool play [-device N] FILE\n");
    }
}

TEST(PlayCommand, AFileThatCannotBeOpenedIsReportedAndTheInterruptHandlerIsGivenBack) {
    struct sigaction before {};
    // With a null second argument sigaction() changes nothing and just reports the current
    // handler.
    sigaction(SIGINT, nullptr, &before);
    TempDir dir;
    // -d is accepted as a short form of -device. The file is missing, so the command ends on its
    // error path, where the handler for Ctrl-C must be put back as well.
    const CommandRun run = runCommand({"play", "-d", "0", dir.file("missing.mid")});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("missing.mid: No such file or directory"), std::string::npos) << run.err;
    struct sigaction after {};
    sigaction(SIGINT, nullptr, &after);
    EXPECT_EQ(after.sa_handler, before.sa_handler);
}

// Works with and without MIDI devices: the expected text is built from a second look at the same
// system, so the set of devices must not change between the two. Without devices the expected
// output is empty, the status is 1 and the reason goes to standard error.
TEST(DevicesCommand, ListsTheDevicesByNumberOrSaysThereAreNone) {
    const CommandRun run = runCommand({"devices"});
    const playback::DeviceList list = playback::listDevices();
    std::string expected;
    for (size_t number = 0; number < list.devices.size(); ++number)
        expected += std::to_string(number) + " " + list.devices[number].name + "\n";
    EXPECT_EQ(run.out, expected);
    EXPECT_EQ(run.status, list.devices.empty() ? 1 : 0);
    if (list.devices.empty()) {
        EXPECT_NE(run.err.find(playback::kNoDevices), std::string::npos);
    }
    EXPECT_EQ(runCommand({"devices", "extra"}).status, 2);
}

}  // namespace
