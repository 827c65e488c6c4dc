// The text form on any bytes: the compiler ends and leaves a readable file
// (or an empty one, for a text without a song) or none; a MIDI file the
// reader accepts gives a text, marked with its measures or not, that
// compiles into a readable file.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <vector>

#include "fuzz/byte_toucher.h"
#include "fuzz/fuzz_input.h"
#include "tool_table/tool_table.h"

namespace {

int run(const char* name, std::vector<std::string> args) {
    args.insert(args.begin(), name);
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    return tool::findTool(name)->main(int(args.size()), argv.data());
}

bool exists(const std::string& path) {
    return ::access(path.c_str(), F_OK) == 0;
}

bool readsCleanly(const std::string& path) {
    ByteToucher<MidiReader> reader(path.c_str(), nullptr);
    return reader.readFile();
}

bool readsCleanly(std::span<const uint8_t> song) {
    ByteToucher<MidiReader> reader(song);
    return reader.readFile();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    return ::chdir(fuzzFolder().c_str()) == 0 ? 0 : 1;  // include files resolve in here
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string input = writeFuzzInput(data, size);
    const std::string text = fuzzFolder() + "/dump.txt";
    const std::string output = fuzzFolder() + "/output.mid";
    std::remove(output.c_str());
    // The bytes as a text.
    run("sqbuild", {input, output});
    if (exists(output) && !readsCleanly(output) && size > 0) {
        FILE* f = std::fopen(output.c_str(), "rb");
        const bool empty = f && std::fgetc(f) == EOF;
        if (f) std::fclose(f);
        if (!empty) __builtin_trap();  // a compiled file the reader refuses
    }
    std::remove(output.c_str());
    // The bytes as a MIDI file, through its text, with measure marks too.
    if (!readsCleanly(std::span<const uint8_t>(data, size))) return 0;
    for (const std::vector<std::string>& dump :
         {std::vector<std::string>{input, text}, {"-tact", input, text}}) {
        run("sqdump", dump);
        run("sqbuild", {text, output});
        if (!exists(output) || !readsCleanly(output)) __builtin_trap();
        std::remove(output.c_str());
    }
    return 0;
}
