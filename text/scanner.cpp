/*
 * Turns text into tokens, one for each call of nextToken, from a stack of inputs whose top is
 * being read; an include pushes a file and its end pops it. A state chooses the rules: normal
 * text, the inside of a comment, or the value after a program keyword. In normal text a quick path
 * takes the common tokens, and what it declines goes to candidate matches, of which the longest
 * wins, with words remembered in a table. The scan functions move the input's position, leave the
 * details in the current token, and return false when they only skipped or reported something, so
 * that the loop goes round again. An input or a piece must be begun first.
 */
#include "text/scanner.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace textform {

namespace {

// Rule numbers: a lower number wins a tie of equal length.
enum Rule : int {
    kRuleString = 1,
    kRuleInclude = 2,
    kRuleLineComment = 3,
    kRuleBlank = 4,
    kRuleNewline = 5,
    kRuleNote = 6,
    kRuleDollarHex = 9,
    kRuleZeroXHex = 10,
    kRuleOctal = 11,
    kRuleDecimal = 12,
    kRuleMultiply = 13,
    kRuleSymbol = 14,
    kRuleKeyword = 22,
    kRuleSign = 30,
    kRuleCommentStart = 31,
    kRuleWord = 32,
    kRuleInvalid = 33,
};

// Rules of the program value state, in their order.
enum ProgramRule : int {
    kProgramBlank = 1,
    kProgramNewline,
    kProgramDollarHex,
    kProgramZeroXHex,
    kProgramOctal,
    kProgramDecimal,
    kProgramBank,
    kProgramName,
    kProgramInvalid,
};

// Gives 0 when from is at or past the end. The cast keeps bytes above 127 from reaching accepts as
// negative numbers.
size_t runLength(std::string_view text, size_t from, bool (*accepts)(int)) {
    size_t i = from;
    while (i < text.size() && accepts(uint8_t(text[i]))) ++i;
    return i - from;
}

// The line feed is left out on purpose: it has its own rule, which counts lines.
bool isBlank(int c) {
    return c == ' ' || c == '\t';
}
bool octalDigit(int c) {
    return isOctalDigit(c);
}
bool decimalDigit(int c) {
    return isDigit(c);
}
bool hexDigit(int c) {
    return isHexDigit(c);
}
bool wordChar(int c) {
    return isWordChar(c);
}
bool programNameChar(int c) {
    return isProgramNameChar(c);
}

// Matched together with one following character that is no word character.
bool followedByNonWord(std::string_view text, size_t length) {
    // The end of the text is no follower, so a rule that needs one does not match there.
    return length < text.size() && !isWordChar(uint8_t(text[length]));
}

// EndOfInput here means that c is no symbol; the default case of bestNormalMatch tests for it.
Token symbolToken(char c) {
    switch (c) {
        case '/':
            return Token::Slash;
        case ';':
            return Token::Semicolon;
        case '.':
            return Token::Period;
        case '(':
            return Token::LeftParen;
        case ')':
            return Token::RightParen;
        case ':':
            return Token::Colon;
        case '[':
            return Token::LeftBracket;
        case ']':
            return Token::RightBracket;
        default:
            return Token::EndOfInput;
    }
}

// Length of a valid include line up to (not including) its line feed.
size_t includeLength(std::string_view text) {
    // Gives 0, no include, without a blank before "<", with an empty name, with a name broken by a
    // line feed, or without a line feed behind ">". Whatever stands between ">" and the line feed
    // is taken along. "#include <a>" and a line feed give 12.
    constexpr std::string_view kInclude = "#include";
    if (!text.starts_with(kInclude)) return 0;
    size_t i = kInclude.size();
    const size_t blanks = runLength(text, i, isBlank);
    if (blanks == 0) return 0;
    i += blanks;
    if (i >= text.size() || text[i] != '<') return 0;
    const size_t nameStart = ++i;
    while (i < text.size() && text[i] != '>' && text[i] != '\n') ++i;
    if (i == nameStart || i >= text.size() || text[i] != '>') return 0;
    const size_t newline = text.find('\n', i);
    return newline == std::string_view::npos ? 0 : newline;
}

}  // namespace

