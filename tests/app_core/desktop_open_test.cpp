/*
 * Checks how app::desktopOpen starts xdg-open and how app::shellOpenMessage words the outcome. A
 * small script in the test's directory takes the place of xdg-open, and PATH is narrowed to it, so
 * PATH must be set before each desktopOpen call.
 */
#include "app/core/desktop_open.h"

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "app/core/playback.h"
#include "tests/app_core/app_fixture.h"

namespace {

// A stand-in xdg-open that records its argument and exits as told.
class DesktopOpen : public AppTest {
protected:
    void fakeOpener(int exitStatus) {
        const std::string bin = dir.file("bin");
        std::filesystem::create_directories(bin);
        // The script needs only /bin/sh and shell builtins, so it runs although PATH holds nothing
        // but bin. The temporary stream closes at the end of this statement, before the script is
        // executed.
        std::ofstream(bin + "/xdg-open") << "#!/bin/sh\nprintf '%s' \"$1\" > \"" << dir.file("arg")
                                         << "\"\nexit " << exitStatus << "\n";
        ::chmod((bin + "/xdg-open").c_str(), 0755);
        const char* path = std::getenv("PATH");
        savedPath = path ? path : "";
        ::setenv("PATH", bin.c_str(), 1);
    }
    ~DesktopOpen() override {
        if (!savedPath.empty()) ::setenv("PATH", savedPath.c_str(), 1);
    }
    std::string savedPath;
};

TEST_F(DesktopOpen, PassesThePathAsOneArgumentWithoutAShell) {
    fakeOpener(0);
    // A shell would split or expand this name, so a byte-for-byte match below shows that none was
    // involved.
    const std::string odd = dir.file("a song; $(rm -rf x) 'q'.mid");
    EXPECT_EQ(app::shellOpenMessage(app::desktopOpen(odd), odd), "");
    const Bytes arg = readFileBytes(dir.file("arg"));
    EXPECT_EQ(std::string(arg.begin(), arg.end()), odd);
}

TEST_F(DesktopOpen, ExitStatusesBecomeTheMessages) {
    const struct {
        int exit;
        std::string message;
    } cases[] = {{2, "The file P was not found."},
                 {3, "There is no application associated with the extension of file P"},
                 {4, "There is no application associated with the extension of file P"},
                 {1, "The file P is invalid."}};
    for (const auto& c : cases) {
        fakeOpener(c.exit);
        EXPECT_EQ(app::shellOpenMessage(app::desktopOpen("P"), "P"), c.message) << c.exit;
    }
    ::setenv("PATH", dir.file("nowhere").c_str(), 1);
    // Nothing creates this directory, so no xdg-open is found and there is no exit status to map.
    EXPECT_EQ(app::shellOpenMessage(app::desktopOpen("P"), "P"),
              "The operating system is out of memory or resources");
}

}  // namespace
