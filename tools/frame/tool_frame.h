// The frame every tool shares: options matched by their leading characters,
// the banner, usage texts, the shared messages and the one-in-one-out run.
#pragma once

#include <cstdio>
#include <functional>
#include <memory>
#include <span>
#include <vector>

#include "smf/midi_filter.h"

namespace tool {

// Version prints the banner and ends the run when it was the last argument;
// Banner prints it and parsing goes on. Arguments: the option reads what it
// needs from the arguments behind it.
enum class OptionKind { Flag, Value, Version, Banner, Arguments };

// What an option of kind Arguments did with the arguments behind it.
struct Taken {
    int count = 0;       // arguments it used
    bool fail = false;   // the run ends with status 1; the handler has printed why
    bool usage = false;  // with fail: the usage text follows
    // The next argument, whatever it begins with, is tried against the
    // options after this one only; matching none of them, it is invalid.
    bool nextAmongLater = false;
};
using Rest = std::span<char* const>;

struct Option {
    const char* name;  // "-quiet"
    int match;         // leading characters compared; 0 = the whole word
    OptionKind kind;
    // Applies the option (a value option gets its value). False ends the run
    // with status 1; the handler has printed why.
    std::function<bool(const char* value)> apply;
    std::function<Taken(Rest rest)> take = {};  // kind Arguments
    // Printed on standard error before the usage text when a value option
    // is the last argument; none: the usage text alone.
    const char* missingValue = nullptr;
};

inline Option versionOption(int match) { return {"-version", match, OptionKind::Version, {}}; }
inline Option flagOption(const char* name, int match, bool& flag) {
    return {name, match, OptionKind::Flag, [&flag](const char*) { return flag = true; }};
}
inline Option argumentsOption(const char* name, int match, std::function<Taken(Rest)> take) {
    return {name, match, OptionKind::Arguments, {}, std::move(take)};
}
// A value option whose value must be there: a missing one ends the run
// after the usage text.
inline Option valueOption(const char* name, int match, std::function<bool(const char*)> apply,
                          const char* missingValue = nullptr) {
    return {name, match, OptionKind::Value, std::move(apply), {}, missingValue};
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
    // Where an unknown option is reported; null: the usage stream.
    FILE* invalidOptionStream = nullptr;
    // Report an unknown option and go on parsing, instead of ending the run.
    bool skipUnknownOptions = false;
    // The report, given the option; null: "invalid option %s\n".
    const char* invalidOptionText = nullptr;
};

struct Parsed {
    bool run = false;  // false: the tool returns status at once
    int status = 0;
    std::vector<const char*> files;
};

Parsed parseArguments(const Spec& spec, int argc, char** argv);
bool optionMatches(const Option& option, const char* argument);
// True when the argument begins with a decimal digit.
bool startsWithDigit(const char* argument);
void printBanner(const Spec& spec);
void printUsage(const Spec& spec);

// "cannot convert midi to same file": equal names, or two names of one file.
bool sameFile(const char* input, const char* output, FILE* messages = stderr,
              const char* message = "cannot convert midi to same file\n");
// Whether two different names lead to one existing file.
bool sameFileOnDisk(const char* first, const char* second);
// The C library's text for a file that could not be opened, as perror prints it.
void printOpenError(const char* name, int errnoValue);
void printReadError(FILE* messages, const char* name, long offset);
void printProgress(FILE* messages, int percent);

// Creates the writer of an output file, or says why not ("out of memory", or
// the C library's text for the name, or cannotCreate filled with the name)
// and gives null.
std::unique_ptr<MidiWriter> createWriter(const char* output, FILE* messages = stderr,
                                         const char* cannotCreate = nullptr);

// Completes the output file by destroying its writer. When nothing was
// written (not even a header could be read) the empty file is removed: it
// would be no song. True when an output remains.
bool completeOutput(std::unique_ptr<MidiWriter>& writer, const char* output);

// Opens the writer on output, reads the filter's input into it and completes
// the file. The filter is constructed on input already, with its options set.
// A read error is reported and still counts as success, unless not even the
// header could be read: then no output is left and the status is 1.
// readComplete, when given, tells whether the whole input was read.
int convert(MidiFilter& filter, const char* input, const char* output, FILE* messages = stderr,
            const std::function<void(MidiWriter&)>& beforeCompletion = {},
            bool* readComplete = nullptr);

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