Scanner::Scanner(ErrorSink sink) : sink_(std::move(sink)) {}

void Scanner::beginInput(const std::string& name, std::string text) {
    beginInput(name, TextFile(text));
}

// Drops includes still open from an earlier input. The known words are kept, since what they match
// does not depend on the input they came from.
void Scanner::beginInput(const std::string& name, TextFile text) {
    std::printf("Compiling %s\n", name.c_str());
    inputs_.clear();
    Input input;
    input.name = name;
    input.file = std::move(text);
    input.text = input.file.text();
    wholeSize_ = input.text.size();
    inputs_.push_back(std::move(input));
    state_ = State::Normal;
    ended_ = false;
    inPiece_ = false;
}

// The text is viewed, not copied, so it must outlive the scan of the piece. Lines count from 1 at
// the start of the piece, whatever from is.
void Scanner::beginPiece(std::string_view text, size_t from, size_t wholeSize) {
    inputs_.clear();
    Input input;
    input.text = text;
    input.position = from;
    inputs_.push_back(std::move(input));
    wholeSize_ = wholeSize;
    state_ = State::Normal;
    ended_ = false;
    inPiece_ = true;
}

long Scanner::currentLine() const {
    return inputs_.empty() ? 0 : inputs_.back().line;
}
// Takes the bottom of the stack, not the top: while an include is read, the offset stays behind
// the include line of the main text.
size_t Scanner::mainOffset() const {
    return inputs_.empty() ? 0 : inputs_.front().position;
}
size_t Scanner::mainSize() const {
    return inputs_.empty() ? 0 : wholeSize_;
}
// For a piece the size is that of the whole text, so only a piece that reaches its end can make
// this true.
bool Scanner::mainTextRead() const {
    return mainOffset() >= mainSize();
}

void Scanner::report(const std::string& message) {
    if (sink_) sink_(message);
}

Token Scanner::nextToken() {
    while (!ended_ && !inputs_.empty()) {
        Input& in = inputs_.back();
        if (in.position >= in.text.size()) {
            // The main input is never popped, so its offset can still be asked for at the end and
            // further calls give EndOfInput again.
            if (inputs_.size() == 1) break;
            tokenText();  // the current token may lie in the ending file
            inputs_.pop_back();
            continue;
        }
        Token result = Token::EndOfInput;
        bool produced = false;
        switch (state_) {
            case State::Comment:
                scanComment(in);
                break;
            case State::ProgramValue:
                produced = scanProgramValue(in, result);
                break;
            case State::Normal:
                // quickToken may have skipped blanks and line feeds even when it returns false;
                // scanNormal goes on from the position it left.
                produced = quickToken(in, result) || scanNormal(in, result);
                break;
        }
        if (produced) return result;
    }
    return give(Token::EndOfInput, "");
}

bool Scanner::scanComment(Input& in) {
    const size_t end = in.text.find_first_of("*\n", in.position);
    if (end == std::string::npos) {
        in.position = in.text.size();
        return false;
    }
    if (in.text[end] == '\n') {
        ++in.line;
        in.position = end + 1;
    } else if (end + 1 < in.text.size() && in.text[end + 1] == '/') {
        state_ = State::Normal;
        in.position = end + 2;
    } else {
        in.position = end + 1;
    }
    return false;
}

// ---- normal state ------------------------------------------------------------

namespace {
// On equal length and equal rule the match found first stays.
void consider(Scanner::Match& best, const Scanner::Match& candidate) {
    if (candidate.length > best.length ||
        (candidate.length == best.length && candidate.rule < best.rule))
        best = candidate;
}
}  // namespace

