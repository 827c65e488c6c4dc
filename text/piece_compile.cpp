/*
 * Runs scanner, parser and generator over one stretch of a larger text and gathers the outcome in
 * the piece. The generator is first brought to the state left by the one before, then the parse
 * fills the piece's memory stream, and the flags are read back while parser and reporter still
 * live. A second function needs a scanner alone, to read the channel from a track line.
 */
#include "text/piece_compile.h"

#include <string>

#include "smf/held_messages.h"
#include "text/parser.h"

namespace textform {

namespace {

bool parse(Parser& parser, PieceKind kind) {
    switch (kind) {
        case PieceKind::Head:
            return parser.parseHead();
        case PieceKind::Track:
            return parser.parseTrack();
        case PieceKind::TrackOpening:
            return parser.parseTrackOpening();
        case PieceKind::TrackMiddle:
            return parser.parseTrackMiddle();
        case PieceKind::TrackClosing:
            return parser.parseTrackClosing();
    }
    return false;
}

}  // namespace

void compilePiece(std::string_view text, CompiledPiece& piece, PieceKind kind,
                  const MidiGenerator* before, int channel) {
    // Set first, so that a piece whose stream cannot be opened counts as not whole.
    piece.whole = false;
    FILE* stream = piece.bytes.openStream();
    if (!stream) return;
    piece.generator = std::make_unique<MidiGenerator>(stream, std::string());
    MidiGenerator& generator = *piece.generator;
    if (before) generator.continueAfter(*before);
    if (kind == PieceKind::TrackMiddle || kind == PieceKind::TrackClosing)
        generator.continueTrack(channel);
    HeldMessages held;
    // The reporter needs the scanner and the scanner needs its sink, so the sink goes through a
    // pointer set once both exist.
    ErrorReporter* reporterRef = nullptr;
    Scanner scanner([&reporterRef](const std::string& message) {
        if (reporterRef) reporterRef->report(message);
    });
    ErrorReporter reporter(scanner, generator);
    reporterRef = &reporter;
    // Cut at the end only: piece.from stays an offset of the whole text.
    scanner.beginPiece(text.substr(0, piece.to), piece.from, text.size());
    Parser parser(scanner, generator, reporter);
    HeldMessages::holdPercentagesOf(&parser);
    const bool parsed = parse(parser, kind);
    if (kind != PieceKind::Head) generator.close();
    piece.percents = held.takePercentages();
    piece.changedLaterTracks = parser.changedLaterTracks();
    piece.readPosition = parser.readPosition();
    piece.whole = parsed && reporter.count() == 0 && !reporter.tactErrorsWaiting() &&
                  held.messages() == 0 && scanner.atRest() && !generator.copiedBodies() &&
                  generator.passesAllChannels();
}

// track line: "MTrk" "(" unsigned ")"
int trackChannelAt(std::string_view text, size_t from) {
    bool troubled = false;
    Scanner scanner([&troubled](const std::string&) { troubled = true; });
    // A track line must end in a line feed; without one there is no channel.
    const size_t lineEnd = text.find('\n', from);
    if (lineEnd == std::string_view::npos) return kNone;
    scanner.beginPiece(text.substr(0, lineEnd + 1), from, text.size());
    if (scanner.nextToken() != Token::MTrk || scanner.nextToken() != Token::LeftParen ||
        scanner.nextToken() != Token::Unsigned)
        return kNone;
    const uint32_t number = scanner.token().number;
    if (scanner.nextToken() != Token::RightParen || troubled || number < 1 || number > 16)
        return kNone;
    // Written 1 to 16, returned 0 to 15: "MTrk(10)" gives 9.
    return int(number) - 1;
}

}  // namespace textform
