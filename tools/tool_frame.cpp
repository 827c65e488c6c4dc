/*
 * Turns a command line into applied options and a list of files, prints the shared messages, and
 * runs a filter from one input to one output. parseArguments tries the options of a Spec in their
 * order and reports through Parsed whether the tool goes on. convert does not compare the two
 * names itself, so sameFile has to be asked before it creates the output.
 */
#include "tools/tool_frame.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <new>

namespace tool {

namespace {
constexpr const char* kAuthor = "by the velutto developers";
constexpr const char* kBuildDate = "(Jun 27 1999)";
}  // namespace

// A positive match compares only that many leading characters: with 2, "-version" is also found by
// "-v" and "-vx". An argument shorter than that fails, because its terminating zero already
// differs.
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

Parsed parseArguments(const Spec& spec, int argc, char** argv) {
    Parsed parsed;
    int i = 1;
    // The first argument without a leading dash ends the options; whatever follows it is a file,
    // even with a dash in front.
    while (i < argc && argv[i][0] == '-') {
        const char* argument = argv[i++];
        const Option* found = nullptr;
        // The first match wins, so an option of kind Other hides every option listed behind it.
        for (const Option& option : spec.options)
            if (optionMatches(option, argument)) {
                found = &option;
                break;
            }
        if (!found) {
            std::fprintf(spec.usageStream, "invalid option %s\n", argument);
            printUsage(spec);
            parsed.status = 1;
            return parsed;
        }
        if (found->kind == OptionKind::Version) {
            printBanner(spec);
            // A version option as the last argument ends the run with status 0, since run is still
            // false; with more arguments behind it the banner is only a prelude.
            if (i == argc) return parsed;
            continue;
        }
        const char* value = found->kind == OptionKind::Other ? argument : nullptr;
        if (found->kind == OptionKind::Value) {
            if (i == argc) {
                printUsage(spec);
                parsed.status = 1;
                return parsed;
            }
            // The next argument is the value even if it begins with a dash.
            value = argv[i++];
        }
        if (found->apply && !found->apply(value)) {
            parsed.status = 1;
            return parsed;
        }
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

bool sameFile(const char* input, const char* output, FILE* messages) {
    bool same = std::strcmp(input, output) == 0;
    // Two spellings of one existing file would truncate the input when the
    // output is created.
    struct stat in {}, out {};
    // An output that does not exist yet makes stat fail, so it counts as a different file.
    if (!same && ::stat(input, &in) == 0 && ::stat(output, &out) == 0)
        same = in.st_dev == out.st_dev && in.st_ino == out.st_ino;
    if (same) std::fputs("cannot convert midi to same file\n", messages);
    return same;
}

void printOpenError(const char* name, int errnoValue) {
    // Without an error number the text falls back to "No such file or directory" instead of
    // reporting success.
    std::fprintf(stderr, "%s: %s\n", name, std::strerror(errnoValue ? errnoValue : ENOENT));
}

void printReadError(FILE* messages, const char* name, long offset) {
    std::fprintf(messages, "%s: midi read error at %04lX\n", name, offset);
}

// The carriage return lets the next percentage overwrite this one.
void printProgress(FILE* messages, int percent) { std::fprintf(messages, "%-3d%%\r", percent); }

int convert(MidiFilter& filter, const char* input, const char* output, FILE* messages,
            const std::function<void(MidiWriter&)>& beforeCompletion) {
    if (!filter.isOpen()) {
        printOpenError(input, filter.openErrno());
        return 1;
    }
    std::unique_ptr<MidiWriter> writer(new (std::nothrow) MidiWriter(output));
    if (!writer) {
        std::fputs("out of memory\n", messages);
        return 1;
    }
    if (!writer->isOpen()) {
        printOpenError(output, writer->openErrno());
        return 1;
    }
    filter.setWriter(writer.get());
    if (!filter.readFile()) printReadError(messages, input, long(filter.eventStart()));
    // Runs after a read error too, while the writer still exists, so additions reach the output in
    // both cases.
    if (beforeCompletion) beforeCompletion(*writer);
    // The filter must let go of the writer before it is destroyed, or it would be left with a
    // dangling pointer.
    filter.detachWriter();
    writer.reset();
    return 0;
}

}  // namespace tool