void Scanner::numberMatches(std::string_view text, Match& best) const {
    // Needs a non-empty text. A sign directly before the digits makes the number Signed, and a
    // negative value is kept modulo 2^32: "-5" is stored as 4294967291 with negative set. Only
    // that flag tells "-0" from "0".
    const bool sign = text[0] == '+' || text[0] == '-';
    const bool negative = text[0] == '-';
    const size_t i = sign ? 1 : 0;
    const Token kind = sign ? Token::Signed : Token::Unsigned;
    if (!sign && text[0] == '$') {
        // Nothing else starts with "$": the hexadecimal rule or no number.
        const size_t digits = runLength(text, 1, hexDigit);
        if (digits)
            best = Match{1 + digits, 1 + digits, kRuleDollarHex, kind,
                         numberValue(text.substr(1, digits), 16)};
        return;
    }
    auto number = [&](int rule, size_t digitsAt, size_t digits, int base) {
        Match m;
        m.length = m.consumed = digitsAt + digits;
        m.rule = rule;
        m.kind = kind;
        m.negative = negative;
        const uint32_t value = numberValue(text.substr(digitsAt, digits), base);
        m.value = negative ? 0u - value : value;
        consider(best, m);
    };
    if (i < text.size() && text[i] == '$') {
        const size_t digits = runLength(text, i + 1, hexDigit);
        if (digits) number(kRuleDollarHex, i + 1, digits, 16);
    }
    // The "0x" form takes no sign: "0x1F" is 31, but of "-0x10" only "-0" is a number.
    if (!sign && text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        const size_t digits = runLength(text, 2, hexDigit);
        if (digits) {
            Match m;
            m.length = m.consumed = 2 + digits;
            m.rule = kRuleZeroXHex;
            m.kind = Token::Unsigned;
            m.value = numberValue(text.substr(2, digits), 16);
            consider(best, m);
        }
    }
    // A leading zero lets octal and decimal compete. In "017" both take three characters and octal
    // wins by its lower rule number, giving 15; in "019" octal stops after "01", so the longer
    // decimal match gives 19.
    if (i < text.size() && text[i] == '0')
        number(kRuleOctal, i, 1 + runLength(text, i + 1, octalDigit), 8);
    if (i < text.size() && isDigit(uint8_t(text[i]))) {
        const size_t digits = runLength(text, i, decimalDigit);
        // Without a leading zero only the decimal rule can match.
        if (text[i] != '0' && best.rule == kRuleInvalid) {
            uint32_t value = 0;
            // Keeps the low 32 bits: 4294967297 gives 1.
            for (size_t k = i; k < i + digits; ++k) value = value * 10 + uint32_t(text[k] - '0');
            best = Match{i + digits, i + digits, kRuleDecimal, kind, negative ? 0u - value : value};
            best.negative = negative;
            return;
        }
        number(kRuleDecimal, i, digits, 10);
    }
}

void Scanner::wordMatches(std::string_view text, Match& best) const {
    const size_t word = runLength(text, 0, wordChar);
    Match m;
    if (const size_t note = noteNameLength(text)) {
        // The follower counts for the comparison but is not consumed. A note name thus beats a
        // plain word of the same length, and ties with a keyword that also counts its follower,
        // where the lower rule number decides for the note.
        m.length = note + 1;
        m.consumed = note;
        m.rule = kRuleNote;
        m.kind = Token::Note;
        consider(best, m);
    }
    // Before a blank, "x" ties with the word rule at one character and wins by its rule number; in
    // a longer word the word rule is longer and wins.
    if (text[0] == 'x') {
        m = Match{1, 1, kRuleMultiply, Token::Multiply};
        consider(best, m);
    }
    if (const Keyword* keyword = findKeyword(text.substr(0, word))) {
        // A keyword that needs a follower does not match as the last word of a text.
        if (!keyword->needsFollower || word < text.size()) {
            m = Match{keyword->needsFollower ? word + 1 : word, word, kRuleKeyword, keyword->token,
                      uint32_t(keyword->value)};
            consider(best, m);
        }
    }
    // Word, blanks and number form one token, so at least one blank and one digit must follow.
    // "Beats 2.5" takes nine characters; in "Beats 4." the period has no digit behind it and is
    // left as a token of its own.
    if ((text[0] == 'b' || text[0] == 'B') && spelledAs(text.substr(0, 5), "Beats")) {
        const size_t blanks = runLength(text, 5, isBlank);
        const size_t digits = blanks ? runLength(text, 5 + blanks, decimalDigit) : 0;
        if (digits) {
            size_t length = 5 + blanks + digits;
            if (length + 1 < text.size() && text[length] == '.' &&
                isDigit(uint8_t(text[length + 1])))
                length += 1 + runLength(text, length + 1, decimalDigit);
            m = Match{length, length, kRuleKeyword, Token::Beats};
            consider(best, m);
        }
    }
    m = Match{word, word, kRuleWord, Token::EndOfInput};
    consider(best, m);
}

