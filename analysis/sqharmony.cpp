// sqharmony: guesses a chord per measure or half measure and lists the
// chords or writes them into a copy of the song.
#include <memory>
#include <new>

#include "analysis/chord_scan.h"
#include "analysis/chord_writer.h"
#include "tools/frame/conversion.h"

namespace sqharmony {
namespace {

constexpr int kMarker = 6;
constexpr int kText = 1;
constexpr int kLyric = 5;
constexpr int32_t kCopyOptions = OPT_GENERIC_CONTROLS | OPT_PLAIN_SYSEX;

tool::Option textTypeOption(const char* name, int& textType, int type) {
    return {name, 2, tool::OptionKind::Flag, [&textType, type](const char*) {
                textType = type;
                return true;
            }};
}

// The chords of a song of many tracks go into a track of their own behind
// the others, which are copied as they are: on threads, a plain copy each.
// A plain reader keeps the tempo of the tracks it read before: the copies
// on threads tell what the one reader tells only where no tempo of the song
// makes a pause of a track stop the clock, as a scan side by side found.
tool::TrackFilterMaker trackCopies(uint32_t format, bool scannedSideBySide) {
    if (format == 0 || !scannedSideBySide) return {};
    return [](const char* source) {
        auto copy = std::make_unique<MidiFilter>(source);
        copy->setOptions(kCopyOptions);
        return copy;
    };
}

int writeChords(const char* input, const char* output, const std::vector<Chord>& chords,
                int textType, uint32_t format, bool scannedSideBySide) {
    if (tool::sameFile(input, output)) return 1;
    std::unique_ptr<ChordWriter> writer(new (std::nothrow) ChordWriter(input, chords));
    if (!writer) {
        std::fputs("out of memory\n", stderr);
        return 1;
    }
    writer->setTextType(textType);
    writer->setOptions(kCopyOptions);
    const int status = tool::convert(*writer, input, output, stderr, nullptr,
                                     trackCopies(format, scannedSideBySide));
    if (status == 0 && !writer->allInserted())
        std::fputs("some chords were not inserted\n", stderr);
    return status;
}

}  // namespace

int tool_main(int argc, char** argv) {
    ChordListing listing;
    int textType = kMarker;
    const tool::Interface interface = {
        .name = "sqharmony",
        .version = "1.2",
        .bannerStream = stdout,
        .usageStream = stdout,
        .usage = {"usage: sqharmony [-half][-info][-marker][-text][-lyric] filename.mid "
                  "[output.mid]\n",
                  "-half\tguess chord every half tact instead of whole tact\n",
                  "-info\tprint chord information as text only (default)\n",
                  "-marker\tgenerate markers for chord info in output.mid (default)\n",
                  "-text\tgenerate text events for chord info in output.mid\n",
                  "-lyric\tgenerate lyric events for chord info in output.mid\n"},
        .options = {tool::versionOption(5), tool::flagOption("-half", 5, listing.half),
                    tool::flagOption("-verbose", 2, listing.verbose),
                    tool::flagOption("-info", 2, listing.info),
                    textTypeOption("-marker", textType, kMarker),
                    textTypeOption("-text", textType, kText),
                    textTypeOption("-lyric", textType, kLyric)},
        .fileArgs = 0,
        .invalidOptionStream = stderr,
        .skipUnknownOptions = true};
    // The chords are listed, and written into a copy when an output is named.
    const tool::Parsed args = tool::parseArguments(interface, argc, argv);
    if (!args.run) return args.status;
    if (args.files.empty()) {
        tool::printBanner(interface);
        tool::printUsage(interface);
        return 1;
    }
    const char* input = args.files[0];
    const char* output = args.files.size() > 1 ? args.files[1] : nullptr;
    // Without an output file the list is all there is to show.
    if (!output) listing.info = true;

    std::unique_ptr<ChordScan> scan(new (std::nothrow) ChordScan(input, listing, stdout));
    if (!scan) {
        std::fputs("out of memory\n", stderr);
        return 1;
    }
    if (!scan->isOpen()) {
        tool::printOpenError(input, scan->openErrno());
        return 1;
    }
    if (!scan->readFile()) std::fprintf(stderr, "error reading midi file %s\n", input);
    if (!output) return 0;
    const std::vector<Chord> chords = scan->chords();
    const uint32_t format = scan->format();
    const bool sideBySide = scan->readSideBySide();
    scan.reset();
    return writeChords(input, output, chords, textType, format, sideBySide);
}

}  // namespace sqharmony
