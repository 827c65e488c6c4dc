// The scanner: longest match, the earlier rule winning ties, and its
// lexical errors.
#include "text/scanner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>

#include "tests/support/smf_builder.h"
#include "tests/support/tool_run.h"
#include "text/text_file.h"

namespace {

using textform::Scanner;
using textform::Token;

// One scan in a form that compares as plain strings. Errors carry the line at which they were
// raised, and line is the scanner's line once the input has ended.
struct Scanned {
    std::string tokens;  // "kind value | kind | ..."
    std::vector<std::string> errors;
    long line = 0;
};

std::string describe(const textform::TokenValue& t) {
    std::string text = textform::tokenName(t.kind);
    switch (t.kind) {
        case Token::Unsigned:
        case Token::Note:
        case Token::TextKind:
        case Token::ControllerWord:
        case Token::ModeWord:
        case Token::RealTime:
        case Token::NamedController:
        case Token::BankWord:
            text += " " + std::to_string(t.number);
            break;
        case Token::Signed:
            // The token keeps its number unsigned, so -16 arrives as 4294967280 and needs the cast
            // to print as written.
            text += " " + std::to_string(int32_t(t.number));
            break;
        case Token::String:
            text += " '" + t.text + "'";
            break;
        case Token::Beats: {
            char value[32];
            // %g drops trailing zeros, so 120.00000 is described as "beats 120". Its six
            // significant digits fit the 32 bytes even with a sign and an exponent.
            std::snprintf(value, sizeof value, " %g", t.beats);
            text += value;
            break;
        }
        default:
            break;
    }
    return text;
}

Scanned scan(const std::string& text) {
    Scanned s;
    // The error handler needs the scanner's line, but it is handed over before the scanner exists.
    // self closes that loop and must be set before beginInput, since an error raised earlier would
    // go through a null pointer.
    Scanner* self = nullptr;
    Scanner scanner([&](const std::string& message) {
        s.errors.push_back(std::to_string(self->currentLine()) + ": " + message);
    });
    self = &scanner;
    StreamCapture quiet;
    scanner.beginInput("test.txt", text);
    // The guard bounds the loop, so a scanner that stopped moving forward would fail its case
    // rather than hang the test.
    for (int guard = 0; guard < 10000 && scanner.nextToken() != Token::EndOfInput; ++guard) {
        if (!s.tokens.empty()) s.tokens += " | ";
        s.tokens += describe(scanner.token());
    }
    s.line = scanner.currentLine();
    std::string out, err;
    quiet.finish(out, err);
    return s;
}

struct Case {
    const char* text;
    const char* tokens;
    std::vector<std::string> errors;
};

void expectCases(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        const Scanned s = scan(c.text);
        EXPECT_EQ(s.tokens, c.tokens) << "text: " << c.text;
        EXPECT_EQ(s.errors, c.errors) << "text: " << c.text;
    }
}

TEST(Scanner, FormsNumbersInTheirFourForms) {
    // A leading 0 means octal, so 017 is 15, but 019 is 19 because the decimal rule matches more
    // characters. Values wrap at 32 bits: 99999999999 less 23 times 4294967296 is 1215752191. A
    // sign belongs to a number only when it touches the digits.
    expectCases({
        {"480 ", "unsigned number 480", {}},
        {"017 019 08 0 ",
         "unsigned number 15 | unsigned number 19 | unsigned number 8 | unsigned number 0",
         {}},
        {"$1f 0x1F 0X1f ", "unsigned number 31 | unsigned number 31 | unsigned number 31", {}},
        {"+$10 -$10 ", "signed number 16 | signed number -16", {}},
        {"+60 -017 +017 ", "signed number 60 | signed number -15 | signed number 15", {}},
        {"+ 60 ", "+ | unsigned number 60", {}},
        {"-0 ", "signed number 0", {}},
        {"0x ", "unsigned number 0 | *", {}},
        {"4294967296 99999999999 ", "unsigned number 0 | unsigned number 1215752191", {}},
        {"12abc ", "unsigned number 12", {"1: unknown keyword abc"}},
    });
}

TEST(Scanner, ReadsNoteNamesInTheirSpellings) {
    // A note is 12 * (octave + 1) plus its step, so G9 is 12 * 10 + 7 = 127. Without an octave it
    // lies in octave 4, and a bare minus means octave 0. A9 would be 129: it is reported and still
    // yields a note token, with value 0, so that parsing can go on.
    expectCases({
        {"c4 C c-1 G9 C- ", "note 60 | note 60 | note 0 | note 127 | note 12", {}},
        {"As4 Es4 Bb3 Bes3 Cis4 b H ",
         "note 68 | note 63 | note 58 | note 58 | note 61 | note 71 | note 71",
         {}},
        {"a#3 f#2 Fis Des4 Hes ", "note 58 | note 42 | note 66 | note 61 | note 70", {}},
        {"As ", "", {"1: unknown keyword As"}},
        {"CIS4 ", "", {"1: unknown keyword CIS4"}},
        {"C4x ", "", {"1: unknown keyword C4x"}},
        {"A9 ", "note 0", {"1: note A9 out of range C-1..C9"}},
        {"c19 ", "note 0", {"1: note c19 out of range C-1..C9"}},
        {"c4-c5 ", "note 60 | - | note 72", {}},
        {"c#x ", "note 60 | *", {"1: invalid character #"}},
    });
}

