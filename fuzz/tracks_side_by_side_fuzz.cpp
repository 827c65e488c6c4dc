// The tracks of a text compiled side by side, in parts of a few lines too,
// against the one compile: where the threads take a text, the same bytes;
// where they step back, nothing written. The bytes are tried as a text, and
// a MIDI file the reader accepts through the text of it.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "fuzz/fuzz_input.h"
#include "text/text_file.h"
#include "text/tracks_side_by_side.h"
#include "tool_table/tool_table.h"
#include "tools/frame/tool_frame.h"

namespace {

void run(const char* name, std::vector<std::string> args) {
    args.insert(args.begin(), name);
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    tool::findTool(name)->main(int(args.size()), argv.data());
}

void compareWithOneCompile(const std::string& textPath) {
    const std::string alone = fuzzFolder() + "/alone.mid";
    const std::string shared = fuzzFolder() + "/shared.mid";
    std::remove(alone.c_str());
    std::remove(shared.c_str());
    {
        const tool::OneThreadEach oneThread;
        run("sqbuild", {textPath, alone});
    }
    TextFile text;
    int errnoValue = 0;
    if (!text.open(textPath, errnoValue)) return;
    FILE* output = std::fopen(shared.c_str(), "w+b");
    if (!output) return;
    const bool sideBySide = textform::compileTracksSideBySide(textPath, text.text(), output);
    std::fclose(output);
    const std::string bytes = fileContents(shared);
    if (sideBySide ? bytes != fileContents(alone) : !bytes.empty()) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    textform::TracksSideBySide::worthBytes = 0;
    textform::TracksSideBySide::leastPartBytes = 64;
    return ::chdir(fuzzFolder().c_str()) == 0 ? 0 : 1;  // include files resolve in here
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string input = writeFuzzInput(data, size);
    compareWithOneCompile(input);
    const std::string text = fuzzFolder() + "/dump.txt";
    std::remove(text.c_str());
    run("sqdump", {input, text});
    if (!fileContents(text).empty()) compareWithOneCompile(text);
    return 0;
}
