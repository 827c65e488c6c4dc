// Every error of the compiler as data: the text, the first message kept for
// the caller, and that no output file is left behind.
#include <gtest/gtest.h>

#include "tests/text_form/text_form_support.h"
#include "text/midi_generator.h"

namespace {

const std::string kHeader = "MThd END MThd\n";

// One text to compile and the whole message expected for it, with line and token.
struct ErrorCase {
    std::string text;
    std::string firstError;
};

TEST(CompilerErrors, KeepTheFirstMessageWithLineAndToken) {
    const std::vector<ErrorCase> cases = {
        {kHeader + "MTrk\n foo\nEND MTrk\n", "Line 3 at 'foo': unknown keyword foo"},
        {kHeader + "MTrk %\nEND MTrk\n", "Line 2 at '%': invalid character %"},
        {kHeader + "MTrk(1)\n+a9;\nEND MTrk\n", "Line 3 at 'a9': note a9 out of range C-1..C9"},
        {kHeader + "MTrk(1)\nProgram piano\nEND MTrk\n",
         "Line 3 at 'piano': invalid program name piano"},
        {kHeader + "MTrk\n#include <no-such-file.txt>\nEND MTrk\n",
         "Line 3 at '#include <no-such-file.txt>': cannot open include file no-such-file.txt"},
        {kHeader + "MTrk\n1 2;\nEND MTrk\n", "Line 3 at '2': syntax error"},
        {kHeader + "MTrk\nEND MThd\n", "Line 3 at 'MThd': syntax error"},
        {kHeader + "MTrk\n+c4 -1;\nEND MTrk\n", "Line 3 at '-1': syntax error"},
        {kHeader + "MTrk\n", "Line 3 at '': syntax error"},
        {kHeader + "Mute\n", "Line 3 at '': syntax error"},
        {kHeader + "END MTrk\n", "Line 2 at 'END': syntax error"},
        {"Mute 3\n", "Line 2 at '': syntax error"},
        {"Mute\nMThd END MThd MTrk END MTrk\n", "Line 2 at 'MThd': syntax error"},
        {"MThd Version 3 END MThd MTrk END MTrk\n",
         "Line 1 at '3': invalid version number: only 0,1,2 are supported"},
        {"MThd Unit +25 40 END MThd MTrk END MTrk\n",
         "Line 1 at '40': invalid SMPTE unit: frames per second -1..-128, units per frame 0..255"},
        {"MThd Unit -129 40 END MThd MTrk END MTrk\n",
         "Line 1 at '40': invalid SMPTE unit: frames per second -1..-128, units per frame 0..255"},
        {"MThd Unit -25 256 END MThd MTrk END MTrk\n",
         "Line 1 at '256': invalid SMPTE unit: frames per second -1..-128, units per frame 0..255"},
        {"MThd Unit -25 END MThd MTrk END MTrk\n", "Line 1 at 'END': syntax error"},
        {kHeader + "MTrk(17) END MTrk\n", "Line 2 at ')': channel out of range 1-16"},
        {kHeader + "MTrk(0) END MTrk\n", "Line 2 at ')': channel out of range 1-16"},
        {kHeader + "MTrk\n[17] +c4;\nEND MTrk\n", "Line 3 at ']': event channel out of range 1-16"},
        {kHeader + "MTrk(1)\n[2] +c4;\nEND MTrk\n",
         "Line 3 at ']': multiple channels used in single channel track"},
        {kHeader + "MTrk\n+c4;\nEND MTrk\n",
         "Line 3 at ';': midi command missing channel number (1-16), using default channel 1"},
        {kHeader + "MTrk\nProgram 5\nEND MTrk\n",
         "Line 3 at '5': midi command missing channel number (1-16), using default channel 1"},
        // A missing value is found before a missing channel.
        {kHeader + "MTrk\nAfterTouch ;\nEND MTrk\n", "Line 3 at ';': syntax error"},
        {kHeader + "MTrk\nbeats 0.5\nEND MTrk\n",
         "Line 3 at 'beats 0.5': beats value is too small (< 1.0)"},
        {kHeader + "MTrk\nKey \"X\"\nEND MTrk\n",
         "Line 3 at 'X': invalid key signature should be: C or 1-7b 1-7#"},
        {kHeader + "MTrk\nKey \"8b min\"\nEND MTrk\n",
         "Line 3 at '8b min': invalid key signature should be: C or 1-7b 1-7#"},
        {kHeader + "MTrk\nKey \"2# moll\"\nEND MTrk\n",
         "Line 3 at '2# moll': illegal key signature: missing maj or min"},
        {kHeader + "MTrk\nMetaEvent 200 1 END MetaEvent\nEND MTrk\n",
         "Line 3 at '200': invalid metaevent (should be in range 0-127)"},
        {kHeader + "MTrk\nTact 3 / 4 24 8\n1/4.\nEND MTrk\n", "Line 4 at '.': tact error"},
        {kHeader + "MTrk\nPart \"a\"\nEND Part \"a\"\nPart \"a\"\nEND Part \"a\"\nEND MTrk\n",
         "Line 5 at 'a': duplicate part name a"},
        {kHeader + "MTrk\nCopy Part \"b\"\nEND MTrk\n", "Line 3 at 'b': part not defined b"},
        {kHeader + "MTrk Part \"a\"\nEND Part \"a\"\nEND MTrk\nMTrk\nCopy Part \"a\"\nEND MTrk\n",
         "Line 6 at 'a': part not defined a"},
        {kHeader + "MTrk\nPart \"a\"\nEND Part \"b\"\nEND MTrk\n",
         "Line 4 at 'b': end of part a not found"},
        {kHeader + "MTrk(1)\nTranspose -5;\n+c-1;\nEND MTrk\n", "Line 4 at ';': invalid note"},
        {kHeader + "MTrk\n1/0;\nEND MTrk\n", "Line 3 at '0': division by zero"},
        {kHeader + "MTrk(1)\nLoop 4000000000 +c4; -c4; END Loop\nEND MTrk\n",
         "Line 3 at 'END': midi file too large"},
    };
    // Each text is compiled by itself, so one failing case does not keep the later ones from being
    // checked.
    for (const ErrorCase& c : cases) {
        const Compiled compiled = compileText(c.text);
        // On a mismatch the text and all the compiler printed are shown, since the rows carry no
        // names.
        EXPECT_EQ(compiled.firstError, c.firstError) << c.text << compiled.result.err;
        EXPECT_FALSE(compiled.outputExists) << c.text;
        // The status is 0 even though the text was refused: a caller has to go by the message or
        // the missing output file.
        EXPECT_EQ(compiled.result.status, 0) << c.text;
        // The message must also stand in standard error; the line feed after it makes sure that it
        // ends there and does not go on.
        EXPECT_NE(compiled.result.err.find(c.firstError + "\n"), std::string::npos) << c.text;
    }
}

// The nesting alone has to bring the compiler to a stop with a message of its own, not with a
// crash.
TEST(CompilerErrors, StopsAtTheParseStackLimit) {
    std::string nested = kHeader + "MTrk\n";
    for (int i = 0; i < 5000; ++i) nested += "Loop 2 ";
    const Compiled compiled = compileText(nested);
    EXPECT_EQ(compiled.firstError, "Line 3 at 'Loop': yacc stack overflow");
    EXPECT_FALSE(compiled.outputExists);
}

TEST(CompilerErrors, KeepsTheFirstOfSeveralAndGoesOn) {
    const Compiled compiled =
        compileText(kHeader + "MTrk\nfoo\n[20] +c4;\nTact 3 / 4 24 8\n1/4. 1/4. 1/4.\nEND MTrk\n");
    EXPECT_EQ(compiled.firstError, "Line 3 at 'foo': unknown keyword foo");
    const std::string& err = compiled.result.err;
    EXPECT_NE(err.find("Line 4 at ']': event channel out of range 1-16"), std::string::npos);
    // Positions 1/4 and 2/4 of a 3/4 measure, not the third.
    size_t tactErrors = 0;
    // Counts the places where the words occur; each search starts one character behind the last
    // hit, or it would find the same one again.
    for (size_t at = err.find("tact error"); at != std::string::npos;
         at = err.find("tact error", at + 1))
        ++tactErrors;
    // The third 1/4 completes the measure of 3/4, so its bar check passes. A count of 3 would mean
    // that the position is not followed, and 1 that checking stops after the first error.
    EXPECT_EQ(tactErrors, 2u) << err;
}

// Looks for the start of the list and for a stretch further on, so the names between them are not
// compared. Blanks and line breaks count as part of the expected text.
TEST(CompilerErrors, ListTheProgramNamesAfterAnInvalidOne) {
    const Compiled compiled = compileText(kHeader + "MTrk(1)\nProgram Pianoforte\nEND MTrk\n");
    EXPECT_NE(compiled.result.err.find("valid program names are: \nA11-D88, Dr1-Dr8, 0-127\n"
                                       "Piano BritePiano HammerPiano HonkeyTonk NewTines DigiPiano "
                                       "Harpsicord Clav\nCelesta "),
              std::string::npos)
        << compiled.result.err;
    EXPECT_NE(compiled.result.err.find("Telephone Helicopter Stadium!! GunShot\n"),
              std::string::npos);
}

// Tests the step across the limit: the string brings the event up to it, and one more byte must be
// refused.
TEST(CompilerErrors, RefuseAnEventBeyondTheDataLimit) {
    // Sized by the generator's own constant, so the test follows when the limit is changed.
    const std::string big(textform::MidiGenerator::kMaxEventBytes, 'a');
    const Compiled compiled =
        compileText(kHeader + "MTrk\nSysEvent \"" + big + "\" 1 END SysEvent\nEND MTrk\n");
    // The error is at '1' and not at the string, so a string of exactly this size is still taken.
    EXPECT_EQ(compiled.firstError, "Line 3 at '1': Event too long");
    EXPECT_FALSE(compiled.outputExists);
}

}  // namespace

namespace {

// The limit holds only for the message kept for the caller; standard error gets it in full.
TEST(CompilerErrors, KeepAtMost99CharactersOfTheFirstLine) {
    // Long enough that the cut falls inside the quoted word. The full message has 330 characters:
    // 11 before the word, 150 of it, 19 between and the word again.
    const std::string word(150, 'w');
    const Compiled compiled = compileText(kHeader + "MTrk\n" + word + "\nEND MTrk\n");
    EXPECT_EQ(compiled.firstError,
              ("Line 3 at '" + word + "': unknown keyword " + word).substr(0, 99));
    // All 150 letters and then the line feed, so nothing was cut here.
    EXPECT_NE(compiled.result.err.find("unknown keyword " + word + "\n"), std::string::npos);
}

}  // namespace
