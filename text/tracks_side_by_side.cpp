#include "text/tracks_side_by_side.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <optional>
#include <vector>

#include "smf/side_by_side.h"
#include "text/ordered_output.h"
#include "text/piece_compile.h"
#include "text/text_file.h"
#include "text/track_parts.h"
#include "text/track_starts.h"
#include "tools/frame/tool_frame.h"

namespace textform {

namespace {

// Parts of a track for every thread to take a few, so that they end about
// together; but not so small that starting one costs more than it saves.
constexpr size_t kPartsPerThread = 4;

// A piece of the text: the head or a track, compiled whole or in parts.
struct Piece {
    size_t from = 0, to = 0;
    int channel = kNone;  // of a track compiled in parts
    std::vector<CompiledPiece> parts;
    std::atomic<size_t> partsLeft{0};
    CompiledPiece again;                      // a track whose parts could not be joined
    const CompiledPiece* compiled = nullptr;  // none: the parts, joined
};

std::vector<CompiledPiece> partsOf(const std::vector<size_t>& cuts, size_t from, size_t to) {
    std::vector<CompiledPiece> parts(cuts.size() + 1);
    for (size_t i = 0; i < parts.size(); ++i) {
        parts[i].from = i == 0 ? from : cuts[i - 1];
        parts[i].to = i < cuts.size() ? cuts[i] : to;
    }
    return parts;
}

// Line starts that cut the track into about `count` parts, behind lines
// that end a statement: the writer breaks the data of long events into
// lines, which no part can begin within.
std::vector<size_t> cutsOf(std::string_view text, const Piece& track, size_t count) {
    constexpr std::string_view kStatementEnd = ";\n";
    const std::string_view upToTrackEnd = text.substr(0, track.to);
    std::vector<size_t> cuts;
    const size_t size = track.to - track.from;
    for (size_t i = 1; i < count; ++i) {
        const size_t end = upToTrackEnd.find(kStatementEnd, track.from + size * i / count);
        if (end == std::string_view::npos || end + kStatementEnd.size() >= track.to) break;
        const size_t at = end + kStatementEnd.size();
        if (cuts.empty() || at > cuts.back()) cuts.push_back(at);
    }
    return cuts;
}

// The pieces: the head, then each track up to the next, the later tracks
// of a channel each in parts.
std::vector<Piece> cut(std::string_view text) {
    const int threads = tool::readingThreads();
    const std::vector<size_t> starts =
        trackStarts(text, std::min(threads, TextFile::kSearchThreads));
    std::vector<Piece> pieces(starts.size() + 1);
    const size_t partBytes = std::max(TracksSideBySide::leastPartBytes,
                                      text.size() / (size_t(threads) * kPartsPerThread));
    for (size_t i = 0; i < pieces.size(); ++i) {
        Piece& piece = pieces[i];
        piece.from = i == 0 ? 0 : starts[i - 1];
        piece.to = i < starts.size() ? starts[i] : text.size();
        const size_t count = (piece.to - piece.from) / partBytes;
        if (i >= 2 && count > 1) piece.channel = trackChannelAt(text, piece.from);
        const std::vector<size_t> cuts =
            piece.channel == kNone ? std::vector<size_t>{} : cutsOf(text, piece, count);
        piece.parts = partsOf(cuts, piece.from, piece.to);
        piece.partsLeft = piece.parts.size();
    }
    return pieces;
}

// The head with the count of all tracks, and the first track, whose
// generator hands on what the later tracks inherit.
bool compileHeadAndFirstTrack(std::string_view text, std::vector<Piece>& pieces,
                              OrderedOutput& output) {
    CompiledPiece& head = pieces[0].parts[0];
    CompiledPiece& first = pieces[1].parts[0];
    compilePiece(text, head, PieceKind::Head, nullptr);
    if (!head.whole) return false;
    compilePiece(text, first, PieceKind::Track, head.generator.get());
    if (!first.whole) return false;
    head.generator->addTracksWrittenElsewhere(int(pieces.size() - 1));
    head.generator->finishSong();
    head.generator->close();
    pieces[0].compiled = &head;
    pieces[1].compiled = &first;
    output.put(0, head.bytes);
    output.put(1, first.bytes);
    return true;
}

PieceKind kindOfPart(size_t part, size_t parts) {
    if (parts == 1) return PieceKind::Track;
    if (part == 0) return PieceKind::TrackOpening;
    return part + 1 == parts ? PieceKind::TrackClosing : PieceKind::TrackMiddle;
}

// Tracks 2 and later, or their parts, on the threads. A track between that
// sets what later ones inherit makes them depend on it.
class LaterTracks {
public:
    LaterTracks(std::string_view text, std::vector<Piece>& pieces, OrderedOutput& output)
        : text_(text), pieces_(pieces), output_(output), first_(*pieces[1].compiled->generator) {
        for (size_t i = 2; i < pieces.size(); ++i)
            for (size_t part = 0; part < pieces[i].parts.size(); ++part) jobs_.push_back({i, part});
    }

