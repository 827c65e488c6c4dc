// The grammar of the text form, recognised by recursive descent. Each
// construct runs its actions at the token where an LR parser would reduce
// it: the last token of the construct is still current, or, where an
// optional part may follow, the token after it.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "text/midi_generator.h"
#include "text/scanner.h"

namespace textform {

// Formats each error with the line and the current token, keeps the first
// and abandons the output.
class ErrorReporter {
public:
    static constexpr size_t kMaxFirstError = 99;

    ErrorReporter(const Scanner& scanner, MidiGenerator& generator)
        : scanner_(scanner), generator_(generator) {}
    void report(const std::string& message);
    void reportAt(long line, const std::string& tokenText, const std::string& message);
    const std::string& firstError() const { return firstError_; }
    bool tactErrorsWaiting() const { return !pendingTactErrors_.empty(); }
    int count() const { return count_; }

    // A "." off the measures may still stand at a measure start: a time
    // signature at the same position, later in the text, starts one there.
    // Its error waits until the position moves on or the track ends, and
    // comes before any error reported after that.
    void deferTactError();
    // Reports the waiting errors; with onlyWhenMoved, only once the position
    // has left theirs.
    void settleTactErrors(bool onlyWhenMoved) {
        if (!pendingTactErrors_.empty()) settleWaitingTactErrors(onlyWhenMoved);
    }
    // Forgets them when their position has become a measure start.
    void forgiveTactErrorsAtMeasureStart();

private:
    void settleWaitingTactErrors(bool onlyWhenMoved);
    struct PendingTactError {
        long line;
        std::string tokenText;
        uint32_t position;
    };

    const Scanner& scanner_;
    MidiGenerator& generator_;
    std::string firstError_;
    std::vector<PendingTactError> pendingTactErrors_;
    int count_ = 0;
};

class Parser {
public:
    // The LR parser this grammar stems from gave up beyond this depth.
    static constexpr int kMaxStackDepth = 600;

    Parser(Scanner& scanner, MidiGenerator& generator, ErrorReporter& errors);
    void parseText();
    // A song compiled in pieces, each text ending where the next piece
    // begins. True when the piece is whole: the head alone (the filters
    // and the header), or one track.
    bool parseHead();
    bool parseTrack();
    // A track cut at lines between its statements: its opening, statements
    // between and its closing.
    bool parseTrackOpening();
    bool parseTrackMiddle();
    bool parseTrackClosing();
    // Whether a statement read depended on the position in the track.
    bool readPosition() const { return readPosition_; }
    // Whether the statements read set what later tracks inherit.
    bool changedLaterTracks() const { return changedLaterTracks_; }
    // The last progress percentage printed.
    int lastPercent() const { return lastPercent_; }

private:
    struct Stop {};  // ends the compilation after a fatal error

    bool parsesWhole(const std::function<void()>& rule);

    // tokens
    Token kind() const { return scanner_.token().kind; }
    const TokenValue& token() const { return scanner_.token(); }
    void advance() { scanner_.nextToken(); }
    void expect(Token kind);
    uint32_t expectUnsigned();
    std::string expectString();
    void syntaxError();
    void fatal(const std::string& message);
    void error(const std::string& message);
    // structure
    void song();
    void filters();
    void header();
    uint32_t frameUnit();
    void track();
    void trackOpening();
    void trackClosing();
    void trackChannel();
    void items();
    void item();
    void part();
    void copyPart();
    void loop();
    void copyBody(const MidiGenerator::Body& body, uint32_t times);
    void pause();
    uint32_t length();
    void endToken();
    void expectEnd();
    void checkMeasure();
    void enterNesting();
    void leaveNesting() { depth_ -= 3; }

    // events
    void eventStatement();
    void eventChannel();
    void event();
    int channel();
    int transposed(uint32_t note);
    int optionalVelocity(int fallback);
    void progressStep();

    // meta statements
    void sequenceNumber();
    void textEvent();
    void smpteOffset();
    void timeSignature();
    void prefixChannel();
    void prefixPort();
    void tempo();
    void beats();
    void writeTempo(uint32_t micros);
    void keySignature();
    void data(std::vector<uint8_t>& bytes);
    void metaEvent();

    // system exclusive
    void dataStatement(Token closing);
    void reset(ResetMessage message);

    // channel messages
    void program();
    void control();
    void controller(int number);
    void bank();
    void switchController(int number, Token low, Token high);
    void pitchBendRange();
    void channelMode();
    void polyAftertouch();
    void aftertouch();
    void pitchBend();

    // system messages
    void songPosition();
    void songSelect();
    void realTime();

    // notes
    void noteStatement(bool on);
    void noteWithLength();
    void signedNote();

    Scanner& scanner_;
    MidiGenerator& gen_;
    ErrorReporter& errors_;
    int depth_ = 8;
    bool hintShown_ = false;
    bool changedLaterTracks_ = false;
    bool readPosition_ = false;
    int lastPercent_ = -1;
    size_t nextPercentAt_ = 0;  // main text offset where the percentage changes
};

}  // namespace textform
