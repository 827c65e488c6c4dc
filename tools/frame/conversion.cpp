/*
 * Takes a tool from its arguments to a finished output file. runConversion parses and checks the
 * options, convertFiles examines the source and compares the names, and convert joins the filter
 * to a writer and completes the file. A step that fails stops those after it.
 */
#include "tools/frame/conversion.h"

#include <new>

namespace tool {

std::unique_ptr<MidiWriter> createWriter(const char* output, FILE* messages,
                                         const char* cannotCreate) {
    // With nothrow a failed allocation of the object gives null, which the next test can report.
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
    // The size must be asked before reset destroys the writer, and an empty file is removed only
    // once the writer is gone.
    const bool empty = writer->fileSize() == 0;
    writer.reset();
    if (empty) std::remove(output);
    return !empty;
}

int convert(MidiFilter& filter, const char* input, const char* output, FILE* messages,
            bool* readComplete, const TrackFilterMaker& makeTrackFilter) {
    if (!filter.isOpen()) {
        printOpenError(input, filter.openErrno());
        return 1;
    }
    TracksApart apart;
    // Without a maker the attempt is skipped. False is no error here: the filter then reads the
    // input itself below.
    const bool converted = makeTrackFilter && apart.convert(filter, makeTrackFilter);
    std::unique_ptr<MidiWriter> writer = createWriter(output, messages);
    if (!writer) return 1;
    filter.setWriter(writer.get());
    const bool complete = converted ? apart.readInto(filter) : filter.readFile();
    if (!complete) printReadError(messages, input, long(filter.eventStart()));
    // Reached only when input and output are both open; after an earlier return the caller's
    // variable keeps its old value.
    if (readComplete) *readComplete = complete;
    // The filter outlives the writer, so it must let go of it before completeOutput destroys it.
    filter.detachWriter();
    return completeOutput(writer, output) ? 0 : 1;
}

bool readAhead(MidiReader& reader, const char* source) {
    if (!reader.isOpen()) {
        printOpenError(source, reader.openErrno());
        return false;
    }
    if (reader.readFile()) return true;
    printReadError(stderr, source, long(reader.eventStart()));
    return false;
}

namespace {

int convertThroughFilter(const Conversion& conversion, const char* source,
                         const char* destination) {
    std::unique_ptr<MidiFilter> filter;
    try {
        filter = conversion.buildFilter(source);
    } catch (const std::bad_alloc&) {
        std::fputs("out of memory\n", stderr);
        return 1;
    }
    if (!filter) return 1;
    return convert(*filter, source, destination, stderr, nullptr, conversion.buildTrackFilter);
}

}  // namespace

int convertFiles(const char* source, const char* destination, const Conversion& conversion) {
    if (conversion.examineSource && !conversion.examineSource(source)) return 1;
    // Stands before both ways of converting, since creating the destination would empty a source
    // that is the same file.
    if (sameFile(source, destination, stderr, conversion.sameFileText)) return 1;
    if (conversion.ownConversion) return conversion.ownConversion(source, destination);
    return convertThroughFilter(conversion, source, destination);
}

int runConversion(const Interface& interface, int argc, char** argv, const Conversion& conversion) {
    // Without arguments there is nothing to check the options against.
    if (argc < 2) {
        printUsage(interface);
        return 1;
    }
    const Parsed args = parseArguments(interface, argc, argv);
    if (!args.run) return args.status;
    if (conversion.checkOptions && !conversion.checkOptions()) return 1;
    // Names beyond the second are ignored: with a, b and c, a is converted into b.
    if (args.files.size() < 2) {
        printUsage(interface);
        return 1;
    }
    return convertFiles(args.files[0], args.files[1], conversion);
}

}  // namespace tool