TEST(Scanner, SeparatesSymbolsThatNeedNoBlanks) {
    // The plus before c4 stays a token of its own, since signs join with digits and not with note
    // names. A small x is the multiplication sign, a capital X is not.
    expectCases({
        {"1/4;+c4 $40;",
         "unsigned number 1 | / | unsigned number 4 | ; | + | note 60 | unsigned number 64 | ;",
         {}},
        {"( ) [ ] : . * x ", "( | ) | [ | ] | : | . | * | *", {}},
        {"X ", "", {"1: unknown keyword X"}},
        {"% ", "", {"1: invalid character %"}},
    });
}

// A letter that is capital in the keyword's own spelling may be typed small, but a small one may
// not be typed as a capital. SmPtEOfs therefore passes for SMPTEOfs, while SmPtEoFs fails at its
// F.
TEST(Scanner, AppliesTheCaseRuleOfKeywords) {
    // LocalOn packs a controller and its value into one number: 127 * 256 + 122 = 32634. GSEnter
    // is a second word for GSReset.
    expectCases({
        {"MThd mthd Mthd mThd ", "MThd | MThd | MThd | MThd", {}},
        {"MTHD ", "", {"1: unknown keyword MTHD"}},
        {"END end EnD ", "END | END | END", {}},
        {"SMPTEOfs smpteofs SmPtEOfs ", "SMPTEOfs | SMPTEOfs | SMPTEOfs", {}},
        {"SMPTEOFS ", "", {"1: unknown keyword SMPTEOFS"}},
        {"SmPtEoFs ", "", {"1: unknown keyword SmPtEoFs"}},
        {"Text_ ", "", {"1: unknown keyword Text_"}},
        {"GSEnter GSReset gsexit ", "GSReset | GSReset | GSExit", {}},
        {"volume lowrpn lowRpN ",
         "controller word 7 | controller word 100 | controller word 100",
         {}},
        {"LOWRPN ", "", {"1: unknown keyword LOWRPN"}},
        {"LocalOn songpos SongPosition stop ",
         "channel mode word 32634 | song position | song position | real-time word 252",
         {}},
        {"text Lyric CuePoint ", "text kind 1 | text kind 5 | text kind 7", {}},
    });
}

// This is why the texts of most other cases end in a blank or another separator.
TEST(Scanner, NeedsACharacterBehindMostKeywords) {
    // At the very end of the text only MThd, MTrk and Tempo are keywords.
    expectCases({
        {"END", "", {"1: unknown keyword END"}},
        {"MTrk", "MTrk", {}},
        {"Tempo", "Tempo", {}},
        {"c4", "", {"1: unknown keyword c4"}},
    });
}

TEST(Scanner, ReadsTempoInBeats) {
    // The number after beats must start with a digit and has no exponent: 1e5 is beats 1 followed
    // by the note e5, 12 * 6 + 4 = 76.
    expectCases({
        {"beats 120.5 ", "beats 120.5", {}},
        {"Beats\t96 ", "beats 96", {}},
        {"beats 120.00000;", "beats 120 | ;", {}},
        {"beats .5 ", ". | unsigned number 5", {"1: unknown keyword beats"}},
        {"beats 1e5 ", "beats 1 | note 76", {}},
        // A word means the same each time, but "beats" before a number and a
        // keyword at the very end.
        {"beats .5 beats 120 beats;",
         ". | unsigned number 5 | beats 120 | ;",
         {"1: unknown keyword beats", "1: unknown keyword beats"}},
        {"END c4 a9 END c4 a9 END",
         "END | note 60 | note 0 | END | note 60 | note 0",
         {"1: note a9 out of range C-1..C9", "1: note a9 out of range C-1..C9",
          "1: unknown keyword END"}},
    });
}

TEST(Scanner, UnescapesStrings) {
    // The first case gives one token and no error: the value stops at the first closing quote, and
    // the rest of the quoted line is consumed with it. An unknown escape stands for its letter, so
    // \n becomes n, and \x00 cuts the text. A string may not run past its line; its quote is then
    // an invalid character.
    expectCases({
        {"\"a\" \"b\"\n", "string 'a'", {}},
        {"\"x\\x41y\" ", "string 'xAy'", {}},
        {"\"q\\\"q\\\\n\\n\" ", "string 'q\"q\\nn'", {}},
        {"\"cut\\x00here\" ", "string 'cut'", {}},
        {"\"\" ", "string ''", {}},
        {"\"open\n1 ", "unsigned number 1", {"1: invalid character \"", "1: unknown keyword open"}},
    });
}

