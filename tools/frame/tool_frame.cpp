#include "tools/frame/tool_frame.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <new>

namespace tool {

namespace {
constexpr const char* kAuthor = "by the velutto developers";
constexpr const char* kBuildDate = "(Jun 27 1999)";
}  // namespace

bool optionMatches(const Option& option, const char* argument) {
    if (option.match <= 0) return std::strcmp(option.name, argument) == 0;
    return std::strncmp(option.name, argument, size_t(option.match)) == 0;
}

void printBanner(const Spec& spec) {
    char line[160];
    std::snprintf(line, sizeof line, "%s %s%s %s %s", spec.name, spec.bareVersion ? "" : "v",
                  spec.version, kAuthor, kBuildDate);
    std::fprintf(spec.bannerStream, "%s\n", line);
}

void printUsage(const Spec& spec) {
    for (const char* line : spec.usage) std::fputs(line, spec.usageStream);
}

bool startsWithDigit(const char* argument) {
    return argument && argument[0] >= '0' && argument[0] <= '9';
}

namespace {

// The first option from index first on that matches; null when none does.
const Option* findOption(const Spec& spec, size_t first, const char* argument) {
    for (size_t k = first; k < spec.options.size(); ++k)
        if (optionMatches(spec.options[k], argument)) return &spec.options[k];
    return nullptr;
}

void reportInvalidOption(const Spec& spec, const char* argument) {
    std::fprintf(spec.invalidOptionStream ? spec.invalidOptionStream : spec.usageStream,
                 spec.invalidOptionText ? spec.invalidOptionText : "invalid option %s\n", argument);
}

bool fail(const Spec& spec, Parsed& parsed, bool usage) {
    if (usage) printUsage(spec);
    parsed.status = 1;
    return false;
}

// Applies one option found at argv[i - 1]; false ends the parsing with
// parsed.status. A Version option as the last argument ends it with 0.
bool applyOption(const Spec& spec, const Option& option, int argc, char** argv, int& i,
                 Parsed& parsed) {
    switch (option.kind) {
        case OptionKind::Version:
            printBanner(spec);
            return i < argc;
        case OptionKind::Banner:
            printBanner(spec);
            return true;
        case OptionKind::Flag:
            return !option.apply || option.apply(nullptr) || fail(spec, parsed, false);
        case OptionKind::Value:
            if (i == argc) {
                if (option.missingValue) std::fputs(option.missingValue, stderr);
                return fail(spec, parsed, true);
            }
            return !option.apply || option.apply(argv[i++]) || fail(spec, parsed, false);
        case OptionKind::Arguments:
            break;
    }
    const Taken taken = option.take(Rest(argv + i, size_t(argc - i)));
    i += std::min(taken.count, argc - i);
    if (taken.fail) return fail(spec, parsed, taken.usage);
    if (!taken.nextAmongLater || i == argc) return true;
    const char* argument = argv[i++];
    const Option* later = findOption(spec, size_t(&option - spec.options.data()) + 1, argument);
    if (!later) {
        reportInvalidOption(spec, argument);
        return fail(spec, parsed, true);
    }
    return applyOption(spec, *later, argc, argv, i, parsed);
}

}  // namespace

Parsed parseArguments(const Spec& spec, int argc, char** argv) {
    Parsed parsed;
    int i = 1;
    while (i < argc && argv[i][0] == '-') {
        const char* argument = argv[i++];
        const Option* found = findOption(spec, 0, argument);
        if (!found) {
            reportInvalidOption(spec, argument);
            if (spec.skipUnknownOptions) continue;
            fail(spec, parsed, true);
            return parsed;
        }
        if (!applyOption(spec, *found, argc, argv, i, parsed)) return parsed;
    }
    for (; i < argc; ++i) parsed.files.push_back(argv[i]);
    if (int(parsed.files.size()) < spec.fileArgs) {
        printUsage(spec);
        parsed.status = 1;
        return parsed;
    }
    parsed.run = true;
    return parsed;
}

bool sameFileOnDisk(const char* first, const char* second) {
    struct stat a {}, b {};
    return ::stat(first, &a) == 0 && ::stat(second, &b) == 0 && a.st_dev == b.st_dev &&
           a.st_ino == b.st_ino;
}

bool sameFile(const char* input, const char* output, FILE* messages, const char* message) {
    // Two spellings of one existing file would truncate the input when the
    // output is created.
    const bool same = std::strcmp(input, output) == 0 || sameFileOnDisk(input, output);
    if (same) std::fputs(message, messages);
    return same;
}

void printOpenError(const char* name, int errnoValue) {
    std::fprintf(stderr, "%s: %s\n", name, std::strerror(errnoValue ? errnoValue : ENOENT));
}

void printReadError(FILE* messages, const char* name, long offset) {
    std::fprintf(messages, "%s: midi read error at %04lX\n", name, offset);
}

void printProgress(FILE* messages, int percent) { std::fprintf(messages, "%-3d%%\r", percent); }

std::unique_ptr<MidiWriter> createWriter(const char* output, FILE* messages,
                                         const char* cannotCreate) {
    std::unique_ptr<MidiWriter> writer(new (std::nothrow) MidiWriter(output));
    if (!writer) {
        std::fputs("out of memory\n", messages);
        return nullptr;
    }
    if (writer->isOpen()) return writer;
    if (cannotCreate)
        std::fprintf(messages, cannotCreate, output);
    else
        printOpenError(output, writer->openErrno());
    return nullptr;
}

bool completeOutput(std::unique_ptr<MidiWriter>& writer, const char* output) {
    const bool empty = writer->fileSize() == 0;
    writer.reset();
    if (empty) std::remove(output);
    return !empty;
}

int convert(MidiFilter& filter, const char* input, const char* output, FILE* messages,
            const std::function<void(MidiWriter&)>& beforeCompletion, bool* readComplete) {
    if (!filter.isOpen()) {
        printOpenError(input, filter.openErrno());
        return 1;
    }
    std::unique_ptr<MidiWriter> writer = createWriter(output, messages);
    if (!writer) return 1;
    filter.setWriter(writer.get());
    const bool complete = filter.readFile();
    if (!complete) printReadError(messages, input, long(filter.eventStart()));
    if (readComplete) *readComplete = complete;
    if (beforeCompletion && writer->fileSize() > 0) beforeCompletion(*writer);
    filter.detachWriter();
    return completeOutput(writer, output) ? 0 : 1;
}

}  // namespace tool
