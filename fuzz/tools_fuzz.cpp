// Every tool of the tool table on any bytes, in a private folder: no crash,
// and an output it leaves is a complete file the reader reads.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "fuzz/byte_toucher.h"
#include "fuzz/fuzz_input.h"
#include "tools/tool_table.h"

namespace {

int runTool(const tool::ToolInfo& info, std::vector<std::string> args) {
    args.insert(args.begin(), info.name);
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    return info.main(int(args.size()), argv.data());
}

bool fileIsEmpty(const std::string& path) {
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return false;
    const bool empty = std::fgetc(file) == EOF;
    std::fclose(file);
    return empty;
}

void checkOutput(const std::string& path) {
    if (::access(path.c_str(), F_OK) != 0) return;
    ByteToucher<MidiReader> reader(path.c_str(), nullptr);
    if (!reader.readFile()) __builtin_trap();  // a tool left a damaged file
    std::remove(path.c_str());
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
    std::remove(output.c_str());
    runTool(info, {input, output});
    // Text outputs are not MIDI files; the text compiler's output is, except
    // that a text without a song compiles to an empty file by design.
    const std::string name = info.name;
    if (name == "sqbuild" && fileIsEmpty(output)) return 0;
    if (name != "sqdump") checkOutput(output);
    return 0;
}
