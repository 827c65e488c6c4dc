/*
 * Holds the layout of both menu bars and of the toolbars as nested tables of command ids. Small
 * helpers wrap an id, a separator, the place of the recent files or a nested list into a MenuItem,
 * and the tables are written with them. Each public function builds its table on its first call
 * and then returns a reference to that same constant object, so callers may keep the reference.
 */
#include "app/ui/menu_layout.h"

namespace ui {

namespace {

using Id = app::CommandId;
using Kind = MenuItem::Kind;

// The braces fill MenuItem by position: kind, command, title, submenu. Reordering its members
// means changing all four helpers.
MenuItem item(Id id) {
    return {Kind::Command, id, nullptr, {}};
}
// The value-initialised command means nothing here, so a reader of the table has to test the kind
// before using the command.
MenuItem separator() {
    return {Kind::Separator, {}, nullptr, {}};
}
// Only marks where the list goes; the paths themselves are not in the table, which stays constant.
MenuItem recentFiles() {
    return {Kind::RecentFiles, {}, nullptr, {}};
}
// The title is kept as a bare pointer and must outlive the table, which string literals do.
MenuItem submenu(const char* title, std::vector<MenuItem> items) {
    return {Kind::Submenu, {}, title, std::move(items)};
}

// Automatic, then every encoding of the list.
MenuItem textEncodingMenu() {
    std::vector<MenuItem> items{item(Id::TextEncodingAutomatic)};
    // The length follows the core's count: with 3 encodings, indices 0 to 2 give a submenu of 4
    // entries, the automatic one included.
    for (int i = 0; i < app::kTextEncodingCount; ++i)
        items.push_back(item(app::textEncodingCommand(i)));
    return submenu("&Text encoding", std::move(items));
}

// Shared by both menu bars, so a change here shows in each; each table gets its own copy.
MenuItem viewMenu() {
    return submenu("&View", {item(Id::ToggleToolbar), item(Id::ToggleStatusBar), item(Id::Verbose),
                             item(Id::PianoRoll)});
}

}  // namespace

const std::vector<MenuBar>& menuWithoutDocument() {
    static const std::vector<MenuBar> menu = {
        {"&File",
         {item(Id::Open), item(Id::TempoCalculator), separator(), recentFiles(), separator(),
          item(Id::Exit)}},
        {"&Convert", {item(Id::Medley), item(Id::Batch)}},
        {"&Window", {viewMenu()}},
        {"&Help", {item(Id::About)}},
    };
    return menu;
}

// Commands may sit elsewhere than in the other bar: Batch is in a submenu here but directly under
// Convert there. Look entries up by id, not by position.
const std::vector<MenuBar>& menuWithDocument() {
    static const std::vector<MenuBar> menu = {
        {"&File",
         {item(Id::Open), item(Id::Edit), item(Id::Play), item(Id::PlayWithDefaultPlayer),
          submenu("&Reset midi device", {item(Id::ResetGm), item(Id::ResetGs), item(Id::ResetXg),
                                         item(Id::InitializeDevice)}),
          item(Id::Stop), item(Id::Close), item(Id::Save), item(Id::SaveAs), item(Id::Delete),
          item(Id::CopyInformation), item(Id::Copyright), item(Id::TrackTitles),
          item(Id::Polyphony), item(Id::TempoCalculator), separator(), recentFiles(), separator(),
          item(Id::Exit)}},
        {"&Convert",
         {submenu("&Change MIDI Format",
                  {item(Id::ToFormat0), item(Id::ToFormat1), item(Id::Batch)}),
          item(Id::Repair), item(Id::RiffToMidi), item(Id::Medley), item(Id::KaraokeToMidi),
          item(Id::MidiToKaraoke), item(Id::Compress), item(Id::MidiToText), item(Id::TextToMidi)}},
        {"&Modify",
         {item(Id::Fade), item(Id::Volume), item(Id::Cut), item(Id::SortTracks),
          item(Id::Controllers), item(Id::TrimEnd), item(Id::Transpose), item(Id::MapChannels),
          item(Id::Humanize), item(Id::GuessChords), item(Id::SplitDrums), item(Id::SplitPrograms),
          item(Id::ReplaceNotes), item(Id::CountIn), item(Id::Resolution), item(Id::Stretch),
          item(Id::Mute), item(Id::SetupMeasure)}},
        {"&Settings",
         {submenu("Midi &Standard",
                  {item(Id::ModeNone), item(Id::ModeGmOnly), item(Id::ModeGmReset)}),
          item(Id::OutputDevice), textEncodingMenu()}},
        {"&Window",
         {item(Id::NewWindow), item(Id::Cascade), item(Id::Tile), item(Id::ArrangeIcons),
          viewMenu()}},
        {"&Help", {item(Id::About)}},
    };
    return menu;
}

const std::vector<ToolbarLayout>& toolbars() {
    // The inner braces are the groups, so ModifyToolbar has three, of 4, 2 and 12 commands.
    // TextConversion appears here but in neither menu bar.
    static const std::vector<ToolbarLayout> bars = {
        {"Toolbar",
         128,
         {{Id::Medley, Id::Repair, Id::Compress},
          {Id::ToFormat0, Id::ToFormat1, Id::TextConversion, Id::KaraokeToMidi, Id::MidiToKaraoke,
           Id::RiffToMidi}}},
        {"ConvertToolbar",
         145,
         {{Id::Open, Id::SaveAs, Id::CopyInformation, Id::Edit, Id::PianoRoll},
          {Id::Polyphony, Id::Copyright, Id::TrackTitles, Id::TempoCalculator},
          {Id::Play, Id::PlayWithDefaultPlayer, Id::ResetGm, Id::ResetGs, Id::ResetXg,
           Id::InitializeDevice},
          {Id::About}}},
        {"ModifyToolbar",
         166,
         {{Id::Fade, Id::Volume, Id::Mute, Id::Controllers},
          {Id::GuessChords, Id::Resolution},
          {Id::TrimEnd, Id::Cut, Id::SortTracks, Id::Humanize, Id::Transpose, Id::MapChannels,
           Id::SplitDrums, Id::SplitPrograms, Id::ReplaceNotes, Id::Stretch, Id::CountIn,
           Id::SetupMeasure}}},
    };
    return bars;
}

}  // namespace ui
