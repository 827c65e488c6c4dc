#include "text/tracks_side_by_side.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <vector>

#include "smf/held_messages.h"
#include "smf/side_by_side.h"
#include "text/memory_file.h"
#include "text/ordered_output.h"
#include "text/parser.h"
#include "text/text_file.h"
#include "text/track_starts.h"
#include "tools/frame/tool_frame.h"

namespace textform {

namespace {

enum class PieceKind { Head, Track };

// A piece of the text compiled alone, its output in memory.
struct Piece {
    size_t from = 0, to = 0;
    MemoryFile bytes;
    std::unique_ptr<MidiGenerator> generator;
    std::vector<int> percents;
    bool changedLaterTracks = false;
};

// True when the piece compiled whole, with nothing to tell and nothing that
// depends on the bytes before it. The head's output stays open for the
// track count.
bool compile(std::string_view text, Piece& piece, PieceKind kind, const MidiGenerator* before) {
    FILE* stream = piece.bytes.openStream();
    if (!stream) return false;
    piece.generator = std::make_unique<MidiGenerator>(stream, std::string());
    MidiGenerator& generator = *piece.generator;
    if (before) generator.continueAfter(*before);
    HeldMessages held;
    ErrorReporter* reporterRef = nullptr;
    Scanner scanner([&reporterRef](const std::string& message) {
        if (reporterRef) reporterRef->report(message);
    });
    ErrorReporter reporter(scanner, generator);
    reporterRef = &reporter;
    scanner.beginPiece(text.substr(0, piece.to), piece.from, text.size());
    Parser parser(scanner, generator, reporter);
    HeldMessages::holdPercentagesOf(&parser);
    const bool whole = kind == PieceKind::Head ? parser.parseHead() : parser.parseTrack();
    if (kind == PieceKind::Track) generator.close();
    piece.percents = held.takePercentages();
    piece.changedLaterTracks = parser.changedLaterTracks();
    return whole && reporter.count() == 0 && held.messages() == 0 && scanner.atRest() &&
           !generator.copiedBodies() && generator.passesAllChannels();
}

// The pieces: the head, then each track up to the next.
std::vector<Piece> cut(std::string_view text) {
    const std::vector<size_t> starts =
        trackStarts(text, std::min(tool::readingThreads(), TextFile::kSearchThreads));
    std::vector<Piece> pieces(starts.size() + 1);
    for (size_t i = 0; i < pieces.size(); ++i) {
        pieces[i].from = i == 0 ? 0 : starts[i - 1];
        pieces[i].to = i < starts.size() ? starts[i] : text.size();
    }
    return pieces;
}

// The head with the count of all tracks, and the first track, whose
// generator hands on what the later tracks inherit.
bool compileHeadAndFirstTrack(std::string_view text, std::vector<Piece>& pieces,
                              OrderedOutput& output) {
    if (!compile(text, pieces[0], PieceKind::Head, nullptr) ||
        !compile(text, pieces[1], PieceKind::Track, pieces[0].generator.get()))
        return false;
    MidiGenerator& head = *pieces[0].generator;
    head.addTracksWrittenElsewhere(int(pieces.size() - 1));
    head.finishSong();
    head.close();
    output.put(0, pieces[0].bytes);
    output.put(1, pieces[1].bytes);
    return true;
}

// Tracks 2 and later on the threads; a track between that sets what later
// ones inherit makes them depend on it.
bool compileLaterTracks(std::string_view text, std::vector<Piece>& pieces, OrderedOutput& output) {
    const MidiGenerator& firstTrack = *pieces[1].generator;
    std::atomic<size_t> next{2};
    std::atomic<bool> failed{false};
    const auto work = [&](int) {
        for (size_t i = next++; i < pieces.size() && !failed; i = next++) {
            const bool last = i + 1 == pieces.size();
            if (!compile(text, pieces[i], PieceKind::Track, &firstTrack) ||
                (pieces[i].changedLaterTracks && !last))
                failed = true;
            else
                output.put(i, pieces[i].bytes);
        }
    };
    const size_t later = pieces.size() - 2;
    runSideBySide(int(std::min(size_t(tool::readingThreads()), later)), work);
    return !failed && output.written();
}

// The percentages in the order one compile prints them, each once.
void printPercents(const std::vector<Piece>& pieces) {
    int last = -1;
    for (const Piece& piece : pieces)
        for (const int percent : piece.percents)
            if (percent > last) {
                last = percent;
                std::fprintf(stderr, "%d%%\r", percent);
            }
    if (last < 100) std::fprintf(stderr, "%d\r", 100);
}

// Back to an empty output, as it was opened, for the one compile.
void forgetOutput(int out, FILE* output) {
    if (::ftruncate(out, 0) == 0) std::rewind(output);
}

}  // namespace

bool compileTracksSideBySide(const std::string& name, std::string_view text, FILE* output) {
    if (text.size() < TracksSideBySide::worthBytes || tool::readingThreads() < 2) return false;
    std::vector<Piece> pieces = cut(text);
    // A head and at least two tracks, or no thread has work.
    if (pieces.size() < 3) return false;
    std::fflush(output);
    const int out = ::fileno(output);
    OrderedOutput ordered(out, pieces.size());
    if (!compileHeadAndFirstTrack(text, pieces, ordered) ||
        !compileLaterTracks(text, pieces, ordered)) {
        forgetOutput(out, output);
        return false;
    }
    std::printf("Compiling %s\n", name.c_str());
    printPercents(pieces);
    return true;
}

}  // namespace textform
