// The grammar of the text form, recognised by recursive descent. Each
// construct runs its actions at the token where an LR parser would reduce
// it: the last token of the construct is still current, or, where an
// optional part may follow, the token after it.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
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
    int count() const { return count_; }

private:
    const Scanner& scanner_;
    MidiGenerator& generator_;
    std::string firstError_;
    int count_ = 0;
};

class Parser {
public:
    // The LR parser this grammar stems from gave up beyond this depth.
    static constexpr int kMaxStackDepth = 600;

    Parser(Scanner& scanner, MidiGenerator& generator, ErrorReporter& errors);
    void parseText();
    // The last progress percentage printed.
    int lastPercent() const { return lastPercent_; }

private:
    struct Stop {};  // ends the compilation after a fatal error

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
    // A "." off the measures in the first track may still stand at a measure
    // start: a time signature right behind it starts one there. The error
    // waits for the next item, and comes before any other.
    struct PendingTactError {
        long line;
        std::string tokenText;
        uint32_t position;
    };
    void settleTactError(bool signatureFollows);

    // structure
    void song();
    void filters();
    void header();
    void track();
    void trackChannel();
    void items();
    void item();
    void part();
    void copyPart();
    void loop();
    void pause();
    uint32_t length();
    void endToken();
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
    void reset(std::initializer_list<int> body);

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
    std::optional<PendingTactError> pendingTactError_;
    int depth_ = 8;
    bool hintShown_ = false;
    int lastPercent_ = -1;
};

}  // namespace textform
