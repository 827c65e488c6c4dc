// The frame every tool shares: options matched by their leading characters,
// the banner, usage texts and the shared messages.
#pragma once

#include <cstdio>
#include <functional>
#include <span>
#include <vector>

#include "smf/held_messages.h"

namespace tool {

// Version prints the banner and ends the run when it was the last argument;
// Banner prints it and parsing goes on. Usage prints the usage text and ends
// the run with status 1. Arguments: the option reads what it needs from the
// arguments behind it.
enum class OptionKind { Flag, Value, Version, Banner, Usage, Arguments };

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

inline Option versionOption(int match) {
    return {"-version", match, OptionKind::Version, {}};
}
inline Option usageOption(const char* name, int match) {
    return {name, match, OptionKind::Usage, {}};
}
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

// A tool's command line: the texts it prints, the options it takes and the
// file arguments it needs.
struct Interface {
    const char* name;          // "sqmerge"
    const char* version;       // "1.6"
    bool bareVersion = false;  // banner without the "v" before the version
    FILE* bannerStream;
    FILE* usageStream;
    std::vector<const char*> usage;  // lines, each with its own "\n"
    std::vector<Option> options;     // in the order they are tried
    int fileArgs;                    // file arguments the tool needs
    // Where an unknown option is reported; null: standard error, the
    // message stream, wherever the usage text goes.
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

Parsed parseArguments(const Interface& interface, int argc, char** argv);
bool optionMatches(const Option& option, const char* argument);
// True when the argument begins with a decimal digit.
bool startsWithDigit(const char* argument);
void printBanner(const Interface& interface);
void printUsage(const Interface& interface);

inline constexpr const char* kSameFileText = "cannot convert midi to same file\n";
// Equal names, or two names of one file: the message is printed.
bool sameFile(const char* input, const char* output, FILE* messages = stderr,
              const char* message = kSameFileText);
// Whether two different names lead to one existing file.
bool sameFileOnDisk(const char* first, const char* second);
// The C library's text for a file that could not be opened, as perror prints it.
void printOpenError(const char* name, int errnoValue);
void printReadError(FILE* messages, const char* name, long offset);
void printProgress(FILE* messages, int percent);

// A condition of the calling thread, which holds while a scope of it lives
// there: the tools run by a batch's workers behave as nobody else's do.
template <class Condition>
class ThreadScope {
public:
    ThreadScope() { ++depth_; }
    ~ThreadScope() { --depth_; }
    ThreadScope(const ThreadScope&) = delete;
    ThreadScope& operator=(const ThreadScope&) = delete;
    static bool holds() { return depth_ > 0; }

private:
    static inline thread_local int depth_ = 0;
};

// A percentage is for someone watching one tool run. Within a SilentProgress
// the tools print none: a batch runs many conversions at once on one
// standard error, which nobody reads then, and each percentage would queue
// for the stream's lock.
using SilentProgress = ThreadScope<struct SilentProgressCondition>;
inline bool progressShown() {
    return !SilentProgress::holds();
}

// Within one, the conversions write into folders that held nothing when
// their caller began and hold only what it writes: an output there can be no
// other name of its input, and sameFile leaves out its look at the disk.
// That look, for a name not made yet, waits for every file being created in
// the folder meanwhile, as a batch's workers do side by side.
using OutputsInFreshFolders = ThreadScope<struct FreshFoldersCondition>;

// Within one, a tool keeps to its own thread: a batch's workers already keep
// every core busy.
using OneThreadEach = ThreadScope<struct OneThreadEachCondition>;

// The cores this process may run on.
int availableCores();
// How many threads the reading of one song may take: the cores, or one
// where the caller keeps every core busy already.
int readingThreads();

// The texts in front of a reader's error and warning. An error is printed on
// standard output behind its prefix and stops the reading; so is a warning,
// without stopping it, unless it has no prefix: then the reader reports it.
struct MessagePrefixes {
    const char* error;
    const char* warning = nullptr;
};
// The common pair of the tools.
inline constexpr MessagePrefixes kCommonPrefixes{"Error: ", "Warning: "};
inline constexpr MessagePrefixes kLowerCaseError{"error: "};
inline constexpr MessagePrefixes kCommentedError{"// error: "};

template <class Reader, const MessagePrefixes& prefixes = kCommonPrefixes>
class ToolMessages : public Reader {
public:
    using Reader::Reader;
    void error(const char* message) override {
        if (!HeldMessages::holdMessage()) std::fprintf(stdout, "%s%s\n", prefixes.error, message);
        this->setAbort();
    }
    void warning(const char* message) override {
        if (!prefixes.warning) return Reader::warning(message);
        if (HeldMessages::holdMessage()) return;
        std::fprintf(stdout, "%s%s\n", prefixes.warning, message);
    }
};

}  // namespace tool
