// The commands of the window program by name. The numbers are the ones the
// menus, toolbars and accelerators have always used; the window's actions
// are named after them ("cmd32773").
#pragma once

#include "app/core/text_encoding.h"

namespace app {

enum class CommandId : int {
    // the desktop framework's own
    New = 57600,  // Ctrl+N only
    Open = 57601,
    Close = 57602,
    Save = 57603,
    SaveAs = 57604,
    RecentFile = 57616,  // the first of kRecentFileCount
    CopyInformation = 57634,
    NewWindow = 57648,
    ArrangeIcons = 57649,
    Cascade = 57650,
    Tile = 57651,
    About = 57664,
    Exit = 57665,
    ToggleToolbar = 59392,
    ToggleStatusBar = 59393,

    // the program's
    ToFormat0 = 32773,
    ToFormat1 = 32774,
    Play = 32776,
    Stop = 32779,
    Repair = 32780,
    RiffToMidi = 32782,
    Fade = 32783,
    Medley = 32784,
    PlayWithDefaultPlayer = 32785,
    Delete = 32788,
    Volume = 32789,
    Cut = 32790,
    Controllers = 32792,
    Verbose = 32794,
    KaraokeToMidi = 32796,
    MidiToKaraoke = 32797,
    TrimEnd = 32802,
    Polyphony = 32803,
    ResetGm = 32804,
    ResetGs = 32805,
    ResetXg = 32806,
    ModeGmReset = 32809,
    ModeNone = 32810,
    ModeGmOnly = 32811,
    Batch = 32813,
    SortTracks = 32816,
    OutputDevice = 32818,
    Compress = 32819,
    InitializeDevice = 32826,
    Humanize = 32827,
    Transpose = 32829,
    MidiToText = 32831,
    TextToMidi = 32833,
    Edit = 32834,
    TextConversion = 32835,  // toolbar only
    MapChannels = 32836,
    GuessChords = 32838,
    SplitDrums = 32840,
    SplitPrograms = 32842,
    ReplaceNotes = 32844,
    CountIn = 32846,
    Resolution = 32847,
    Copyright = 32848,
    TrackTitles = 32850,
    TempoCalculator = 32853,
    Stretch = 32854,
    Mute = 32856,
    SetupMeasure = 32858,
    PianoRoll = 32860,  // shows or hides the piano roll of every document window
    // Settings > Text encoding: Automatic, then one command per encoding of
    // the list, in its order
    TextEncodingAutomatic = 32870,
};

constexpr int kRecentFileCount = 10;

// The command of the recent file at position 0..kRecentFileCount-1.
constexpr CommandId recentFile(int index) {
    return CommandId(int(CommandId::RecentFile) + index);
}
// The position of a recent-file command; -1 for any other command.
constexpr int recentFileIndex(CommandId id) {
    const int index = int(id) - int(CommandId::RecentFile);
    return index >= 0 && index < kRecentFileCount ? index : -1;
}

// The command that shows the texts in the encoding at position
// 0..kTextEncodingCount-1 of the list.
constexpr CommandId textEncodingCommand(int index) {
    return CommandId(int(CommandId::TextEncodingAutomatic) + 1 + index);
}

}  // namespace app
