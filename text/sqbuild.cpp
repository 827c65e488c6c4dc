// sqbuild: compiles the text form into a Standard MIDI File. A text with an
// error leaves no output file behind; the first error line is kept for the
// caller.
#include "text/sqbuild.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "smf/plain_stream.h"
#include "text/midi_generator.h"
#include "text/parser.h"
#include "text/tracks_side_by_side.h"
#include "tools/frame/tool_frame.h"

namespace sqbuild {

namespace {
std::string lastFirstError;

// True when name exists and is not a MIDI file, which must not be lost.
bool existsAndIsNoMidiFile(const char* name) {
    FILE* existing = std::fopen(name, "rb");
    if (!existing) return false;
    uint32_t format = 0, tracks = 0, division = 0;
    const bool midi = readHeaderChunk(existing, format, tracks, division);
    std::fclose(existing);
    return !midi;
}

int compile(const char* textName, const char* midiName) {
    TextFile text;
    int errnoValue = 0;
    if (!text.open(textName, errnoValue, tool::readingThreads())) {
        tool::printOpenError(textName, errnoValue);
        return 1;
    }
    if (std::strcmp(textName, midiName) == 0) {
        std::fputs("input and output files are identical!\n", stderr);
        return 1;
    }
    if (existsAndIsNoMidiFile(midiName)) {
        std::fprintf(stderr, "cannot overwrite existing file %s\n", midiName);
        return 1;
    }
    errno = 0;
    FILE* output = std::fopen(midiName, "w+b");
    if (!output) {
        tool::printOpenError(midiName, errno);
        return 1;
    }
    if (textform::compileTracksSideBySide(textName, text.text(), output)) {
        std::fclose(output);
        return 0;
    }
    textform::MidiGenerator generator(output, midiName);
    // The reporter reads line and token from the scanner it serves.
    textform::ErrorReporter* reporterRef = nullptr;
    textform::Scanner scanner([&reporterRef](const std::string& message) {
        if (reporterRef) reporterRef->report(message);
    });
    textform::ErrorReporter reporter(scanner, generator);
    reporterRef = &reporter;
    scanner.beginInput(textName, std::move(text));
    textform::Parser parser(scanner, generator, reporter);
    parser.parseText();
    if (parser.lastPercent() < 100 && scanner.mainTextRead()) std::fprintf(stderr, "%d\r", 100);
    generator.close();
    lastFirstError = reporter.firstError();
    return 0;
}
}  // namespace

const std::string& firstError() {
    return lastFirstError;
}

int tool_main(int argc, char** argv) {
    lastFirstError.clear();
    const tool::Interface interface = {
        .name = "sqbuild",
        .version = "1.9",
        .bannerStream = stderr,
        .usageStream = stderr,
        .usage = {"usage: sqbuild [-version] textfile.txt midifile.mid\n"},
        .options = {tool::versionOption(2)},
        .fileArgs = 2,
        .invalidOptionStream = stderr,
        .skipUnknownOptions = true};
    // The input is a text, read before the names are compared.
    const tool::Parsed args = tool::parseArguments(interface, argc, argv);
    if (!args.run) return args.status;
    return compile(args.files[0], args.files[1]);
}

}  // namespace sqbuild
