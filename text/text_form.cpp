/*
 * Matches and converts the words of the text form, using fixed tables of keywords and names.
 * findKeyword, noteNameLength and stringTokenLength decide what a piece of text is or how far it
 * reaches; noteNumber, unescapeString and numberValue then turn text of that shape into values and
 * rely on it having been recognized first. writtenNoteName, appendEscaped and textKindWord serve
 * the opposite direction, from values to text. The only state is two lookup tables, each built on
 * first use and constant from then on.
 */
#include "text/text_form.h"

#include <array>
#include <cstring>
#include <iterator>
#include <vector>

#include "smf/names.h"

namespace textform {

namespace {

// Indexed by the numeric value of Token, so the entries must stand in the order of the enum. The
// assertion below compares only the counts; two swapped entries would pass it and give wrong names
// in messages.
constexpr const char* kTokenNames[] = {
    "end of input",
    "unsigned number",
    "signed number",
    "note",
    "string",
    "beats",
    "*",
    "(",
    ")",
    "[",
    "]",
    ":",
    "/",
    ";",
    ".",
    "+",
    "-",
    "MThd",
    "MTrk",
    "END",
    "Version",
    "Unit",
    "Part",
    "Copy",
    "Loop",
    "Mute",
    "Solo",
    "Velocon",
    "Velocoff",
    "Transpose",
    "Print",
    "SeqNumber",
    "text kind",
    "PrefixChannel",
    "PrefixPort",
    "SMPTEOfs",
    "Tact",
    "Tempo",
    "Key",
    "MetaEvent",
    "SysEvent",
    "Event",
    "GMReset",
    "GSReset",
    "GSExit",
    "XGReset",
    "Program",
    "Control",
    "Hbank",
    "Lbank",
    "bank word",
    "Balance",
    "Left",
    "Right",
    "Hold",
    "On",
    "Off",
    "named controller",
    "PitchBendRange",
    "PolyAfterTouch",
    "AfterTouch",
    "PitchBend",
    "controller word",
    "channel mode word",
    "song position",
    "SongSelect",
    "real-time word",
};
static_assert(std::size(kTokenNames) == size_t(Token::Count));

// The MSB takes the upper byte: bank(56, 0) is 14336 and bank(0, 1) is 1.
constexpr int bank(int msb, int lsb) {
    return msb * 256 + lsb;
}
// Packed the other way round from bank, with the first argument in the low byte: mode(122, 127) is
// 122 + 32512 = 32634.
constexpr int mode(int controller, int value) {
    return controller + 256 * value;
}

// Every keyword but MThd, MTrk and Tempo needs a following character.
constexpr Keyword kKeywords[] = {
    {"MThd", Token::MThd, 0, false},
    {"MTrk", Token::MTrk, 0, false},
    {"END", Token::End, 0, true},
    {"Version", Token::Version, 0, true},
    {"Unit", Token::Unit, 0, true},
    {"Part", Token::Part, 0, true},
    {"Copy", Token::Copy, 0, true},
    {"Loop", Token::Loop, 0, true},
    {"Mute", Token::Mute, 0, true},
    {"Solo", Token::Solo, 0, true},
    {"Velocon", Token::Velocon, 0, true},
    {"Velocoff", Token::Velocoff, 0, true},
    {"Transpose", Token::Transpose, 0, true},
    {"Print", Token::Print, 0, true},
    {"SeqNumber", Token::SeqNumber, 0, true},
    {"Text", Token::TextKind, 1, true},
    {"Copyright", Token::TextKind, 2, true},
    {"Trackname", Token::TextKind, 3, true},
    {"Instrument", Token::TextKind, 4, true},
    {"Lyric", Token::TextKind, 5, true},
    {"Marker", Token::TextKind, 6, true},
    {"CuePoint", Token::TextKind, 7, true},
    {"PrefixChannel", Token::PrefixChannel, 0, true},
    {"PrefixPort", Token::PrefixPort, 0, true},
    {"SMPTEOfs", Token::SmpteOfs, 0, true},
    {"Tact", Token::Tact, 0, true},
    {"Tempo", Token::Tempo, 0, false},
    {"Key", Token::Key, 0, true},
    {"MetaEvent", Token::MetaEvent, 0, true},
    {"SysEvent", Token::SysEvent, 0, true},
    {"Event", Token::Event, 0, true},
    {"GMReset", Token::GmReset, 0, true},
    {"GSReset", Token::GsReset, 0, true},
    {"GSEnter", Token::GsReset, 0, true},
    {"GSExit", Token::GsExit, 0, true},
    {"XGReset", Token::XgReset, 0, true},
    {"Program", Token::Program, 0, true},
    {"Control", Token::Control, 0, true},
    {"Hbank", Token::Hbank, 0, true},
    {"Lbank", Token::Lbank, 0, true},
    {"BankA", Token::BankWord, bank(56, 0), true},
    {"BankB", Token::BankWord, bank(56, 0), true},
    {"BankC", Token::BankWord, bank(0, 1), true},
    {"BankD", Token::BankWord, bank(0, 1), true},
    {"BankDrum", Token::BankWord, bank(62, 0), true},
    {"Balance", Token::Balance, 0, true},
    {"Left", Token::Left, 0, true},
    {"Right", Token::Right, 127, true},
    {"Hold", Token::Hold, 0, true},
    {"On", Token::On, 127, true},
    {"Off", Token::Off, 0, true},
    {"Reverb", Token::NamedController, 91, true},
    {"Chorus", Token::NamedController, 93, true},
    {"Brightness", Token::NamedController, 74, true},
    {"Expression", Token::NamedController, 11, true},
    {"Pitchmodulation", Token::NamedController, 1, true},
    {"PitchBendRange", Token::PitchBendRange, 0, true},
    {"PolyAfterTouch", Token::PolyAfterTouch, 0, true},
    {"AfterTouch", Token::AfterTouch, 0, true},
    {"PitchBend", Token::PitchBend, 0, true},
    {"Wheel", Token::ControllerWord, 1, true},
    {"Breath", Token::ControllerWord, 2, true},
    {"Foot", Token::ControllerWord, 4, true},
    {"PortamentoTime", Token::ControllerWord, 5, true},
    {"Portamento", Token::ControllerWord, 65, true},
    {"Data", Token::ControllerWord, 6, true},
    {"Volume", Token::ControllerWord, 7, true},
    {"Sustain", Token::ControllerWord, 64, true},
    {"Sostenuto", Token::ControllerWord, 66, true},
    {"SoftPedal", Token::ControllerWord, 67, true},
    {"DataInc", Token::ControllerWord, 96, true},
    {"DataDec", Token::ControllerWord, 97, true},
    {"LowRPN", Token::ControllerWord, 100, true},
    {"HighRPN", Token::ControllerWord, 101, true},
    {"LocalOn", Token::ModeWord, mode(122, 127), true},
    {"LocalOff", Token::ModeWord, mode(122, 0), true},
    {"Silent", Token::ModeWord, mode(123, 0), true},
    {"AllNotesOff", Token::ModeWord, mode(123, 0), true},
    {"OmniOff", Token::ModeWord, mode(124, 0), true},
    {"OmniOn", Token::ModeWord, mode(125, 0), true},
    {"MonoOn", Token::ModeWord, mode(126, 0), true},
    {"PolyOn", Token::ModeWord, mode(127, 0), true},
    {"SongPosition", Token::SongPosition, 0, true},
    {"SongPos", Token::SongPosition, 0, true},
    {"SongSelect", Token::SongSelect, 0, true},
    {"TuneRequest", Token::RealTime, 0xF6, true},
    {"TimingClock", Token::RealTime, 0xF8, true},
    {"Start", Token::RealTime, 0xFA, true},
    {"Continue", Token::RealTime, 0xFB, true},
    {"Stop", Token::RealTime, 0xFC, true},
    {"ActiveSensing", Token::RealTime, 0xFE, true},
};

// Indexed by meta type, which starts at 1, so entry 0 is null and textKindWord never reads it.
constexpr const char* kTextKindWords[] = {nullptr,      "text",  "copyright", "trackname",
                                          "instrument", "lyric", "marker",    "cuepoint"};

// Bytes above 0x7E that appendEscaped writes as they are; the others up there become \x escapes.
constexpr uint8_t kPlainHighBytes[] = {0x84, 0x94, 0x81, 0x8E, 0x99, 0x9A, 0xE1};

int lower(int c) {
    return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c;
}

// Past the end this gives a zero character, which is no digit, letter or accidental, so the note
// functions can look ahead without testing the length each time.
char at(std::string_view text, size_t i) {
    return i < text.size() ? text[i] : '\0';
}

// Pitch class of a note letter, -1 for other characters.
int pitchClass(int letter) {
    // Counted in semitones above c. Both b and h stand for 11, so either letter can name that
    // note.
    switch (lower(letter)) {
        case 'c':
            return 0;
        case 'd':
            return 2;
        case 'e':
            return 4;
        case 'f':
            return 5;
        case 'g':
            return 7;
        case 'a':
            return 9;
        case 'b':
        case 'h':
            return 11;
        default:
            return -1;
    }
}

// The letters e, b and h take no sharp, so of "e#4" only the "e" is recognized as a note name.
bool takesSharp(int letter) {
    const int c = lower(letter);
    return c == 'c' || c == 'd' || c == 'f' || c == 'g' || c == 'a';
}
bool takesFlat(int letter) {
    const int c = lower(letter);
    return c == 'b' || c == 'd' || c == 'e' || c == 'g' || c == 'h';
}
// A bare "s" as flat, as in "as4" or "es4". It counts only with an octave after it, so the words
// "as" and "es" alone are not notes.
bool takesShortFlat(int letter) {
    const int c = lower(letter);
    return c == 'a' || c == 'e';
}

// Lengths of the octave spellings at text: "-" alone, digits, "1" and a digit,
// each with an optional "-" before. Writes up to 3 lengths; returns how many.
int octaveLengths(std::string_view text, size_t lengths[3]) {
    // For "-10" the lengths are 1, 2 and 3, for "12" they are 1 and 2, for "25" just 1. The caller
    // picks the one that ends properly.
    int n = 0;
    size_t i = 0;
    if (at(text, 0) == '-') {
        lengths[n++] = 1;
        i = 1;
    }
    if (isDigit(at(text, i))) {
        lengths[n++] = i + 1;
        if (at(text, i) == '1' && isDigit(at(text, i + 1))) lengths[n++] = i + 2;
    }
    return n;
}

// A note name of this length ends where a non-word character follows.
bool endsNote(std::string_view text, size_t length) {
    // The end of the text does not count as an end of the name: "c4" with nothing behind it is no
    // note, "c4;" is.
    return length < text.size() && !isWordChar(text[length]);
}

}  // namespace

const char* tokenName(Token token) {
    // Token::Count and values beyond it have no entry and give "?".
    const size_t i = size_t(token);
    return i < std::size(kTokenNames) ? kTokenNames[i] : "?";
}

std::span<const Keyword> keywords() {
    return kKeywords;
}

// For "GMReset" the text "gmreset" matches, since g, m and r are capitals in the canonical form,
// but "GMRESET" does not. The test for the closing zero comes before a longer text can read beyond
// the canonical spelling, and the last line rejects a text that is only its beginning, such as
// "Temp" for "Tempo".
bool spelledAs(std::string_view text, const char* canonical) {
    size_t i = 0;
    for (; i < text.size(); ++i) {
        const char c = canonical[i];
        const bool capital = c >= 'A' && c <= 'Z';
        if (c == '\0' || (capital ? lower(text[i]) != lower(c) : text[i] != c)) return false;
    }
    return canonical[i] == '\0';
}

const Keyword* findKeyword(std::string_view word) {
    // Candidates by first letter and length; the case rule decides among them.
    constexpr size_t kLongest = 16;
    // Built by the first call. A slot is letter * 17 + length, so "Key" lies in 10 * 17 + 3 = 173.
    // Lengths are not checked while filling, so kLongest must be at least the length of the
    // longest spelling, now 15; a keyword over the limit would land among another letter's slots
    // or outside the table.
    static const auto buckets = [] {
        std::array<std::vector<const Keyword*>, 26 * (kLongest + 1)> table;
        for (const Keyword& keyword : kKeywords)
            table[size_t(lower(keyword.spelling[0]) - 'a') * (kLongest + 1) +
                  std::strlen(keyword.spelling)]
                .push_back(&keyword);
        return table;
    }();
    // These tests also keep the index below inside the table: the first character must be a letter
    // and the length at most kLongest.
    if (word.empty() || word.size() > kLongest || !isLetter(word[0])) return nullptr;
    for (const Keyword* keyword :
         buckets[size_t(lower(word[0]) - 'a') * (kLongest + 1) + word.size()])
        if (spelledAs(word, keyword->spelling)) return keyword;
    return nullptr;
}

// The digits must already be valid for the base, because hexValue gives -1 for other characters.
// "7F" in base 16 becomes 7, then 7 * 16 + 15 = 127; no digits at all give 0.
uint32_t numberValue(std::string_view digits, int base) {
    uint32_t value = 0;
    for (char c : digits) value = value * uint32_t(base) + uint32_t(hexValue(c));
    return value;
}

// Tries every accidental that fits the letter, each with and without an octave, and keeps the
// longest spelling that ends before a non-word character.
size_t noteNameLength(std::string_view text) {
    const int letter = at(text, 0);
    if (pitchClass(letter) < 0) return 0;
    // Accidental spellings: length and whether an octave must follow.
    struct Accidental {
        size_t length;
        bool needsOctave;
    };
    // The first entry is the plain letter. The accidental spellings start with different
    // characters, so at most one of them joins it and four places are enough.
    Accidental accidentals[4] = {{0, false}};
    int count = 1;
    // The text is not empty here, since the zero character from at has no pitch class, so
    // substr(1) is within bounds.
    const std::string_view rest = text.substr(1);
    if (takesSharp(letter)) {
        if (at(rest, 0) == '#') accidentals[count++] = {1, false};
        if (rest.starts_with("is")) accidentals[count++] = {2, false};
    }
    if (takesFlat(letter)) {
        if (at(rest, 0) == 'b') accidentals[count++] = {1, false};
        if (rest.starts_with("es")) accidentals[count++] = {2, false};
    }
    if (takesShortFlat(letter) && at(rest, 0) == 's') accidentals[count++] = {1, true};
    size_t best = 0;
    // For "c#-1;" the plain letter gives length 1, the sharp alone 2 and the sharp with "-1" 4.
    // The sharp with "-" alone is refused because a digit follows it, so the result is 4.
    for (int a = 0; a < count; ++a) {
        const size_t base = 1 + accidentals[a].length;
        if (!accidentals[a].needsOctave && endsNote(text, base) && base > best) best = base;
        size_t lengths[3];
        const int n = octaveLengths(text.substr(base), lengths);
        for (int o = 0; o < n; ++o)
            if (endsNote(text, base + lengths[o]) && base + lengths[o] > best)
                best = base + lengths[o];
    }
    return best;
}

// Expects a name measured by noteNameLength and does not check it again. "a#3" is 9 + 1 + 36 + 12
// = 58, and "bb3" is 11 - 1 + 36 + 12, the same note.
int noteNumber(std::string_view name) {
    int note = pitchClass(at(name, 0));
    size_t i = 1;
    if (at(name, i) == '#') {
        ++note;
        i += 1;
    } else if (name.substr(i).starts_with("is")) {
        ++note;
        i += 2;
    } else if (at(name, i) == 'b' || at(name, i) == 's') {
        --note;
        i += 1;
    } else if (name.substr(i).starts_with("es")) {
        --note;
        i += 2;
    }
    // Without an octave the note lies in octave 4: "c" and "c4" are both 60.
    if (at(name, i) != '-' && !isDigit(at(name, i))) return note + 60;
    const bool negative = at(name, i) == '-';
    if (negative) ++i;
    int octave = 0;
    // The limit stops the octave at four digits, so the multiplication by 12 cannot overflow; the
    // result is still far out of range for the caller to see.
    while (i < name.size() && isDigit(name[i]) && octave < 1000)
        octave = octave * 10 + (name[i++] - '0');
    // Octave -1 starts at note 0: "c-1" is 0 - 12 + 12. A "-" without digits counts as octave 0,
    // so "c-" is 12.
    return note + 12 * (negative ? -octave : octave) + 12;
}

std::string_view writtenNoteName(int note) {
    // Each name in 8 bytes, so that it can be copied as a whole; the last
    // holds its length.
    static const auto names = [] {
        std::array<std::array<char, 8>, 128> all{};
        for (int n = 0; n < 128; ++n) {
            // At most 6 characters are copied into a cleared array, so byte 6 stays zero and ends
            // the name for strlen, and byte 7 is free for the length.
            std::strncpy(all[size_t(n)].data(), noteName(n), 6);
            all[size_t(n)][7] = char(std::strlen(all[size_t(n)].data()));
        }
        return all;
    }();
    // The mask keeps the index inside the table, so a note of 128 gets the name of note 0. The
    // view points into static storage and stays valid after the call.
    const std::array<char, 8>& name = names[size_t(note & 127)];
    return std::string_view(name.data(), size_t(name[7]));
}

// The search starts behind the opening quote, which the caller must have seen. Taking the last
// quote of the line keeps escaped quotes inside the token; for "a" "b" the token is all 7
// characters, although unescapeString then returns just the a.
size_t stringTokenLength(std::string_view text) {
    size_t last = 0;
    for (size_t i = 1; i < text.size() && text[i] != '\n'; ++i)
        if (text[i] == '"') last = i;
    return last ? last + 1 : 0;
}

std::string unescapeString(std::string_view token) {
    std::string value;
    for (size_t i = 1; i < token.size() && token[i] != '"'; ++i) {
        int c = uint8_t(token[i]);
        if (c == '\\' && i + 1 < token.size()) {
            const int next = token[++i];
            // Takes exactly two digits after the x, the form appendEscaped writes: \x41 is 4 * 16
            // + 1 = 65, the letter A.
            if ((next == 'x' || next == 'X') && i + 2 < token.size()) {
                auto digit = [](int d) {
                    return isDigit(d) ? d - '0' : (lower(d) - 'a' + 'A') - 55;
                };
                c = (digit(token[i + 1]) * 16 + digit(token[i + 2])) & 0xFF;
                i += 2;
            } else {
                // Any other escaped character stands for itself. An escaped quote is consumed
                // here, so the loop condition does not take it for the end of the string.
                c = uint8_t(next);
            }
        }
        if (c == 0) break;
        value += char(c);
    }
    return value;
}

void appendEscaped(std::string& out, const uint8_t* data, size_t length) {
    for (size_t i = 0; i < length; ++i) {
        const uint8_t c = data[i];
        // The backslash and the quote lie within the printable range below, so they must be caught
        // first; written bare they would start an escape or end the string when read back.
        if (c == '\\') {
            out += "\\\\";
        } else if (c == '"') {
            out += "\\\"";
        } else if ((c >= 0x20 && c <= 0x7E) ||
                   std::memchr(kPlainHighBytes, c, sizeof kPlainHighBytes)) {
            out += char(c);
        } else {
            char escape[8];
            // Two digits even for small values, since unescapeString reads two: a line feed
            // becomes \x0a. The four characters and the closing zero fit in the 8 bytes.
            std::snprintf(escape, sizeof escape, "\\x%02x", c);
            out += escape;
        }
    }
}

int bankStyleProgram(std::string_view text) {
    if (text.size() != 3 || text[0] < 'A' || text[0] > 'D') return kNoProgram;
    if (text[1] < '1' || text[1] > '8' || text[2] < '1' || text[2] > '8') return kNoProgram;
    // The letter picks a half of the 128 programs and the digits count in eights from 1: "B23" is
    // 64 + 8 + 2 = 74. A and C give the same numbers, as do B and D.
    return ((text[0] - 'A') % 2) * 64 + (text[1] - '1') * 8 + (text[2] - '1');
}

int programByName(std::string_view name) {
    // Both names of a program are compared before the next number is tried, so a name that occurs
    // twice gives the lower program.
    for (int program = 0; program < 128; ++program)
        if (name == programName(program, 0) || name == programName(program, 9)) return program;
    return kNoProgram;
}

// A type outside 1..7 gives null, which the caller must test before printing.
const char* textKindWord(int type) {
    return type >= 1 && type <= 7 ? kTextKindWords[type] : nullptr;
}

}  // namespace textform