    bool compile() {
        runSideBySide(int(std::min(size_t(tool::readingThreads()), jobs_.size())),
                      [this](int) { work(); });
        return !failed_;
    }

private:
    struct Job {
        size_t piece, part;
    };

    void work() {
        for (size_t j = next_++; j < jobs_.size() && !failed_; j = next_++) {
            Piece& piece = pieces_[jobs_[j].piece];
            const size_t part = jobs_[j].part;
            compilePiece(text_, piece.parts[part], kindOfPart(part, piece.parts.size()), &first_,
                         piece.channel);
            if (--piece.partsLeft == 0) finish(jobs_[j].piece);
        }
    }

    void finish(size_t index) {
        Piece& piece = pieces_[index];
        std::optional<std::vector<OrderedOutput::Span>> spans;
        const CompiledPiece* end = nullptr;  // whose settings later tracks inherit
        if (piece.parts.size() > 1 && (spans = joinTrackParts(piece.parts, piece.channel))) {
            end = &piece.parts.back();
        } else {
            CompiledPiece& whole = piece.parts.size() == 1 ? piece.parts[0] : compileAgain(piece);
            if (!whole.whole) {
                failed_ = true;
                return;
            }
            piece.compiled = end = &whole;
            spans = {{{}, &whole.bytes, 0}};
        }
        if (end->changedLaterTracks && index + 1 != pieces_.size()) {
            failed_ = true;
            return;
        }
        output_.put(index, std::move(*spans));
    }

    CompiledPiece& compileAgain(Piece& piece) {
        piece.again.from = piece.from;
        piece.again.to = piece.to;
        compilePiece(text_, piece.again, PieceKind::Track, &first_);
        return piece.again;
    }

    std::string_view text_;
    std::vector<Piece>& pieces_;
    OrderedOutput& output_;
    const MidiGenerator& first_;
    std::vector<Job> jobs_;
    std::atomic<size_t> next_{0};
    std::atomic<bool> failed_{false};
};

// The percentages in the order one compile prints them, each once.
void printPercents(const std::vector<Piece>& pieces) {
    int last = -1;
    const auto print = [&last](const CompiledPiece& compiled) {
        for (const int percent : compiled.percents)
            if (percent > last) {
                last = percent;
                std::fprintf(stderr, "%d%%\r", percent);
            }
    };
    for (const Piece& piece : pieces) {
        if (piece.compiled)
            print(*piece.compiled);
        else
            for (const CompiledPiece& part : piece.parts) print(part);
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
        !LaterTracks(text, pieces, ordered).compile() || !ordered.written()) {
        forgetOutput(out, output);
        return false;
    }
    std::printf("Compiling %s\n", name.c_str());
    printPercents(pieces);
    return true;
}

}  // namespace textform
