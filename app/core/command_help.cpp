/*
 * Answers two questions about a command: which sentence the status bar shows and which short label
 * the tool tip shows. Both come from one text per command, joined by a newline. The fixed table is
 * copied into a map, the text encoding commands are added, and a second map holds the texts split
 * in two, which the two lookups read. Both maps are built on the first lookup and stay unchanged
 * afterwards, so the returned character pointers remain good until the program's static objects
 * are destroyed.
 */
#include "app/core/command_help.h"

#include <map>
#include <string>

namespace app {

namespace {

using Id = CommandId;

// The program's commands and the framework's.
std::map<CommandId, std::string> commandTexts() {
    // The part before the newline is the status text and the part after it is the tool tip. An
    // entry without a newline, such as RiffToMidi, has a status text only. Ids left out, such as
    // Stop and New, get null from both lookups. Each id may stand here once: a map built from a
    // list keeps the first of two equal keys and drops the other silently.
    return {
        {Id::ToFormat0, "Midi format 1 to format 0\nFormat 1 -> 0"},
        {Id::ToFormat1, "Midi format 0 to format 1\nFormat 0 -> 1"},
        {Id::Play, "Play midi\nPlay"},
        {Id::Repair, "Checks MIDI file format and repairs if necessary\nRepair"},
        {Id::Fade, "Fade velocity between two times and two percentage values\nFade"},
        {Id::Medley, "Concatenate two or more MIDI files to one song medley\nMake Medley"},
        {Id::PlayWithDefaultPlayer,
         "Play current midi document with your favorite midi player\nStart Player"},
        {Id::Delete, "Delete Midi File\nDelete"},
        {Id::Volume, "Change volume or note velocities by percentage\nChange volume"},
        {Id::Cut, "copy MIDI events between start and end time to a new MIDI\nCut"},
        {Id::Controllers,
         "Set controllers in timed steps to incremented or random values\nControllers"},
        {Id::KaraokeToMidi,
         ".kar file to .mid with lyrics specially formatted for applications\n.kar -> .mid"},
        {Id::MidiToKaraoke, "convert MIDI file with lyrics into Karaoke file (.kar)\n.mid -> .kar"},
        {Id::TrimEnd, "trim longer mute finish of song\nTrim"},
        {Id::Polyphony,
         "calculates maximum number of notes playing at same time\nCalculate Polyphony"},
        {Id::ResetGm, "Play reset GM sysex\nGM Reset"},
        {Id::ResetGs, "Play reset GS sysex\nGS Reset"},
        {Id::ResetXg, "Play Yamaha XG reset sysex\nXG Reset"},
        {Id::SortTracks, "Rearrange track order by moving tracks up or down\nSort Tracks"},
        {Id::Compress, "generates compacter form of midi file with identical content\nCompress"},
        {Id::InitializeDevice, "Initialize midi device\nInitialize"},
        {Id::Humanize,
         "Humanize MIDI files by generating little timing errors and varying note "
         "velocities\nHumanize"},
        {Id::Transpose, "shifts notes of certain channels some half notes up or down\nShift notes"},
        {Id::MidiToText, "convert MIDI to readable text\nMIDI to Text"},
        {Id::TextToMidi,
         "converts text file that has format produced by Midi to Ascii back to MIDI "
         "file\nText to MIDI"},
        {Id::Edit, "Start your standard editor to modify current document file\nEdit Text"},
        {Id::TextConversion, "convert between MIDI and ASCII text\nMIDI to Text and back"},
        {Id::MapChannels, "Renumber the midi channels\nMap channels"},
        {Id::GuessChords,
         "Guess chords and write them synchronized into a new midi track\nGuess Chords"},
        {Id::SplitDrums,
         "Split the drum notes (channel 10) into seperate midi tracks\nSplit Drums"},
        {Id::SplitPrograms, "Split notes at program changes into seperate tracks\nSplit Programs"},
        {Id::ReplaceNotes, "Replace one or more notes and optionally their channel\nReplace Notes"},
        {Id::CountIn, "Insert a measure that counts in tempo\nCount in"},
        {Id::Resolution, "change midi resolution (units per quarternote)\nChange Resolution"},
        {Id::Copyright, "show copyright or add a new copyright text\nCopyright"},
        {Id::TrackTitles, "Show and optionally modify track title text\nEdit Track Titles"},
        {Id::TempoCalculator, "guess tempo by clicking every beat\nBPM calculator"},
        {Id::Stretch,
         "change duration of selected notes by percentage or incremental\nstretch note "
         "duration"},
        {Id::Mute, "Delete or silent selected tracks or channels\nMute voices"},
        {Id::SetupMeasure,
         "Inserts a bar with reset commands and missing initializations\nGenerate setup "
         "measure"},
        {Id::CopyInformation, "Copy content description to clipboard\nCopy"},
        {Id::RiffToMidi, "converts RIFF MIDI (*.rmi) to Standard MIDI (.mid)"},
        {Id::Verbose, "toggle between viewing short or verbose track information"},
        {Id::PianoRoll, "Show or hide the notes of the song as a piano roll\nPiano Roll"},
        {Id::ModeGmReset, "inserts GM Reset Sysex before playing, removes other sysex data"},
        {Id::ModeNone, "play midi as in file"},
        {Id::Batch, "change midi format in many files of directory and subdirectories"},
        {Id::OutputDevice, "select output device for internal midiplayer"},
        // The framework's own commands.
        {Id::Open, "Open an existing document\nOpen"},
        {Id::SaveAs, "Save the active document with a new name\nSave As"},
        {Id::Save, "Save the active document\nSave"},
        {Id::Close, "Close the active document\nClose"},
        {Id::Exit, "Quit the application; prompts to save documents\nExit"},
        {Id::About, "Display program information, version number and copyright\nAbout"},
        {Id::NewWindow, "Open another window for the active document\nNew Window"},
        {Id::Cascade, "Arrange windows so they overlap\nCascade Windows"},
        {Id::Tile, "Arrange windows as non-overlapping tiles\nTile Windows"},
        {Id::ArrangeIcons, "Arrange icons at the bottom of the window\nArrange Icons"},
        {Id::ToggleToolbar, "Show or hide the toolbar\nToggle ToolBar"},
        {Id::ToggleStatusBar, "Show or hide the status bar\nToggle StatusBar"},
    };
}

// Each command's help text and, after "\n", its tool tip.
const std::map<CommandId, std::string>& helpTexts() {
    // The lambda lets the map be filled in steps and still be const; it runs once, on the first
    // call.
    static const std::map<CommandId, std::string> texts = [] {
        std::map<CommandId, std::string> all = commandTexts();
        // The encoding texts have no newline, so these commands show status help but no tool tip.
        all[Id::TextEncodingAutomatic] = "show the texts of each song in the encoding found for it";
        // The ids are computed, not named in the enum: position 0 gives 32870 + 1 + 0 = 32871, the
        // number right after Automatic. A longer encoding list therefore gets its help here
        // without a new table line.
        for (int i = 0; i < kTextEncodingCount; ++i)
            all[textEncodingCommand(i)] = "show the texts of every song in this encoding";
        return all;
    }();
    return texts;
}

// Owns both parts as separate strings, because a pointer into the joined text could not end the
// status part at the newline.
struct Help {
    std::string status;
    std::string tip;  // empty: no tool tip
};

// The split form of helpTexts(), kept so that a lookup neither searches for the newline again nor
// returns a pointer into a temporary string.
const std::map<CommandId, Help>& helps() {
    static const std::map<CommandId, Help> split = [] {
        std::map<CommandId, Help> out;
        for (const auto& [id, text] : helpTexts()) {
            // Only the first newline separates; a further one would stay inside the tool tip. In
            // "Play midi\nPlay" it is at position 9, so the status text is the first 9 characters,
            // "Play midi", and the tip starts at position 10, "Play". A newline at the very end
            // would give an empty tip, since substr accepts a start equal to the length.
            const size_t newline = text.find('\n');
            out[id] = newline == std::string::npos
                          ? Help{text, ""}
                          : Help{text.substr(0, newline), text.substr(newline + 1)};
        }
        return out;
    }();
    return split;
}

}  // namespace

// The pointer belongs to the cached map, so the caller must not free it. An id without an entry is
// an ordinary case and gives null.
const char* statusHelp(CommandId id) {
    const auto found = helps().find(id);
    return found == helps().end() ? nullptr : found->second.status.c_str();
}

const char* toolTip(CommandId id) {
    const auto found = helps().find(id);
    // An empty tip is reported as null too, so a caller has one test for both "unknown command"
    // and "status text only". For RiffToMidi, statusHelp gives a text while this gives null.
    return found == helps().end() || found->second.tip.empty() ? nullptr
                                                               : found->second.tip.c_str();
}

}  // namespace app
