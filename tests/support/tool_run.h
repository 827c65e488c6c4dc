// Runs a tool in process, as the window program and velutto-tool do, with
// its standard streams captured; and a private folder for the files of a test.
#pragma once

#include <string>
#include <vector>

struct ToolResult {
    int status = -1;
    std::string out;  // standard output
    std::string err;  // standard error
};

// Calls the tool named argv[0] through the tool table.
ToolResult runTool(const std::vector<std::string>& argv);
// The same on a thread that keeps the tool to itself, as a batch's worker
// does: what the tool does without the other cores.
ToolResult runToolOnOneThread(const std::vector<std::string>& argv);
// Runs the tool on one thread, then on every core it may take, and expects
// the same status, messages and, where output names the file the tool
// writes, the same file or none: a tool on threads must give what it gives
// alone. What the run on one thread gave; the output stays as the run on
// every core left it.
ToolResult expectEveryCoreAsOne(const std::vector<std::string>& argv,
                                const std::string& output = {});
// The same in a child process whose address space may grow by only so many
// bytes beyond what it has when it starts; a status of 128 + a signal tells
// of a crash.
ToolResult runToolWithMemoryLeft(const std::vector<std::string>& argv, size_t bytes);
// False under AddressSanitizer: its allocator reserves regions of its own and
// aborts where an allocation fails, so a limit of the address space tells
// nothing of the tool.
bool memoryLimitsReachTheTool();

// Captures what the process writes to its standard streams while alive.
class StreamCapture {
public:
    StreamCapture();
    ~StreamCapture();
    // Stops capturing and returns what was written.
    void finish(std::string& out, std::string& err);

private:
    int savedOut_ = -1, savedErr_ = -1;
    std::string outPath_, errPath_;
    bool finished_ = false;
};

// A fresh folder under the temporary directory, removed with its contents.
class TempDir {
public:
    TempDir();
    ~TempDir();
    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

bool fileExists(const std::string& path);
