// Every tool of the tool table on any bytes, in a private folder: no crash,
// and every MIDI file it leaves is a complete file the reader reads.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "fuzz/byte_toucher.h"
#include "fuzz/fuzz_input.h"
#include "tool_table/tool_table.h"

namespace {

int runTool(const tool::ToolInfo& info, std::vector<std::string> args) {
    args.insert(args.begin(), info.name);
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    return info.main(int(args.size()), argv.data());
}

void checkOutput(const std::string& path) {
    ByteToucher<MidiReader> reader(path.c_str(), nullptr);
    if (!reader.readFile()) __builtin_trap();  // a tool left a damaged file
}

// Every file a tool leaves in the folder, its output and those it writes
// beside it, is read and removed. The repair tool's extra files are pieces of
// the input as they were, text outputs are no MIDI files, and the text
// compiler leaves an empty file for a text without a song.
void checkLeftFiles(const std::string& tool, const std::string& input) {
    std::vector<std::filesystem::path> left;
    for (const auto& entry : std::filesystem::directory_iterator(fuzzFolder()))
        if (entry.path() != input) left.push_back(entry.path());
    for (const std::filesystem::path& path : left) {
        const bool midi = path.extension() == ".mid" && tool != "sqdump";
        const bool piece = tool == "sqmend" && path.filename().string().rfind("extra", 0) == 0;
        const bool noSong = tool == "sqbuild" && std::filesystem::is_regular_file(path) &&
                            std::filesystem::file_size(path) == 0;
        if (midi && !piece && !noSong) checkOutput(path.string());
        std::filesystem::remove_all(path);
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    if (::chdir(fuzzFolder().c_str()) != 0) return 1;  // files a tool writes beside it stay here
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const auto tools = tool::toolTable();
    const tool::ToolInfo& info = tools[data[0] % tools.size()];
    const std::string input = writeFuzzInput(data + 1, size - 1);
    const std::string output = fuzzFolder() + "/output.mid";
    runTool(info, {input, output});
    checkLeftFiles(info.name, input);
    return 0;
}