Scanner::Match Scanner::bestNormalMatch(std::string_view text) const {
    // Starting from one invalid character means that every match consumes something, so the scan
    // cannot stand still. The text must not be empty.
    Match best{1, 1, kRuleInvalid, Token::EndOfInput};
    const char c = text[0];
    Match m;
    switch (c) {
        case '"':
            if (const size_t length = stringTokenLength(text)) {
                m = Match{length, length, kRuleString, Token::String};
                consider(best, m);
            }
            break;
        case '#':
            if (const size_t length = includeLength(text)) {
                // The line feed counts in the length but is not consumed, so that the newline rule
                // still sees it and the line count stays right. The line comment below does the
                // same.
                m = Match{length + 1, length, kRuleInclude, Token::EndOfInput};
                consider(best, m);
            }
            break;
        case '/':
            if (text.size() > 1 && text[1] == '/') {
                const size_t newline = text.find('\n');
                if (newline != std::string_view::npos) {
                    m = Match{newline + 1, newline, kRuleLineComment, Token::EndOfInput};
                    consider(best, m);
                }
            }
            if (text.size() > 1 && text[1] == '*') {
                // Two characters beat the one of the slash rule, which is considered for the same
                // "/".
                m = Match{2, 2, kRuleCommentStart, Token::EndOfInput};
                consider(best, m);
            }
            consider(best, Match{1, 1, kRuleSymbol, Token::Slash});
            break;
        case ' ':
        case '\t': {
            m = Match{1, 1, kRuleBlank, Token::EndOfInput};
            consider(best, m);
            break;
        }
        case '\n': {
            m = Match{1, 1, kRuleNewline, Token::EndOfInput};
            consider(best, m);
            break;
        }
        case '*':
            consider(best, Match{1, 1, kRuleMultiply, Token::Multiply});
            break;
        case '+':
        case '-':
            numberMatches(text, best);
            // Wins only where no number follows directly: "-5" is one Signed token, "- 5" is Minus
            // and then Unsigned.
            consider(best, Match{1, 1, kRuleSign, c == '+' ? Token::Plus : Token::Minus});
            break;
        case '$':
            numberMatches(text, best);
            break;
        default:
            if (isDigit(uint8_t(c)))
                numberMatches(text, best);
            else if (isLetter(uint8_t(c)) || c == '_')
                wordMatches(text, best);
            else if (symbolToken(c) != Token::EndOfInput)
                consider(best, Match{1, 1, kRuleSymbol, symbolToken(c)});
            break;
    }
    return best;
}

// The characters of words and note names: letters, digits, "_", "#", "-".
constexpr auto kWordPieces = [] {
    struct Table {
        bool is[256];
    } t{};
    for (int c = 0; c < 256; ++c) t.is[c] = isWordChar(c) || c == '#' || c == '-';
    return t;
}();