TEST(Scanner, ReadsProgramValues) {
    // A letter and two digits from 1 to 8 count in eights: A11 is 0 and B88 is 64 + 7 * 8 + 7 =
    // 127, with C and D repeating A and B. Names are case-sensitive, and after the bad name piano
    // the 5 yields no token either.
    expectCases({
        {"program 12;", "Program | unsigned number 12 | ;", {}},
        {"program $7F program 0x10 program 017 ",
         "Program | unsigned number 127 | Program | unsigned number 16 | Program | unsigned number "
         "15",
         {}},
        {"program A11 program B88 program C11 program D88 ",
         "Program | unsigned number 0 | Program | unsigned number 127 | Program | unsigned number "
         "0 | "
         "Program | unsigned number 127",
         {}},
        {"program Piano program A.Guitar program BX-3Organ program Stadium!! program Dr7 ",
         "Program | unsigned number 0 | Program | unsigned number 25 | Program | unsigned number "
         "18 | "
         "Program | unsigned number 126 | Program | unsigned number 24",
         {}},
        {"program Brightness ", "Program | unsigned number 100", {}},
        {"program Piano_1 ",
         "Program | unsigned number 1",
         {"1: invalid character P", "1: invalid character i", "1: invalid character a",
          "1: invalid character n", "1: invalid character o", "1: invalid character _"}},
        {"program piano 5 ", "Program", {"1: invalid program name piano"}},
    });
}

TEST(Scanner, CountsLinesInCommentsAndProgramValues) {
    const Scanned program = scan("program\n  Piano\n");
    EXPECT_EQ(program.tokens, "Program | unsigned number 0");
    EXPECT_EQ(program.line, 3);
    const Scanned comment = scan("1 /* one\ntwo\nthree */ 2\n// rest 3 4\n5 x");
    EXPECT_EQ(comment.tokens, "unsigned number 1 | unsigned number 2 | unsigned number 5 | *");
    EXPECT_EQ(comment.line, 5);
    // Without its line feed the last line is no comment.
    const Scanned last = scan("// a");
    EXPECT_EQ(last.tokens, "/ | /");
    EXPECT_EQ(last.errors, std::vector<std::string>{"1: unknown keyword a"});
    const Scanned unclosed = scan("/* never closed\n\n");
    EXPECT_EQ(unclosed.tokens, "");
    EXPECT_EQ(unclosed.line, 3);
}

// The compiler reads its texts in text mode.
TEST(TextFile, DropsACarriageReturnBeforeALineFeed) {
    TempDir dir;
    const std::string path = dir.file("crlf.txt");
    // Binary mode puts the carriage returns on disk as written. The last one has no line feed
    // behind it and so must stay.
    FILE* f = std::fopen(path.c_str(), "wb");
    std::fputs("1\r\n\"s\"\r\n2\r", f);
    std::fclose(f);
    TextFile file;
    int err = 0;
    ASSERT_TRUE(file.open(path, err));
    EXPECT_EQ(file.text(), "1\n\"s\"\n2\r");
}

// Include files push and pop the input; lines are those of the file read.
TEST(Scanner, FollowsIncludesAndReturnsBehindTheIncludeLine) {
    TempDir dir;
    const std::string second = dir.file("second.txt");
    const std::string first = dir.file("first.txt");
    writeFile(second, Bytes{'\n', '\n', 'z', 'z', ' ', '3', '\n'});
    const std::string firstText = "2\n#include <" + second + "> trailing words\nyy\n";
    writeFile(first, Bytes(firstText.begin(), firstText.end()));
    const Scanned s =
        scan("1\n#include <" + first + ">\nxx 4\n#include <" + dir.file("none.txt") + ">\n5\n");
    EXPECT_EQ(s.tokens,
              "unsigned number 1 | unsigned number 2 | unsigned number 3 | "
              "unsigned number 4 | unsigned number 5");
    EXPECT_EQ(s.errors,
              (std::vector<std::string>{"3: unknown keyword zz", "3: unknown keyword yy",
                                        "3: unknown keyword xx",
                                        "4: cannot open include file " + dir.file("none.txt")}));
    EXPECT_EQ(s.line, 6);
}

TEST(Scanner, StopsAnIncludeCycle) {
    TempDir dir;
    const std::string self = dir.file("self.txt");
    const std::string text = "1\n#include <" + self + ">\n";
    writeFile(self, Bytes(text.begin(), text.end()));
    const Scanned s = scan(text);
    // Only the innermost include is refused. The levels above it have nothing left after their
    // include line, so no second error follows.
    EXPECT_EQ(s.errors.size(), 1u);
    EXPECT_NE(s.errors[0].find("include files nested too deeply"), std::string::npos);
    // The starting text and each nested include give one number, which makes kMaxIncludeDepth + 1
    // tokens and one separator fewer.
    EXPECT_EQ(std::count(s.tokens.begin(), s.tokens.end(), '|'), Scanner::kMaxIncludeDepth);
}

}  // namespace
