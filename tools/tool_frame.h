// The frame every tool shares: options matched by their leading characters,
// the banner, usage texts, the shared messages and the one-in-one-out run.
#pragma once

#include <cstdio>
#include <functional>
#include <vector>

#include "smf/midi_filter.h"

namespace tool {

// Other: catches every option not matched before it; its handler gets the
// argument itself (a tool that skips unknown options instead of failing).
enum class OptionKind { Flag, Value, Version, Other };

struct Option {
    const char* name;  // "-quiet"
    int match;         // leading characters compared; 0 = the whole word
    OptionKind kind;
    // Applies the option (a value option gets its value). False ends the run
    // with status 1; the handler has printed why.
    std::function<bool(const char* value)> apply;
};

inline Option versionOption(int match) { return {"-version", match, OptionKind::Version, {}}; }
inline Option flagOption(const char* name, int match, bool& flag) {
    return {name, match, OptionKind::Flag, [&flag](const char*) { return flag = true; }};
}

struct Spec {
    const char* name;     // "sqmerge"
    const char* version;  // "1.6"
    bool bareVersion;     // banner without the "v" before the version
    FILE* bannerStream;
    FILE* usageStream;
    std::vector<const char*> usage;  // lines, each with its own "\n"
    std::vector<Option> options;     // in the order they are tried
    int fileArgs;                    // file arguments the tool needs
};

struct Parsed {
    bool run = false;  // false: the tool returns status at once
    int status = 0;
    std::vector<const char*> files;
};

Parsed parseArguments(const Spec& spec, int argc, char** argv);
bool optionMatches(const Option& option, const char* argument);
void printBanner(const Spec& spec);
void printUsage(const Spec& spec);

// "cannot convert midi to same file": equal names, or two names of one file.
bool sameFile(const char* input, const char* output, FILE* messages = stderr);
// The C library's text for a file that could not be opened, as perror prints it.
void printOpenError(const char* name, int errnoValue);
void printReadError(FILE* messages, const char* name, long offset);
void printProgress(FILE* messages, int percent);

// Opens the writer on output, reads the filter's input into it and completes
// the file. The filter is constructed on input already, with its options set.
// A read error is reported and still counts as success.
int convert(MidiFilter& filter, const char* input, const char* output, FILE* messages = stderr,
            const std::function<void(MidiWriter&)>& beforeCompletion = {});

// The common pair of reader messages of the tools: on standard output, and an
// error stops the reading.
template <class Reader>
class ToolMessages : public Reader {
public:
    using Reader::Reader;
    void error(const char* message) override {
        std::fprintf(stdout, "Error: %s\n", message);
        this->setAbort();
    }
    void warning(const char* message) override { std::fprintf(stdout, "Warning: %s\n", message); }
};

}  // namespace tool
