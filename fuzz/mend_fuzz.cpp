// The repair tool on any bytes, in a private folder: no crash, a file named
// as the output is either as it was or a repair the reader reads, the extra
// files it splits off are pieces of the input, never more than the input
// holds, and nothing else is left behind.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "fuzz/byte_toucher.h"
#include "fuzz/fuzz_input.h"
#include "tool_table/tool_table.h"

namespace {

int runMend(std::vector<std::string> args) {
    args.insert(args.begin(), "sqmend");
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    return tool::findTool("sqmend")->main(int(args.size()), argv.data());
}

// What the output held before the run: no MIDI file.
const std::string kEarlierOutput = "an earlier file";

// Repairing only the track headers leaves the events as they were: then only
// the chunks must be sound.
void checkRepaired(const std::string& path, bool tracksOnly) {
    if (!std::filesystem::exists(path)) __builtin_trap();  // the earlier file was lost
    if (fileContents(path) != kEarlierOutput) {            // a repair was written
        ByteToucher<MidiReader> reader(path.c_str(), nullptr);
        if (tracksOnly) reader.setOptions(OPT_SKIP_EVENTS);
        if (!reader.readFile()) __builtin_trap();  // the repair left a damaged file
    }
    std::filesystem::remove(path);
}

// Removes the extra files and returns their total size.
uintmax_t collectExtraFiles(const std::string& input) {
    uintmax_t total = 0;
    for (const auto& entry : std::filesystem::directory_iterator(fuzzFolder())) {
        const std::string name = entry.path().filename().string();
        if (entry.path() == input) continue;
        if (name.rfind("extra", 0) != 0) __builtin_trap();  // a file the run should not leave
        total += entry.file_size();
        std::filesystem::remove(entry.path());
    }
    return total;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    std::filesystem::current_path(fuzzFolder());  // extra files are written to the current folder
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const bool tracksOnly = data[0] & 1;
    const std::string input = writeFuzzInput(data + 1, size - 1);
    const std::string output = fuzzFolder() + "/mended.mid";
    if (FILE* earlier = std::fopen(output.c_str(), "wb")) {
        std::fputs(kEarlierOutput.c_str(), earlier);
        std::fclose(earlier);
    }
    std::vector<std::string> args;
    if (tracksOnly) args.push_back("-tracksonly");
    args.push_back("-quiet");
    args.push_back(input);
    args.push_back(output);
    runMend(args);
    checkRepaired(output, tracksOnly);
    if (collectExtraFiles(input) > size - 1) __builtin_trap();  // more split off than there was
    return 0;
}
