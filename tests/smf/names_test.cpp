/*
 * Checks the lookups that turn MIDI numbers into names: notes, drum keys, programs, channels and
 * the voices of the GM, GS and XG modes. Each lookup test walks a table of input rows, and text()
 * turns the returned pointer into a string so that contents are compared and null can be expected
 * like a name. Two further checks run over whole data sets instead of picked rows: program names
 * must survive a search back to their number, and voice records must be found again by their own
 * key.
 */
#include "smf/names.h"

#include <gtest/gtest.h>

#include <cctype>
#include <climits>
#include <cstring>
#include <string>

namespace {

// Null becomes a visible marker so a table row can expect "no name".
std::string text(const char* name) {
    // Building a std::string from a null pointer is undefined, so null has to be caught before the
    // conversion.
    return name ? name : "(null)";
}

// The octave is the note divided by 12, rounded down, minus 1. Rounding down matters below zero:
// -1 is pitch class 11 of the octave before, "b-2". For INT_MIN the quotient is -178956971 with 4
// left over, which gives "e" and octave -178956972.
TEST(NoteName, GivesPitchClassAndOctaveAtTheBoundaries) {
    const struct {
        int note;
        const char* name;
    } cases[] = {
        {0, "c-1"},
        {1, "c#-1"},
        {11, "b-1"},
        {12, "c0"},
        {60, "c4"},
        {61, "c#4"},
        {69, "a4"},
        {70, "a#4"},
        {127, "g9"},
        // out of the MIDI range: still a pitch class of the table
        {128, "g#9"},
        {-1, "b-2"},
        {-12, "c-2"},
        {INT_MIN, "e-178956972"},
    };
    for (const auto& c : cases) EXPECT_EQ(text(noteName(c.note)), c.name) << c.note;
}

// Rows stand on both sides of each end of the named range, 34/35 and 87/88. The INT_MIN row also
// yields the longest numbered text a 32-bit key can have, 16 characters.
TEST(DrumName, NamesKeys35To87AndNumbersTheRest) {
    const struct {
        int key;
        const char* name;
    } cases[] = {
        {34, "drum 34"},         {35, "Acoustic Bass Drum"},
        {42, "Closed High-Hat"}, {44, "Pedal High Hat"},
        {81, "Open Triangle"},   {82, "Cabasa"},
        {83, "JingleBell"},      {86, "Side Stick"},
        {87, "Taiko Low"},       {88, "drum 88"},
        {-5, "drum -5"},         {INT_MIN, "drum -2147483648"},
    };
    for (const auto& c : cases) EXPECT_EQ(text(drumName(c.key)), c.name) << c.key;
}

// Only channel index 9 selects drum sets; index 16 still gives "Piano" and is not refused. A
// program without a name comes back as its decimal number, on either kind of channel.
TEST(ProgramName, UsesDrumSetsOnChannelIndex9AndNumbersElsewhere) {
    const struct {
        int program, channel;
        const char* name;
    } cases[] = {
        {0, 0, "Piano"},     {5, 0, "DigiPiano"}, {87, 15, "Bass&Lead"}, {126, 3, "Stadium!!"},
        {127, 0, "GunShot"}, {128, 0, "128"},     {-1, 0, "-1"},         {0, 9, "Dr1"},
        {16, 9, "Dr2"},      {24, 9, "Dr7"},      {64, 9, "Dr6"},        {5, 9, "5"},
        {127, 9, "127"},     {0, 16, "Piano"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(text(programName(c.program, c.channel)), c.name) << c.program << "/" << c.channel;
}

// The text compiler reads a program name back by searching programs 0..127 on
// channel index 0 and then 9; the first equal name must give the program again.
int readBack(const std::string& name) {
    // Both channels are tried for one program before the next program, so a name shared by two
    // programs gives the lower one. With no match the result is -1, which equals no program the
    // tests ask for.
    for (int i = 0; i < 128; ++i)
        if (name == programName(i, 0) || name == programName(i, 9)) return i;
    return -1;
}

bool isProgramWord(const std::string& name) {
    // The cast is needed because isalpha and isalnum are undefined for negative char values. A
    // leading digit fails here, which is how number texts such as "5" are told from names.
    if (name.empty() || !std::isalpha(static_cast<unsigned char>(name[0]))) return false;
    for (const char ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch)) && !std::strchr("!&-.", ch)) return false;
    return true;
}

TEST(ProgramName, EveryNameIsOneCompilerWordThatReadsBackToItsProgram) {
    for (int program = 0; program < 128; ++program) {
        const std::string name = programName(program, 0);
        EXPECT_TRUE(isProgramWord(name)) << name;
        EXPECT_EQ(readBack(name), program) << name;
        const std::string drumSet = programName(program, 9);
        // Programs without a drum set give a bare number on channel index 9, and those are
        // skipped. "Dr2" is a word, so it has to lead back to 16.
        if (isProgramWord(drumSet)) {
            EXPECT_EQ(readBack(drumSet), program) << drumSet;
        }
    }
}

// Channels 0 to 15 are shown counting from 1, so 9 gives "10". The two special values -2 and -1
// have words of their own, and the neighbours on both sides, -3 and 16, give null.
TEST(ChannelText, NamesTheChannelGuess) {
    const struct {
        int channel;
        const char* name;
    } cases[] = {
        {-3, "(null)"}, {-2, "MULTICHANNEL"}, {-1, "NOCHANNEL"}, {0, "1"},
        {9, "10"},      {15, "16"},           {16, "(null)"},
    };
    for (const auto& c : cases) EXPECT_EQ(text(channelText(c.channel)), c.name) << c.channel;
}

// The limits are not symmetric: a negative program counts as 0, while program 128 and channels -1
// and 16 give null. The program is checked on channel index 9 too, although its valid programs
// shown here share one name.
TEST(GmVoiceName, KeepsInnerBlanksAndRefusesOutOfRange) {
    const struct {
        int channel, program;
        const char* name;
    } cases[] = {
        {0, 0, "GrandPno"},  {0, -5, "GrandPno"}, {15, 127, "Gunshot"}, {0, 81, "Saw   Ld"},
        {0, 89, "Warm  Pd"}, {0, 87, "Bass &Ld"}, {9, 0, "GM Drums"},   {9, 127, "GM Drums"},
        {16, 0, "(null)"},   {-1, 0, "(null)"},   {0, 128, "(null)"},   {9, 128, "(null)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(text(gmVoiceName(c.channel, c.program)), c.name) << c.channel << "/" << c.program;
}

// A miss in the table of the mode falls back to the GM name, and null appears only where GM
// refuses the channel or program as well. In GS, bank MSB 8 with LSB 0 finds "GrndPnoK", but LSB 1
// finds nothing and ends at "GrandPno". On channel index 9 the GM fallback reads "GM Drums", so it
// can't be mistaken for the GS set called "GM".
TEST(VoiceName, ChoosesByModeBankAndChannel) {
    const struct {
        int channel, msb, lsb, program, mode;
        const char* name;
        const char* why;
    } cases[] = {
        {0, 8, 0, 0, kModeGs, "GrndPnoK", "GS voice by bank MSB"},
        {0, 8, 1, 0, kModeGs, "GrandPno", "GS with a bank LSB falls back to GM"},
        {0, 127, 0, 127, kModeGs, "eftjngl", "last GS voice"},
        {0, 127, 0, 62, kModeGs, "electgtr2", "GS name longer than 8 characters"},
        {0, -1, -1, -1, kModeGs, "GrandPno", "negative values count as 0"},
        {0, 200, 0, 0, kModeGs, "GrandPno", "bank out of range: GM"},
        {9, 0, 0, 0, kModeGs, "Standard", "first GS drum set"},
        {9, 5, 3, 127, kModeGs, "GM", "GS drum sets ignore the banks"},
        {9, 0, 0, 1, kModeGs, "GM Drums", "no GS drum set: GM"},
        {16, 8, 0, 0, kModeGs, "(null)", "channel out of range"},
        {0, 0, 1, 0, kModeXg, "GrndPnoK", "XG voice by bank LSB"},
        {0, 0, 101, 119, kModeXg, "RevTom2", "last XG voice"},
        {0, 0, 40, 16, kModeXg, "16+2\"2/3", "XG name with a double quote"},
        {0, 0, 0, 0, kModeXg, "GrandPno", "no XG record with bank 0"},
        {0, 64, 0, 0, kModeXg, "CuttngNz", "XG SFX voice on a melodic channel"},
        {0, -1, 0, 0, kModeXg, "GrandPno", "negative MSB counts as 0 off channel 10"},
        {9, -1, -1, 0, kModeXg, "Standard", "negative MSB counts as 127 on channel 10"},
        {9, 127, 1, 0, kModeXg, "Standard", "channel 10 never uses the XG voices"},
        {9, 64, 0, 101, kModeXg, "Applaus2", "last XG kit record"},
        {9, 0, 0, 5, kModeXg, "GM Drums", "no XG kit: GM"},
        {0, 0, 128, 0, kModeXg, "GrandPno", "bank LSB out of range: GM"},
        {0, 8, 0, 0, kModeGm, "GrandPno", "GM ignores banks"},
        {0, 8, 0, 0, 3, "GrandPno", "unknown mode: GM"},
        {0, 0, 0, 200, kModeGm, "(null)", "program out of range"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(text(voiceName(c.channel, c.msb, c.lsb, c.program, c.mode)), c.name) << c.why;
}

// The first record of each key is the one a lookup must find.
const VoiceRecord* firstWithKey(std::span<const VoiceRecord> table, const VoiceRecord& key,
                                bool programOnly) {
    // With programOnly the bank is left out of the key, as needed for a table whose lookup ignores
    // banks.
    for (const VoiceRecord& record : table)
        if (record.program == key.program && (programOnly || record.bank == key.bank))
            return &record;
    return nullptr;
}

// Every record is looked up by its own key. If a key occurs twice, the later record must still
// give the name of the earlier one, so reordering records with equal keys changes the result.
TEST(VoiceName, FindsTheFirstRecordOfEveryKeyInEachTable) {
    const struct {
        const char* table;
        std::span<const VoiceRecord> records;
        size_t size;
        int channel, mode;
        bool bankIsMsb, programOnly;
    } tables[] = {
        {"GS voices", gsVoices(), 448, 0, kModeGs, true, false},
        {"GS drum sets", gsDrumSets(), 10, 9, kModeGs, true, true},
        {"XG voices", xgVoices(), 357, 0, kModeXg, false, false},
        {"XG drum kits", xgDrumKits(), 60, 9, kModeXg, true, false},
    };
    for (const auto& t : tables) {
        // The fixed sizes catch lost or added records; without them an empty table would pass, as
        // the loop below would have nothing to check.
        EXPECT_EQ(t.records.size(), t.size) << t.table;
        for (const VoiceRecord& record : t.records) {
            // The record's bank goes into the one bank argument its table is searched by, and the
            // other stays 0.
            const int msb = t.bankIsMsb ? record.bank : 0;
            const int lsb = t.bankIsMsb ? 0 : record.bank;
            // Can't be null, since the record itself is in the table and matches its own key.
            const VoiceRecord* expected = firstWithKey(t.records, record, t.programOnly);
            EXPECT_EQ(text(voiceName(t.channel, msb, lsb, record.program, t.mode)), expected->name)
                << t.table << " " << int(record.program) << "/" << int(record.bank);
        }
    }
}

}  // namespace