bool Scanner::scanNormal(Input& in, Token& result) {
    // Reached with nothing left when quickToken skipped blanks up to the end; text[0] below needs
    // a character.
    if (in.position >= in.text.size()) return false;
    const std::string_view text = std::string_view(in.text).substr(in.position);
    // The run includes "#" and "-", so the key of the known words holds all characters of a note
    // name such as "C-1".
    size_t word = 0;
    if (isLetter(uint8_t(text[0])))
        while (word < text.size() && kWordPieces.is[uint8_t(text[word])]) ++word;
    // A word at the very end has no follower, which keywords need.
    const Match match =
        word > 0 && word < text.size() ? wordMatch(text, word) : bestNormalMatch(text);
    const std::string_view taken = text.substr(0, match.consumed);
    // Moved before the rule is acted on: openInclude pushes onto inputs_, which may move its
    // elements, and in must not be used after that.
    in.position += match.consumed;
    switch (match.rule) {
        case kRuleBlank:
        case kRuleLineComment:
            return false;
        case kRuleNewline:
            ++in.line;
            return false;
        case kRuleCommentStart:
            state_ = State::Comment;
            return false;
        case kRuleInclude:
            give(Token::EndOfInput, taken);
            openInclude(taken);
            return false;
        case kRuleWord:
            // Given before the report, so that the message and the sink find the offending word as
            // the current token. The word is then skipped and the scan goes on.
            give(Token::EndOfInput, taken);
            report("unknown keyword " + tokenText());
            return false;
        case kRuleInvalid:
            give(Token::EndOfInput, taken);
            report("invalid character " + tokenText());
            return false;
        case kRuleString:
            result = give(Token::String, unescapeString(taken));
            return true;
        case kRuleNote: {
            const int note = noteNumber(taken);
            result = give(Token::Note, taken, uint32_t(note));
            // A note out of range is reported but still given as a Note, with number 0, so the
            // parser gets the token it expects and a number within range.
            if (note < 0 || note > 127) {
                report("note " + tokenText() + " out of range C-1..C9");
                token_.number = 0;
            }
            return true;
        }
        default:
            break;
    }
    result = give(match.kind, taken, match.value, match.negative);
    if (match.kind == Token::Beats) {
        // Skips the word and its blanks: "Beats 2.5" leaves "2.5". The copy is needed because
        // strtod wants a terminating zero, which a view does not have.
        const size_t number = taken.find_first_of("0123456789");
        token_.beats = std::strtod(std::string(taken.substr(number)).c_str(), nullptr);
    }
    // The next call reads by the program rules, so the state must change before this token is
    // returned.
    if (match.kind == Token::Program) state_ = State::ProgramValue;
    return true;
}

// A word matched before as a keyword or a note name in range.
bool Scanner::knownWord(Input& in, Token& result) {
    // Only looks up, never stores. On false the position is unmoved, and scanNormal matches the
    // word again and stores it through wordMatch. The length starts at 1 because quickToken has
    // already seen a letter.
    const char* data = in.text.data() + in.position;
    const size_t rest = in.text.size() - in.position;
    size_t length = 1;
    while (length < rest && length <= KnownWord::kMaxLength &&
           kWordPieces.is[uint8_t(data[length])])
        ++length;
    // A word that reaches the end has no follower, and one of more than 15 characters does not fit
    // the key; both go the long way.
    if (length >= rest || length > KnownWord::kMaxLength) return false;
    uint64_t key[2] = {0, 0};
    KnownWord::makeKey(key, data, length, rest);
    const KnownWord& known = knownWords_[KnownWord::slot(key)];
    // Different words can share one of the 512 slots, so key and length are both compared. An
    // empty slot has length 0 and equals no word.
    if (known.key[0] != key[0] || known.key[1] != key[1] || known.length != length) return false;
    const Match& match = known.match;
    const std::string_view taken(data, match.consumed);
    // Only matches that need no message and no further reading are given here. Unknown words,
    // notes out of range and "Beats" are left to scanNormal, which reports or completes them.
    if (match.rule == kRuleNote && known.note >= 0 && known.note <= 127) {
        result = give(Token::Note, taken, uint32_t(known.note));
    } else if (match.rule == kRuleKeyword && match.kind != Token::Beats) {
        result = give(match.kind, taken, match.value, match.negative);
        if (match.kind == Token::Program) state_ = State::ProgramValue;
    } else {
        return false;
    }
    // May be less than the run measured above, as when a keyword stands directly before "-"; the
    // rest is scanned next.
    in.position += match.consumed;
    return true;
}

Scanner::Match Scanner::wordMatch(std::string_view text, size_t length) {
    // "Beats" takes the number behind the word: what it matches depends on that.
    if (length > KnownWord::kMaxLength || (length == 5 && spelledAs(text.substr(0, 5), "Beats")))
        return bestNormalMatch(text);
    uint64_t key[2] = {0, 0};
    KnownWord::makeKey(key, text.data(), length, text.size());
    // A word that falls on a taken slot replaces the one there. That costs a new match later but
    // changes no result.
    KnownWord& known = knownWords_[KnownWord::slot(key)];
    if (known.key[0] == key[0] && known.key[1] == key[1] && known.length == length)
        return known.match;
    const Match match = bestNormalMatch(text);
    known.key[0] = key[0];
    known.key[1] = key[1];
    known.length = uint8_t(length);
    known.match = match;
    // Kept with the match, so that knownWord can give the note and check its range without
    // converting the name again.
    known.note = match.rule == kRuleNote ? noteNumber(text.substr(0, match.consumed)) : -1;
    return match;
}

