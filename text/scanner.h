// The scanner of sqbuild: turns the text form into tokens. Longest match at
// each position, the earlier rule winning ties; follows include lines and
// counts lines of the file being read for messages.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "text/text_file.h"
#include "text/text_form.h"

namespace textform {

struct TokenValue {
    Token kind = Token::EndOfInput;
    uint32_t number = 0;    // numbers, notes, keyword values
    bool negative = false;  // a signed number written with "-" (also "-0")
    double beats = 0;       // the number after "Beats"
    std::string text;       // a string's value
};

class Scanner {
public:
    // Receives each lexical error; the reporter reads line and token text here.
    using ErrorSink = std::function<void(const std::string& message)>;

    static constexpr int kMaxIncludeDepth = 32;

    explicit Scanner(ErrorSink sink);

    // The main text, already read; prints "Compiling %s\n".
    void beginInput(const std::string& name, std::string text);
    void beginInput(const std::string& name, TextFile text);
    // A piece of a main text of wholeSize characters, from `from` to the end
    // of text, read as the main text is read there, for a compile of the
    // piece alone: nothing printed, and an include line an error, as the
    // files it names would come between the pieces.
    void beginPiece(std::string_view text, size_t from, size_t wholeSize);
    // Outside a comment and a program value: the next piece may follow.
    bool atRest() const { return state_ == State::Normal && !ended_; }
    Token nextToken();
    const TokenValue& token() const { return token_; }
    long currentLine() const;
    // The token as written (a string's value), for messages.
    const std::string& tokenText() const {
        if (token_.kind == Token::String) return token_.text;
        if (!spellingCopied_) spellingCopy_.assign(spelling_);
        spellingCopied_ = true;
        return spellingCopy_;
    }
    // Offset reached in the main text and its size, for progress.
    size_t mainOffset() const;
    size_t mainSize() const;
    bool mainTextRead() const;

    // One match: what a rule formed and how far the scan moves.
    struct Match {
        size_t length = 0;    // compared for the longest match (with a follower)
        size_t consumed = 0;  // taken from the input
        int rule = 0;         // lower wins ties
        Token kind = Token::EndOfInput;
        uint32_t value = 0;
        bool negative = false;
    };

private:
    enum class State { Normal, Comment, ProgramValue };
    struct Input {
        std::string name;
        TextFile file;
        std::string_view text;  // the file's
        size_t position = 0;
        long line = 1;
    };

    bool scanNormal(Input& in, Token& result);
    [[gnu::always_inline]] inline bool quickToken(Input& in, Token& result);
    bool knownWord(Input& in, Token& result);
    bool scanComment(Input& in);
    bool scanProgramValue(Input& in, Token& result);
    Match bestNormalMatch(std::string_view text) const;
    // bestNormalMatch of a word, from the words matched before.
    Match wordMatch(std::string_view text, size_t wordLength);
    Match bestProgramMatch(std::string_view text) const;
    void wordMatches(std::string_view text, Match& best) const;
    void numberMatches(std::string_view text, Match& best) const;
    bool takeMatch(Input& in, const Match& match, Token& result);
    void openInclude(std::string_view line);
    void report(const std::string& message);
    Token give(Token kind, std::string_view text, uint32_t value = 0, bool negative = false) {
        token_.kind = kind;
        token_.number = value;
        token_.negative = negative;
        spelling_ = text;
        spellingCopied_ = false;
        if (kind == Token::String) {
            token_.text.assign(text);
        } else if (kind == Token::EndOfInput) {
            // Given before an error or an include, which may move the text.
            tokenText();
        }
        return kind;
    }

    static constexpr size_t kKnownWords = 512;
    // What a word of letters, digits, "_", "#" and "-" matches depends on
    // nothing behind it: a text repeats few words, each matched once.
    struct KnownWord {
        uint64_t key[2] = {0, 0};  // the word, zero-padded
        uint8_t length = 0;        // 0: empty
        Match match;
        int note = -1;  // the number of a note name
        static constexpr size_t kMaxLength = sizeof key - 1;
        // The word padded with zeros, compared as two numbers; read as
        // 16 bytes where the text has them.
        static void makeKey(uint64_t key[2], const char* word, size_t length, size_t available) {
            if (available < sizeof key[0] * 2 || std::endian::native != std::endian::little) {
                std::memcpy(key, word, length);
                return;
            }
            std::memcpy(key, word, sizeof key[0] * 2);
            const auto keep = [](size_t bytes) {
                return bytes >= 8 ? ~uint64_t(0) : (uint64_t(1) << (8 * bytes)) - 1;
            };
            key[0] &= keep(length);
            key[1] &= length > 8 ? keep(length - 8) : 0;
        }
        static size_t slot(const uint64_t key[2]) {
            return size_t(((key[0] * 0x9E3779B97F4A7C15ull) ^ (key[1] * 0xC2B2AE3D27D4EB4Full)) >>
                          40) %
                   kKnownWords;
        }
    };
    std::vector<KnownWord> knownWords_ = std::vector<KnownWord>(kKnownWords);

    ErrorSink sink_;
    std::vector<Input> inputs_;
    State state_ = State::Normal;
    TokenValue token_;
    // The current token's spelling in the text, copied only when asked for;
    // the text stays in place until the next token.
    std::string_view spelling_;
    mutable std::string spellingCopy_;
    mutable bool spellingCopied_ = false;
    bool ended_ = false;
    bool inPiece_ = false;
    size_t wholeSize_ = 0;  // of the main text
};

}  // namespace textform
