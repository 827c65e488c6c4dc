// Runs other programs from a test, without a shell: to completion with their
// output captured, or alongside the test until it is done with them.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

struct ProcessResult {
    int status = -1;  // the exit status; 128 + the signal when one ended it
    std::string out;  // standard output
    std::string err;  // standard error
};

// argv[0] is looked up in PATH; environment adds or replaces NAME=value
// entries; folder, when given, is the program's current folder.
ProcessResult runProcess(const std::vector<std::string>& argv,
                         const std::vector<std::string>& environment = {},
                         const std::string& folder = "");

// True when the program is found in PATH.
bool programExists(const std::string& name);

// A program running beside the test, its standard output into a file,
// stopped (SIGTERM) and waited for when the object goes.
class BackgroundProcess {
public:
    BackgroundProcess(const std::vector<std::string>& argv, const std::string& outputPath);
    ~BackgroundProcess();
    BackgroundProcess(const BackgroundProcess&) = delete;
    BackgroundProcess& operator=(const BackgroundProcess&) = delete;
    bool started() const { return pid_ > 0; }

private:
    pid_t pid_ = -1;
};