// Blanks and line feeds, then the tokens that only one rule can form, taken
// without the rule table: the symbols, "+" and "-" before anything but a
// number, plain decimal numbers, "$" numbers, and words matched before that
// are keywords or note names. Most of a text is these.
inline bool Scanner::quickToken(Input& in, Token& result) {
    const char* const text = in.text.data();
    const size_t size = in.text.size();
    size_t at = in.position;
    for (; at < size; ++at) {
        const char c = text[at];
        if (c == ' ' || c == '\t') continue;
        if (c != '\n') break;
        ++in.line;
    }
    // Stored before any token is tried, so the skipped line feeds, already counted in in.line, are
    // not met a second time.
    in.position = at;
    if (at >= size) return false;
    const char* data = text + at;
    const size_t rest = size - at;
    const char c = data[0];
    // Zero at the end of the text, so a last "/", "+" or "-" is taken as a symbol.
    const char next = rest > 1 ? data[1] : '\0';
    auto symbol = [&](Token kind) {
        result = give(kind, std::string_view(data, 1));
        ++in.position;
        return true;
    };
    switch (c) {
        case ';':
            return symbol(Token::Semicolon);
        case '.':
            return symbol(Token::Period);
        case '(':
            return symbol(Token::LeftParen);
        case ')':
            return symbol(Token::RightParen);
        case '[':
            return symbol(Token::LeftBracket);
        case ']':
            return symbol(Token::RightBracket);
        case ':':
            return symbol(Token::Colon);
        case '/':
            return next != '/' && next != '*' && symbol(Token::Slash);
        case '+':
        case '-':
            return !isDigit(uint8_t(next)) && next != '$' &&
                   symbol(c == '+' ? Token::Plus : Token::Minus);
        case '$': {
            size_t n = 1;
            uint32_t value = 0;
            for (; n < rest && isHexDigit(uint8_t(data[n])); ++n)
                value = value * 16 + uint32_t(hexValue(uint8_t(data[n])));
            // A "$" without digits is left to scanNormal, which reports it as invalid. With
            // digits, "$7F" gives 7 * 16 + 15 = 127.
            if (n == 1) return false;
            result = give(Token::Unsigned, std::string_view(data, n), value);
            in.position += n;
            return true;
        }
        default: {
            if (isLetter(uint8_t(c))) return knownWord(in, result);
            // A leading zero may start an octal or "0x" number, so "010" goes to the full rules,
            // which make it 8.
            if (c < '1' || c > '9') return false;
            size_t n = 0;
            uint32_t value = 0;
            for (; n < rest && isDigit(uint8_t(data[n])); ++n)
                value = value * 10 + uint32_t(data[n] - '0');
            result = give(Token::Unsigned, std::string_view(data, n), value);
            in.position += n;
            return true;
        }
    }
}

// ---- program value state -----------------------------------------------------

