// The vocabulary of the readable text form of a MIDI file, shared by the
// writer (sqdump) and the compiler (sqbuild): tokens and keywords with their
// case rule, number forms, note names, string escapes, program values and the
// writer's statement formats. What one side prints the other must read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <string_view>

namespace textform {

// ---- tokens ------------------------------------------------------------------

enum class Token : uint8_t {
    EndOfInput,
    Unsigned,
    Signed,
    Note,
    String,
    Beats,
    Multiply,
    LeftParen,
    RightParen,
    LeftBracket,
    RightBracket,
    Colon,
    Slash,
    Semicolon,
    Period,
    Plus,
    Minus,
    // structure
    MThd,
    MTrk,
    End,
    Version,
    Unit,
    Part,
    Copy,
    Loop,
    Mute,
    Solo,
    // generation settings
    Velocon,
    Velocoff,
    Transpose,
    Print,
    // meta events
    SeqNumber,
    TextKind,  // value: the meta type 1..7
    PrefixChannel,
    PrefixPort,
    SmpteOfs,
    Tact,
    Tempo,
    Key,
    MetaEvent,
    // system exclusive and raw
    SysEvent,
    Event,
    GmReset,
    GsReset,
    GsExit,
    XgReset,
    // channel messages
    Program,
    Control,
    Hbank,
    Lbank,
    BankWord,  // value: MSB * 256 + LSB
    Balance,
    Left,
    Right,
    Hold,
    On,
    Off,
    NamedController,  // Reverb, Chorus, ...; value: the controller
    PitchBendRange,
    PolyAfterTouch,
    AfterTouch,
    PitchBend,
    ControllerWord,  // value: the controller
    ModeWord,        // value: controller + 256 * value
    // system messages
    SongPosition,
    SongSelect,
    RealTime,  // value: the status byte
    Count
};

// Spelling of each token kind for messages and tests.
const char* tokenName(Token token);

// ---- keywords ----------------------------------------------------------------

struct Keyword {
    const char* spelling;  // canonical: a capital may be written in either case
    Token token;
    int32_t value;
    bool needsFollower;  // matched only with a following character (not a word character)
};

std::span<const Keyword> keywords();
// A letter that is a capital in the canonical spelling may be written in
// either case; every other character exactly as spelled.
bool spelledAs(std::string_view text, const char* canonical);
const Keyword* findKeyword(std::string_view word);

// ---- characters and numbers -------------------------------------------------

constexpr bool isDigit(int c) {
    return c >= '0' && c <= '9';
}
constexpr bool isOctalDigit(int c) {
    return c >= '0' && c <= '7';
}
constexpr bool isLetter(int c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
constexpr bool isWordChar(int c) {
    return isLetter(c) || isDigit(c) || c == '_';
}
// The value of each hexadecimal digit character, -1 for any other.
inline constexpr auto kHexValues = [] {
    struct Table {
        int8_t value[256];
    } t{};
    for (int c = 0; c < 256; ++c)
        t.value[c] = int8_t(c >= '0' && c <= '9'   ? c - '0'
                            : c >= 'a' && c <= 'f' ? c - 'a' + 10
                            : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                   : -1);
    return t;
}();
inline bool isHexDigit(int c) {
    return kHexValues.value[uint8_t(c)] >= 0;
}
inline int hexValue(int c) {
    return kHexValues.value[uint8_t(c)];
}
// Digits in a base, accumulated in 32 bits (larger values wrap).
uint32_t numberValue(std::string_view digits, int base);

// ---- note names --------------------------------------------------------------

// Length of the longest note name at text (letter, accidental, octave) that
// a non-word character follows; 0 when there is none.
size_t noteNameLength(std::string_view text);
// Note number of a note name; outside 0..127 when out of range.
int noteNumber(std::string_view name);
// The writer's name of a note 0..127 ("c4", "a#3"), kept once for all; its
// characters lie in 8 readable bytes.
std::string_view writtenNoteName(int note);

// ---- strings -----------------------------------------------------------------

// Length of the string token at text (a double quote up to the last double
// quote on its line); 0 when the line holds no second double quote.
size_t stringTokenLength(std::string_view text);
// The value of a string token: escapes resolved, up to the first unescaped
// double quote, ending at an escaped zero byte.
std::string unescapeString(std::string_view token);
// Appends a text in the writer's escaped form (without the quotes).
void appendEscaped(std::string& out, const uint8_t* data, size_t length);

// ---- program values ----------------------------------------------------------

constexpr int kNoProgram = -1;
// "A11".."D88"; kNoProgram when the text is no bank-style name.
int bankStyleProgram(std::string_view text);
// The first program whose program or drum-kit name is the text exactly.
int programByName(std::string_view name);
inline bool isProgramNameChar(int c) {
    return isLetter(c) || isDigit(c) || c == '!' || c == '&' || c == '-' || c == '.';
}

// ---- the writer's statement formats -----------------------------------------

namespace format {
// The statements printed most often are put together without printf in the
// writer, in these forms: "+%s $%02X;" and "-%s $%02X;" (decimal "+%d %d;"),
// "control $%02X %d" (decimal "control %d %d"), "program %s" (decimal
// "program %d"), the channel "[%d]" or "[$%X]", pauses "%ld/4", "%ld/8",
// "%ld/16" or "%ld" followed by ";" or ".".
constexpr const char* kSeqNumber = "seqnumber %u\n";
constexpr const char* kSmpteOffset = "smpteofs %d %02d:%02d:%02d:%d:%d\n";
constexpr const char* kTact = "tact %d / %u %d %d\n";
constexpr const char* kPrefixChannel = "prefixchannel %d\n";
constexpr const char* kPrefixPort = "prefixport %d\n";
constexpr const char* kTempoZero = "tempo %ld\n";
constexpr const char* kBeats = "beats %s\n";
constexpr const char* kBeatsNumber = "%2.*f";
constexpr int kBeatsDecimals = 5;
constexpr const char* kMetaStart = "metaevent %d ";
constexpr const char* kMetaEnd = " end metaevent\n";
constexpr const char* kSysexStart = "sysevent ";
constexpr const char* kSysexEnd = "end sysevent\n";
constexpr const char* kEventEnd = " end event\n";
constexpr const char* kHbankHex = "hbank $%02X\n";
constexpr const char* kHbankDecimal = "hbank %d\n";
constexpr const char* kLbankHex = "lbank $%02X\n";
constexpr const char* kLbankDecimal = "lbank %d\n";
constexpr const char* kVolume = "volume %d\n";
constexpr const char* kPolyAftertouchName = "polyaftertouch %s %d\n";
constexpr const char* kPolyAftertouchNumber = "polyaftertouch %d %d\n";
// One value, closed by an empty statement so that a pause after it is not
// taken for the second value of the two-value form.
constexpr const char* kSongPosition = "songpos %d;\n";
constexpr const char* kSongSelect = "songselect %d\n";
constexpr const char* kTrackChannel = "($%X)";
constexpr const char* kByteHex = " $%02X";
constexpr const char* kByteDecimal = " %d";
constexpr const char* kSysexByteHex = "$%02X ";
constexpr const char* kSysexByteDecimal = "%d ";
constexpr const char* kByteLineBreak = "\n    ";
constexpr int kBytesPerLine = 16;
}  // namespace format

// The statement word of a text meta type 1..7 ("text" ... "cuepoint").
const char* textKindWord(int type);
// Whether a line of the writer holds a channel-1..10 prefix in its short form.
inline bool shortChannelForm(int channel) {
    return channel < 10;
}

}  // namespace textform
