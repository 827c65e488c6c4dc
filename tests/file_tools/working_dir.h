// Runs a test inside a folder of its own, for tools that write files into
// the current directory.
#pragma once

#include <unistd.h>

#include <climits>
#include <stdexcept>
#include <string>

class WorkingDir {
public:
    explicit WorkingDir(const std::string& path) {
        char here[PATH_MAX];
        if (!::getcwd(here, sizeof here)) throw std::runtime_error("getcwd failed");
        previous_ = here;
        if (::chdir(path.c_str()) != 0) throw std::runtime_error("chdir failed: " + path);
    }
    ~WorkingDir() {
        if (::chdir(previous_.c_str()) != 0) std::perror(previous_.c_str());
    }
    WorkingDir(const WorkingDir&) = delete;
    WorkingDir& operator=(const WorkingDir&) = delete;

private:
    std::string previous_;
};
