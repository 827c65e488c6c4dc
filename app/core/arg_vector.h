// The argument vector a command fills for a tool: the tool's name, then its
// arguments. It grows as needed, so long paths, long titles and many tracks
// reach the tool whole.
#pragma once

#include <string>
#include <vector>

namespace app {

class ArgVector {
public:
    // Starts a new command line for the tool.
    void reset(const std::string& toolName);
    void add(const std::string& argument);
    void addf(const char* format, ...) __attribute__((format(printf, 2, 3)));

    const std::string& toolName() const { return args_.front(); }
    // Index of the last filled slot: argc is count() + 1.
    int count() const { return int(args_.size()) - 1; }
    const std::string& operator[](int slot) const { return args_.at(size_t(slot)); }
    const std::vector<std::string>& arguments() const { return args_; }

    // Pointers for tool_main; valid until the vector changes.
    int argc() const { return int(args_.size()); }
    char** argv();

    // argv[0], then a blank and each slot, then "\n": the log line.
    std::string commandLine() const;

private:
    std::vector<std::string> args_{""};
    std::vector<char*> pointers_;
};

// The one argument vector of the program.
ArgVector& programArgVector();

}  // namespace app
