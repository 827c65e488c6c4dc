#include "app/ui/menu_layout.h"

#include <map>
#include <string>

namespace ui {

namespace {

MenuItem item(int id, const char* text) { return {id, text, {}}; }
MenuItem separator() { return {kSeparator, nullptr, {}}; }
MenuItem submenu(const char* text, std::vector<MenuItem> items) { return {-1, text, std::move(items)}; }

MenuItem viewMenu() {
    return submenu("&View", {item(kToggleToolbar, "&Toolbar"), item(kToggleStatusBar, "&Status Bar"),
                             item(kVerbose, "&Verbose trackinfo")});
}

// Each command's help text and, after "\n", its tool tip.
const std::map<int, std::string>& rawHelpTexts() {
    static const std::map<int, std::string> texts = {
        {32773, "Midi format 1 to format 0\nFormat 1 -> 0"},
        {32774, "Midi format 0 to format 1\nFormat 0 -> 1"},
        {32776, "Play midi\nPlay"},
        {32780, "Checks MIDI file format and repairs if necessary\nRepair"},
        {32783, "Fade velocity between two times and two percentage values\nFade"},
        {32784, "Concatenate two or more MIDI files to one song medley\nMake Medley"},
        {32785, "Play current midi document with your favorite midi player\nStart Player"},
        {32788, "Delete Midi File\nDelete"},
        {32789, "Change volume or note velocities by percentage\nChange volume"},
        {32790, "copy MIDI events between start and end time to a new MIDI\nCut"},
        {32792, "Set controllers in timed steps to incremented or random values\nControllers"},
        {32796, ".kar file to .mid with lyrics specially formatted for applications\n.kar -> .mid"},
        {32797, "convert MIDI file with lyrics into Karaoke file (.kar)\n.mid -> .kar"},
        {32802, "trim longer mute finish of song\nTrim"},
        {32803, "calculates maximum number of notes playing at same time\nCalculate Polyphony"},
        {32804, "Play reset GM sysex\nGM Reset"},
        {32805, "Play reset GS sysex\nGS Reset"},
        {32806, "Play Yamaha XG reset sysex\nXG Reset"},
        {32816, "Rearrange track order by moving tracks up or down\nSort Tracks"},
        {32819, "generates compacter form of midi file with identical content\nCompress"},
        {32826, "Initialize midi device\nInitialize"},
        {32827, "Humanize MIDI files by generating little timing errors and varying note "
                "velocities\nHumanize"},
        {32829, "shifts notes of certain channels some half notes up or down\nShift notes"},
        {32831, "convert MIDI to readable text\nMIDI to Text"},
        {32833, "converts text file that has format produced by Midi to Ascii back to MIDI "
                "file\nText to MIDI"},
        {32834, "Start your standard editor to modify current document file\nEdit Text"},
        {32835, "convert between MIDI and ASCII text\nMIDI to Text and back"},
        {32836, "Renumber the midi channels\nMap channels"},
        {32838, "Guess chords and write them synchronized into a new midi track\nGuess Chords"},
        {32840, "Split the drum notes (channel 10) into seperate midi tracks\nSplit Drums"},
        {32842, "Split notes at program changes into seperate tracks\nSplit Programs"},
        {32844, "Replace one or more notes and optionally their channel\nReplace Notes"},
        {32846, "Insert a measure that counts in tempo\nCount in"},
        {32847, "change midi resolution (units per quarternote)\nChange Resolution"},
        {32848, "show copyright or add a new copyright text\nCopyright"},
        {32850, "Show and optionally modify track title text\nEdit Track Titles"},
        {32853, "guess tempo by clicking every beat\nBPM calculator"},
        {32854, "change duration of selected notes by percentage or incremental\nstretch note "
                "duration"},
        {32856, "Delete or silent selected tracks or channels\nMute voices"},
        {32858, "Inserts a bar with reset commands and missing initializations\nGenerate setup "
                "measure"},
        {57634, "Copy content description to clipboard\nCopy"},
        {32782, "converts RIFF MIDI (*.rmi) to Standard MIDI (.mid)"},
        {32794, "toggle between viewing short or verbose track information"},
        {32809, "inserts GM Reset Sysex before playing, removes other sysex data"},
        {32810, "play midi as in file"},
        {32813, "change midi format in many files of directory and subdirectories"},
        {32818, "select output device for internal midiplayer"},
        // The framework's own commands.
        {kOpen, "Open an existing document\nOpen"},
        {kSaveAs, "Save the active document with a new name\nSave As"},
        {kSave, "Save the active document\nSave"},
        {kClose, "Close the active document\nClose"},
        {kExit, "Quit the application; prompts to save documents\nExit"},
        {kAbout, "Display program information, version number and copyright\nAbout"},
        {kNewWindow, "Open another window for the active document\nNew Window"},
        {kCascade, "Arrange windows so they overlap\nCascade Windows"},
        {kTile, "Arrange windows as non-overlapping tiles\nTile Windows"},
        {kArrangeIcons, "Arrange icons at the bottom of the window\nArrange Icons"},
        {kToggleToolbar, "Show or hide the toolbar\nToggle ToolBar"},
        {kToggleStatusBar, "Show or hide the status bar\nToggle StatusBar"},
    };
    return texts;
}

struct Help {
    std::string status;
    std::string tip;  // empty: no tool tip
};

const std::map<int, Help>& helps() {
    static const std::map<int, Help> split = [] {
        std::map<int, Help> out;
        for (const auto& [id, text] : rawHelpTexts()) {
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

const std::vector<MenuBar>& menuWithoutDocument() {
    static const std::vector<MenuBar> menu = {
        {"&File",
         {item(kOpen, "&Open...\tCtrl+O"), item(kTempoCalculator, "Tempo ca&lculator"), separator(),
          item(kRecentFile, "Recent File"), separator(), item(kExit, "E&xit")}},
        {"&Convert",
         {item(kMedley, "Generate Midi &Medley"),
          item(kBatch, "Convert all MIDI files to MIDI format &0")}},
        {"&Window", {viewMenu()}},
        {"&Help", {item(kAbout, "&About velutto...")}},
    };
    return menu;
}

const std::vector<MenuBar>& menuWithDocument() {
    static const std::vector<MenuBar> menu = {
        {"&File",
         {item(kOpen, "&Open...\tCtrl+O"), item(32834, "&Edit"), item(32776, "&Play"),
          item(32785, "Play with standard &midiplayer"),
          submenu("&Reset midi device",
                  {item(32804, "General Midi (GM)"), item(32805, "Roland G&S"),
                   item(32806, "Yamaha &XG"), item(32826, "&Initialize")}),
          item(32779, "S&top"), item(kClose, "&Close"), item(kSave, "&Save"),
          item(kSaveAs, "Save &As..."), item(32788, "&Delete"),
          item(kCopy, "Copy &information \tCtrl+C"), item(32848, "Copyri&ght"),
          item(32850, "Edit MIDI trac&k titles\tCtrl+T"),
          item(32803, "Calculate maximum note pol&yphony\tCtrl+P"),
          item(kTempoCalculator, "Tempo ca&lculator"), separator(),
          item(kRecentFile, "Recent File"), separator(), item(kExit, "E&xit")}},
        {"&Convert",
         {submenu("&Change MIDI Format",
                  {item(32773, "0"), item(32774, "1"),
                   item(kBatch, "Convert &all MIDI files to MIDI format 0")}),
          item(32780, "Check and &Repair MIDI"), item(32782, "R&IFF MIDI  to Standard MIDI"),
          item(kMedley, "Generate MIDI &Medley"), item(32796, "&Karaoke to MIDI with lyrics"),
          item(32797, "MIDI with &lyrics to Karaoke (.kar)"), item(32819, "Compre&ss MIDI"),
          item(32831, "MIDI to &ASCII text"), item(32833, "Ascii file &back to MIDI")}},
        {"&Modify",
         {item(32783, "&Fade"), item(32789, "Change &Volume"), item(32790, "Cut &part of MIDI"),
          item(32816, "Sort track &order"), item(32792, "Generate rh&ythmic controller values"),
          item(32802, "&Trim delay at end of song"), item(32829, "&Note shift (transpose)"),
          item(32836, "Map chann&el numbers ..."), item(32827, "&Humanize MIDI"),
          item(32838, "&Guess Chords"), item(32840, "Seperate &drum instruments"),
          item(32842, "Seperate notes by programs"), item(32844, "Replace Notes ..."),
          item(32846, "Co&unt in tempo"), item(32847, "Change midi resolution (PP&Q)"),
          item(32854, "&Stretch note duration ..."), item(32856, "&Mute voices"),
          item(32858, "Generate setup measu&re ...")}},
        {"&Settings",
         {submenu("Midi &Standard", {item(kModeNone, "&No midi mode"),
                                     item(kModeGmOnly, "&GM only"),
                                     item(kModeGmReset, "GM &Reset")}),
          item(kMidiOutput, "MIDI Output ...")}},
        {"&Window",
         {item(kNewWindow, "&New Window"), item(kCascade, "&Cascade"), item(kTile, "&Tile"),
          item(kArrangeIcons, "&Arrange Icons"), viewMenu()}},
        {"&Help", {item(kAbout, "&About velutto...")}},
    };
    return menu;
}

const std::vector<ToolbarLayout>& toolbars() {
    static const std::vector<ToolbarLayout> bars = {
        {"Toolbar", 128, {32784, 32780, 32819, 0, 32773, 32774, 32835, 32796, 32797, 32782}},
        {"ConvertToolbar",
         145,
         {57601, 57604, 57634, 32834, 0, 32803, 32848, 32850, 32853, 0, 32776, 32785, 32804, 32805,
          32806, 32826, 0, 57664}},
        {"ModifyToolbar",
         166,
         {32783, 32789, 32856, 32792, 0, 32838, 32847, 0, 32802, 32790, 32816, 32827, 32829, 32836,
          32840, 32842, 32844, 32854, 32846, 32858}},
    };
    return bars;
}

const char* statusHelp(int id) {
    const auto found = helps().find(id);
    return found == helps().end() ? nullptr : found->second.status.c_str();
}

const char* toolTip(int id) {
    const auto found = helps().find(id);
    return found == helps().end() || found->second.tip.empty() ? nullptr
                                                              : found->second.tip.c_str();
}

}  // namespace ui
