/*
 * Turns a tool's arguments into settings and file names, and prints the messages the tools share.
 * parseArguments walks the arguments with one index, which applyOption moves past whatever an
 * option uses; handlers store the settings, while Parsed carries the files and the status. An
 * option that ends the run leaves run false, and the caller then returns the status. The scopes of
 * the calling thread decide whether progress is shown, how many threads a reading may take and
 * whether the disk is asked about equal files.
 */
#include "tools/frame/tool_frame.h"

#include <sched.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <thread>

namespace tool {

namespace {
constexpr const char* kAuthor = "by the velutto developers";
constexpr const char* kBuildDate = "(Jun 27 1999)";
}  // namespace

int availableCores() {
    cpu_set_t cores;
    // The affinity mask counts only the cores this process is allowed, which may be fewer than the
    // machine has. If it cannot be read, the library's count serves; that may be 0 when unknown,
    // hence the lower bound of 1.
    if (::sched_getaffinity(0, sizeof cores, &cores) == 0) return std::max(1, CPU_COUNT(&cores));
    return int(std::max(1u, std::thread::hardware_concurrency()));
}

int readingThreads() {
    return OneThreadEach::holds() ? 1 : availableCores();
}

bool optionMatches(const Option& option, const char* argument) {
    if (option.match <= 0) return std::strcmp(option.name, argument) == 0;
    // With match 2, "-version" is met by "-v" and also by "-vx": characters after the compared
    // ones are not looked at.
    return std::strncmp(option.name, argument, size_t(option.match)) == 0;
}

void printBanner(const Interface& interface) {
    char line[160];
    std::snprintf(line, sizeof line, "%s %s%s %s %s", interface.name,
                  interface.bareVersion ? "" : "v", interface.version, kAuthor, kBuildDate);
    std::fprintf(interface.bannerStream, "%s\n", line);
}

void printUsage(const Interface& interface) {
    // The lines go out through fputs, not as formats, so a percent sign in them is printed as it
    // stands.
    for (const char* line : interface.usage) std::fputs(line, interface.usageStream);
}

bool startsWithDigit(const char* argument) {
    return argument && argument[0] >= '0' && argument[0] <= '9';
}

namespace {

// The first option from index first on that matches; null when none does.
const Option* findOption(const Interface& interface, size_t first, const char* argument) {
    // The first match wins, so an option with a short match hides later ones that begin alike.
    for (size_t k = first; k < interface.options.size(); ++k)
        if (optionMatches(interface.options[k], argument)) return &interface.options[k];
    return nullptr;
}

void reportInvalidOption(const Interface& interface, const char* argument) {
    std::fprintf(interface.invalidOptionStream ? interface.invalidOptionStream : stderr,
                 interface.invalidOptionText ? interface.invalidOptionText : "invalid option %s\n",
                 argument);
}

// Returns false in every case, so that a caller can set the status and stop the parsing in one
// return.
bool fail(const Interface& interface, Parsed& parsed, bool usage) {
    if (usage) printUsage(interface);
    parsed.status = 1;
    return false;
}

// Applies one option found at argv[i - 1]; false ends the parsing with
// parsed.status. A Version option as the last argument ends it with 0.
bool applyOption(const Interface& interface, const Option& option, int argc, char** argv, int& i,
                 Parsed& parsed) {
    switch (option.kind) {
        case OptionKind::Version:
            printBanner(interface);
            // i is already past the option, so i equal to argc means it came last. False then
            // leaves run false and status 0.
            return i < argc;
        case OptionKind::Banner:
            printBanner(interface);
            return true;
        case OptionKind::Usage:
            return fail(interface, parsed, true);
        case OptionKind::Flag:
            // An option without a handler counts as applied; fail is reached only when a handler
            // returned false.
            return !option.apply || option.apply(nullptr) || fail(interface, parsed, false);
        case OptionKind::Value:
            if (i == argc) {
                if (option.missingValue) std::fputs(option.missingValue, stderr);
                return fail(interface, parsed, true);
            }
            // The value is taken whatever it begins with, so "-5" is a value here and not an
            // option.
            return !option.apply || option.apply(argv[i++]) || fail(interface, parsed, false);
        case OptionKind::Arguments:
            break;
    }
    // An option of this kind must have its take function set, since calling an empty one throws.
    // The rest it gets may be empty.
    const Taken taken = option.take(Rest(argv + i, size_t(argc - i)));
    // Bounded by what is left, so i cannot pass argc: a count of 3 with two arguments left moves
    // it by 2.
    i += std::min(taken.count, argc - i);
    if (taken.fail) return fail(interface, parsed, taken.usage);
    if (!taken.nextAmongLater || i == argc) return true;
    const char* argument = argv[i++];
    // The index comes from the option's address, so option must be an element of
    // interface.options, not a copy. For the option at index 2 the search begins at 3.
    const Option* later =
        findOption(interface, size_t(&option - interface.options.data()) + 1, argument);
    if (!later) {
        reportInvalidOption(interface, argument);
        return fail(interface, parsed, true);
    }
    // The call ends in time because each one goes on with an option further down the list.
    return applyOption(interface, *later, argc, argv, i, parsed);
}

}  // namespace

Parsed parseArguments(const Interface& interface, int argc, char** argv) {
    Parsed parsed;
    int i = 1;
    // The first argument without a dash ends the options. In "-q song.mid -x" the last word is
    // therefore taken as a file name.
    while (i < argc && argv[i][0] == '-') {
        const char* argument = argv[i++];
        const Option* found = findOption(interface, 0, argument);
        if (!found) {
            reportInvalidOption(interface, argument);
            if (interface.skipUnknownOptions) continue;
            fail(interface, parsed, true);
            return parsed;
        }
        if (!applyOption(interface, *found, argc, argv, i, parsed)) return parsed;
    }
    for (; i < argc; ++i) parsed.files.push_back(argv[i]);
    if (int(parsed.files.size()) < interface.fileArgs) {
        printUsage(interface);
        parsed.status = 1;
        return parsed;
    }
    parsed.run = true;
    return parsed;
}

bool sameFileOnDisk(const char* first, const char* second) {
    struct stat a {
    }, b{};
    // An inode number is unique only within its device, so both are compared. stat follows
    // symbolic links, and a name that does not exist makes the result false.
    return ::stat(first, &a) == 0 && ::stat(second, &b) == 0 && a.st_dev == b.st_dev &&
           a.st_ino == b.st_ino;
}

bool sameFile(const char* input, const char* output, FILE* messages, const char* message) {
    // Two spellings of one existing file would truncate the input when the
    // output is created.
    const bool same = std::strcmp(input, output) == 0 ||
                      (!OutputsInFreshFolders::holds() && sameFileOnDisk(input, output));
    if (same) std::fputs(message, messages);
    return same;
}

void printOpenError(const char* name, int errnoValue) {
    // An error number of 0 says nothing about the cause, so the text for a missing file is printed
    // instead.
    std::fprintf(stderr, "%s: %s\n", name, std::strerror(errnoValue ? errnoValue : ENOENT));
}

void printReadError(FILE* messages, const char* name, long offset) {
    // The offset is in hexadecimal with at least four digits: 1234 is printed as 04D2.
    std::fprintf(messages, "%s: midi read error at %04lX\n", name, offset);
}

void printProgress(FILE* messages, int percent) {
    // The number is padded to three places and the carriage return leaves the cursor at the line's
    // start, so the next percentage covers this one.
    if (progressShown()) std::fprintf(messages, "%-3d%%\r", percent);
}

}  // namespace tool
