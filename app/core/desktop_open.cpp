#include "app/core/desktop_open.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>

extern char** environ;

namespace app {

namespace {

constexpr int kSuccess = 42;  // any result the messages do not know

int resultOfExit(int status) {
    if (!WIFEXITED(status)) return 11;
    switch (WEXITSTATUS(status)) {
        case 0:
            return kSuccess;
        case 2:
            return 2;  // the file does not exist
        case 3:
            return 31;  // a program it needs is missing
        case 4:
            return 31;  // the desktop has no program for the file
        default:
            return 11;
    }
}

}  // namespace

int desktopOpen(const std::string& path) {
    std::string program = "xdg-open";
    std::string argument = path;
    char* argv[] = {program.data(), argument.data(), nullptr};
    pid_t child = 0;
    if (::posix_spawnp(&child, "xdg-open", nullptr, nullptr, argv, environ) != 0) return 8;
    int status = 0;
    while (::waitpid(child, &status, 0) < 0)
        if (errno != EINTR) return 11;
    return resultOfExit(status);
}

}  // namespace app
