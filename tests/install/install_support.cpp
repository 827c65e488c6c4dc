/*
 * Finds and reads the files of the staged install, and collects what the tools and commands are
 * called and which options they offer. usageText runs a tool and returns what it prints; optionsOf
 * then picks the option names out of such a text, so the tests compare pages with the tools' real
 * output. The names come straight from the tool and command tables.
 */
#include "tests/install/install_support.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "cli/commands.h"
#include "tests/support/tool_run.h"
#include "tool_table/tool_table.h"

std::string installed(const std::string& relative) {
    return std::string(VELUTTO_STAGE_DIR) + "/usr/" + relative;
}

// A file that cannot be opened reads as "", with no error, so a caller that must tell missing from
// empty has to check for the file itself.
std::string readText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

namespace {

// The word must open a line, but not necessarily the first, since a tool may print a title above
// it.
bool hasUsageLine(const std::string& text) {
    return std::regex_search(text, std::regex("(^|\n)[Uu]sage:"));
}

std::string printed(const std::vector<std::string>& argv) {
    const ToolResult run = runTool(argv);
    return run.out + run.err;
}

}  // namespace

std::string usageText(const std::string& tool) {
    TempDir empty;
    // The current folder belongs to the whole process. It is put back before returning, or later
    // tests would resolve relative paths from the empty folder.
    const auto previous = std::filesystem::current_path();
    std::filesystem::current_path(empty.path());
    std::string text = printed({tool});
    if (!hasUsageLine(text)) text = printed({tool, "-h"});
    std::filesystem::current_path(previous);
    return text;
}

std::vector<std::string> optionsOf(const std::string& usage) {
    // Group 3 is the name, the groups before it only what may precede it. A bracket counts at the
    // start of a line or after a blank or a closing bracket, so "[-a][-b]" gives both names.
    static const std::regex option("(^|[ \t,(]|(^|[\\] \t])\\[)(-[A-Za-z][A-Za-z0-9]*)");
    std::vector<std::string> options;
    std::istringstream lines(usage);
    for (std::string line; std::getline(lines, line);) {
        for (auto match = std::sregex_iterator(line.begin(), line.end(), option);
             match != std::sregex_iterator(); ++match) {
            const std::string name = (*match)[3];
            // A linear search keeps the options in the order of their first appearance, each
            // listed once.
            if (std::find(options.begin(), options.end(), name) == options.end())
                options.push_back(name);
        }
    }
    return options;
}

std::vector<std::string> toolAndCommandNames() {
    std::vector<std::string> names;
    for (const tool::ToolInfo& info : tool::toolTable()) names.push_back(info.name);
    for (const cli::Command& command : cli::commandTable()) names.push_back(command.name);
    return names;
}