Scanner::Match Scanner::bestProgramMatch(std::string_view text) const {
    Match best{1, 1, kProgramInvalid, Token::EndOfInput};
    // The length compared includes the follower where a rule needs one; only the length without it
    // is consumed.
    auto value = [&](int rule, size_t length, size_t withFollower, uint32_t number) {
        consider(best, Match{withFollower, length, rule, Token::Unsigned, number});
    };
    const char c = text[0];
    if (isBlank(uint8_t(c))) value(kProgramBlank, 1, 1, 0);
    if (c == '\n') value(kProgramNewline, 1, 1, 0);
    if (c == '$') {
        const size_t digits = runLength(text, 1, hexDigit);
        if (digits)
            value(kProgramDollarHex, 1 + digits, 1 + digits,
                  numberValue(text.substr(1, digits), 16));
    }
    if (c == '0' && text.size() > 2 && (text[1] == 'x' || text[1] == 'X')) {
        const size_t digits = runLength(text, 2, hexDigit);
        if (digits)
            value(kProgramZeroXHex, 2 + digits, 2 + digits,
                  numberValue(text.substr(2, digits), 16));
    }
    if (c == '0') {
        // For "012 " octal and decimal both count four characters and octal wins, giving 10. For
        // "08 " the octal run is just "0" with a word character behind it, so only decimal
        // matches, giving 8.
        const size_t length = 1 + runLength(text, 1, octalDigit);
        if (followedByNonWord(text, length))
            value(kProgramOctal, length, length + 1, numberValue(text.substr(0, length), 8));
    }
    if (isDigit(uint8_t(c))) {
        const size_t length = runLength(text, 0, decimalDigit);
        if (followedByNonWord(text, length))
            value(kProgramDecimal, length, length + 1, numberValue(text.substr(0, length), 10));
    }
    // A name of the same three characters also counts 4, and the bank rule wins by its place in
    // the order; a longer name beats it.
    if (text.size() >= 3 && bankStyleProgram(text.substr(0, 3)) != kNoProgram &&
        followedByNonWord(text, 3))
        value(kProgramBank, 3, 4, uint32_t(bankStyleProgram(text.substr(0, 3))));
    if (isLetter(uint8_t(c))) {
        // The longest name that a non-word character follows.
        for (size_t length = 1 + runLength(text, 1, programNameChar); length > 0; --length)
            if (followedByNonWord(text, length)) {
                // Carries no value: scanProgramValue looks the name up once this rule has won.
                Match m{length + 1, length, kProgramName, Token::Unsigned};
                consider(best, m);
                break;
            }
    }
    return best;
}

bool Scanner::scanProgramValue(Input& in, Token& result) {
    // Blanks, line feeds and invalid characters leave the state as it is, so the value may stand
    // on a later line. No rule here forms a comment.
    const std::string_view text = std::string_view(in.text).substr(in.position);
    const Match match = bestProgramMatch(text);
    const std::string_view taken = text.substr(0, match.consumed);
    in.position += match.consumed;
    switch (match.rule) {
        case kProgramBlank:
            return false;
        case kProgramNewline:
            ++in.line;
            return false;
        case kProgramInvalid:
            give(Token::EndOfInput, taken);
            report("invalid character " + tokenText());
            return false;
        case kProgramName: {
            const int program = programByName(taken);
            give(Token::Unsigned, taken, uint32_t(program));
            if (program == kNoProgram) {
                report("invalid program name " + tokenText());
                // An unknown program name ends the whole scan: from here on each call gives
                // EndOfInput, until a new input or piece is begun.
                ended_ = true;
                result = give(Token::EndOfInput, taken);
                return true;
            }
            break;
        }
        default:
            give(Token::Unsigned, taken, match.value);
            break;
    }
    // Only a value that was read leads back to the normal rules; the token itself was filled in by
    // give above.
    state_ = State::Normal;
    result = Token::Unsigned;
    return true;
}

// ---- include files -----------------------------------------------------------

void Scanner::openInclude(std::string_view line) {
    // Both brackets are there, as includeLength has checked the line. In "#include <a.txt>" they
    // stand at 9 and 15, so the name is the 5 characters from 10.
    const size_t open = line.find('<');
    const size_t close = line.find('>', open);
    const std::string name(line.substr(open + 1, close - open - 1));
    if (inPiece_) {
        report("include file in a piece of the text " + name);
        return;
    }
    // The main text counts as one input, so 32 includes may be open at once and the next is
    // refused. This also stops a file that includes itself.
    if (inputs_.size() > size_t(kMaxIncludeDepth)) {
        report("include files nested too deeply " + name);
        return;
    }
    Input input;
    int errnoValue = 0;
    // A file that cannot be opened is reported and passed over; the scan goes on behind its
    // include line.
    if (!input.file.open(name, errnoValue)) {
        report("cannot open include file " + name);
        return;
    }
    std::printf("Including %s\n", name.c_str());
    input.name = name;
    input.text = input.file.text();
    inputs_.push_back(std::move(input));
}

}  // namespace textform
