/*
 * Decides for any command id whether it is enabled, whether it is checked, what its menu text is
 * and which function runs it. Two tables hold the answers: one for commands that work on a
 * document, one for those that need only the workspace, the latter extended at first use by one
 * entry per text encoding. State and execution ask the document table first while a document is
 * active, and otherwise the application table; the menu text is looked up the other way round.
 * Handlers change the workspace or the document and reach the window only through the workspace's
 * host.
 */
#include "app/core/commands.h"

#include <utility>
#include <vector>

#include "app/core/batch_command.h"
#include "app/core/document_operations.h"
#include "app/core/medley_command.h"
#include "app/core/player_commands.h"
#include "app/core/tool_commands.h"

namespace app {

namespace {

using namespace commands;
using Id = CommandId;

// The columns follow the fields of DocumentCommand; the two playback columns are left out where
// they are null. Play passes null for the first, as it has a check mark but no playback rule,
// while Stop has a rule and no check mark. Ids must be unique within the table, because the search
// stops at the first match.
const DocumentCommand kDocumentCommands[] = {
    {Id::ToFormat0, "0", formatOneWithoutErrors, toFormat0},
    {Id::ToFormat1, "1", formatZeroWithoutErrors, toFormat1},
    {Id::Play, "&Play", midiWithoutErrors, play, nullptr, playChecked},
    {Id::Stop, "S&top", always, stop, stopEnabled},
    {Id::Repair, "Check and &Repair MIDI", notText, repair},
    {Id::RiffToMidi, "R&IFF MIDI  to Standard MIDI", riffMidi, repair},
    {Id::Fade, "&Fade", midiWithoutErrors, fade},
    {Id::PlayWithDefaultPlayer, "Play with standard &midiplayer", notText, playWithDefaultPlayer},
    {Id::Delete, "&Delete", always, deleteDocument},
    {Id::Volume, "Change &Volume", midiWithoutErrors, volume},
    {Id::Cut, "Cut &part of MIDI", midiWithoutErrors, cut},
    {Id::Controllers, "Generate rh&ythmic controller values", midiWithoutErrors, controllers},
    {Id::KaraokeToMidi, "&Karaoke to MIDI with lyrics", karaokeWithLyrics, karaokeToMidi},
    {Id::MidiToKaraoke, "MIDI with &lyrics to Karaoke (.kar)", lyricsNotKaraoke, midiToKaraoke},
    {Id::TrimEnd, "&Trim delay at end of song", longPauseAtEnd, trimEnd},
    {Id::Polyphony, "Calculate maximum note pol&yphony\tCtrl+P", midiWithoutErrors, showPolyphony},
    {Id::ResetGm, "General Midi (GM)", always, resetGm},
    {Id::ResetGs, "Roland G&S", always, resetGs},
    {Id::ResetXg, "Yamaha &XG", always, resetXg},
    {Id::SortTracks, "Sort track &order", sortableTracks, sortTracks},
    {Id::Compress, "Compre&ss MIDI", compressible, compressDocument},
    {Id::InitializeDevice, "&Initialize", always, initializeDevice},
    {Id::Humanize, "&Humanize MIDI", midiWithoutErrors, humanize},
    {Id::Transpose, "&Note shift (transpose)", midiWithoutErrors, transpose},
    {Id::MidiToText, "MIDI to &ASCII text", midiWithoutErrors, midiToText},
    {Id::TextToMidi, "Ascii file &back to MIDI", textDocument, textToMidi},
    {Id::Edit, "&Edit", always, editDocument},
    {Id::TextConversion, "", textOrMidiWithoutErrors, textConversion},
    {Id::MapChannels, "Map chann&el numbers ...", midiWithoutErrors, mapChannels},
    {Id::GuessChords, "&Guess Chords", midiWithoutErrors, guessChords},
    {Id::SplitDrums, "Seperate &drum instruments", midiWithoutErrors, splitDrums},
    {Id::SplitPrograms, "Seperate notes by programs", midiWithoutErrors, splitPrograms},
    {Id::ReplaceNotes, "Replace Notes ...", midiWithoutErrors, replaceNotes},
    {Id::CountIn, "Co&unt in tempo", midiWithoutErrors, countIn},
    {Id::Resolution, "Change midi resolution (PP&Q)", midiWithoutErrors, changeResolution},
    {Id::Copyright, "Copyri&ght", midiWithoutErrors, copyright},
    {Id::TrackTitles, "Edit MIDI trac&k titles\tCtrl+T", hasTracks, trackTitles},
    {Id::Stretch, "&Stretch note duration ...", midiWithoutErrors, stretch},
    {Id::Mute, "&Mute voices", midiWithoutErrors, mute},
    {Id::SetupMeasure, "Generate setup measu&re ...", midiWithoutErrors, setupMeasure},
    {Id::CopyInformation, "Copy &information \tCtrl+C", textOrMidiWithoutErrors, copyInformation},
};

void openNewDocument(Workspace& workspace) {
    workspace.openNew();
}

// The mode is a template argument because the run column holds a plain function pointer, which
// cannot carry a value. Each mode thus gets a function of its own.
template <MidiMode mode>
void useMidiMode(Workspace& workspace) {
    workspace.settings.midiMode = mode;
}

// An entry without a run function is only described here: its state and text are answered, but
// runCommand returns false and leaves the work to the window. ToFormat0 is also in the document
// table; this entry counts when no document is active, and its null menu text lets menuText go on
// to the document entry.
const ApplicationCommand kApplicationCommands[] = {
    {Id::New, nullptr, anyTime, nullptr, openNewDocument},
    {Id::Open, "&Open...\tCtrl+O", anyTime},
    {Id::Close, "&Close", withDocument},
    {Id::Save, "&Save", documentWithFile},
    {Id::SaveAs, "Save &As...", documentWithFile},
    {Id::NewWindow, "&New Window", withDocument},
    {Id::ArrangeIcons, "&Arrange Icons", anyTime},
    {Id::Cascade, "&Cascade", anyTime},
    {Id::Tile, "&Tile", anyTime},
    {Id::About, "&About velutto...", anyTime},
    {Id::Exit, "E&xit", anyTime},
    {Id::ToggleToolbar, "&Toolbar", anyTime, toolbarsShown},
    {Id::ToggleStatusBar, "&Status Bar", anyTime, statusBarShown},
    // The toolbar's format 0 button without a document converts a folder.
    {Id::ToFormat0, nullptr, withoutDocument, nullptr, runBatchCommand},
    {Id::Medley, "Generate MIDI &Medley", anyTime, nullptr, runMedley, "Generate Midi &Medley"},
    {Id::Verbose, "&Verbose trackinfo", anyTime, verboseSet, toggleVerbose},
    {Id::PianoRoll, "&Piano roll", anyTime, pianoRollShown, togglePianoRoll},
    {Id::ModeGmReset, "GM &Reset", anyTime, midiModeIs<MidiMode::GmReset>,
     useMidiMode<MidiMode::GmReset>},
    {Id::ModeNone, "&No midi mode", anyTime, midiModeIs<MidiMode::None>,
     useMidiMode<MidiMode::None>},
    {Id::ModeGmOnly, "&GM only", anyTime, midiModeIs<MidiMode::GmOnly>,
     useMidiMode<MidiMode::GmOnly>},
    {Id::Batch, "Convert &all MIDI files to MIDI format 0", anyTime, nullptr, runBatchCommand,
     "Convert all MIDI files to MIDI format &0"},
    {Id::OutputDevice, "MIDI Output ...", anyTime},
    {Id::TempoCalculator, "Tempo ca&lculator", anyTime},
};

// Settings > Text encoding; position -1 is Automatic.
template <int index>
const TextEncoding* encodingAt() {
    // Null stands for Automatic. The test comes first so that -1 is never used as an index.
    return index < 0 ? nullptr : &textEncodings()[size_t(index)];
}
template <int index>
bool encodingChosen(const CommandContext& context) {
    return textEncodingIs(context, encodingAt<index>());
}
template <int index>
void chooseEncoding(Workspace& workspace) {
    workspace.useTextEncoding(encodingAt<index>());
}

// Expands to Automatic plus one entry per index in the sequence, in list order; indices 0, 1, 2
// would give four entries. The indices must be compile-time constants, since each one selects its
// own pair of check and run functions.
template <int... index>
std::vector<ApplicationCommand> textEncodingCommands(std::integer_sequence<int, index...>) {
    return {
        {Id::TextEncodingAutomatic, "&Automatic", anyTime, encodingChosen<-1>, chooseEncoding<-1>},
        {textEncodingCommand(index), textEncodings()[size_t(index)].menuText, anyTime,
         encodingChosen<index>, chooseEncoding<index>}...};
}

// Joins the fixed table and the encoding entries once. The vector must not grow afterwards:
// findApplicationCommand hands out pointers to its elements and applicationCommands a span over
// them, and both would dangle if it reallocated.
const std::vector<ApplicationCommand>& allApplicationCommands() {
    static const std::vector<ApplicationCommand> all = [] {
        std::vector<ApplicationCommand> commands(std::begin(kApplicationCommands),
                                                 std::end(kApplicationCommands));
        for (const ApplicationCommand& command :
             textEncodingCommands(std::make_integer_sequence<int, kTextEncodingCount>()))
            commands.push_back(command);
        return commands;
    }();
    return all;
}

}  // namespace

std::span<const DocumentCommand> documentCommands() {
    return kDocumentCommands;
}

const DocumentCommand* findDocumentCommand(CommandId id) {
    for (const DocumentCommand& command : kDocumentCommands)
        if (command.id == id) return &command;
    return nullptr;
}

// Both rules must agree, the document's first. For Stop the document rule always holds, so the
// playback state alone decides; for a command without a playback rule the document alone decides.
bool commandEnabled(const DocumentCommand& command, const Workspace& workspace,
                    const Document& document) {
    if (!command.enabled(document)) return false;
    return !command.playbackRule || command.playbackRule(workspace.playback());
}

// Checks the enable rule again itself, so a caller need not have asked before. The document is not
// touched once the handler returns. True means that the handler was called, not that it changed
// anything.
bool runDocumentCommand(Workspace& workspace, Document& document, CommandId id) {
    const DocumentCommand* command = findDocumentCommand(id);
    if (!command || !commandEnabled(*command, workspace, document)) return false;
    command->run(workspace, document);
    return true;
}

std::span<const ApplicationCommand> applicationCommands() {
    return allApplicationCommands();
}

const ApplicationCommand* findApplicationCommand(CommandId id) {
    for (const ApplicationCommand& command : allApplicationCommands())
        if (command.id == id) return &command;
    return nullptr;
}

CommandState commandState(CommandId id, const CommandContext& context) {
    // Recent-file commands are in neither table, so they are answered first, from their position:
    // 57618 - 57616 = 2 asks for the third entry. They are never checked.
    if (const int index = recentFileIndex(id); index >= 0)
        return {recentFileListed(context, index), false};
    // With a document, its table has the last word even when the command is disabled there.
    // ToFormat0 thus follows the document's format while one is active and the application rule
    // otherwise.
    if (context.document)
        if (const DocumentCommand* command = findDocumentCommand(id))
            return {
                commandEnabled(*command, context.workspace, *context.document),
                command->playbackChecked && command->playbackChecked(context.workspace.playback())};
    const ApplicationCommand* command = findApplicationCommand(id);
    // Covers unknown ids and also document commands asked for without a document: neither enabled
    // nor checked.
    if (!command) return {};
    return {command->enabled(context), command->checked && command->checked(context)};
}

// Tells whether the item can carry a check mark at all, so it needs no document or context;
// commandState tells whether the mark is set now. A document entry without a check function does
// not settle it, and the application table is asked as well.
bool isCheckItem(CommandId id) {
    if (const DocumentCommand* command = findDocumentCommand(id))
        if (command->playbackChecked) return true;
    const ApplicationCommand* command = findApplicationCommand(id);
    return command && command->checked;
}

bool runCommand(Workspace& workspace, Document* document, CommandId id) {
    // Returns the document command's result even when it is false. Going on to the application
    // table would make a disabled ToFormat0 reach for the folder conversion.
    if (document && findDocumentCommand(id)) return runDocumentCommand(workspace, *document, id);
    const ApplicationCommand* command = findApplicationCommand(id);
    // The null tests must come before the enable rule is called. A null run function means that
    // the window has to act, which the caller cannot tell apart here from unknown or disabled.
    if (!command || !command->run || !command->enabled({workspace, document, {}})) return false;
    command->run(workspace);
    return true;
}

// The application table comes first because only its entries have a second spelling: Medley reads
// "Generate Midi &Medley" without a document. An entry with a null text falls through, so
// ToFormat0 gets "0" from the document table, while New ends with "". The result is never null.
const char* menuText(CommandId id, bool withDocument) {
    if (const ApplicationCommand* command = findApplicationCommand(id)) {
        if (!withDocument && command->menuTextWithoutDocument)
            return command->menuTextWithoutDocument;
        if (command->menuText) return command->menuText;
    }
    const DocumentCommand* command = findDocumentCommand(id);
    return command ? command->menuText : "";
}

void toggleVerbose(Workspace& workspace) {
    // Flipped before the redraw is requested, so that views drawing at once find the new value.
    workspace.settings.verbose = !workspace.settings.verbose;
    workspace.host().redrawAllViews();
}

void togglePianoRoll(Workspace& workspace) {
    workspace.settings.pianoRoll = !workspace.settings.pianoRoll;
    workspace.host().showPianoRolls(workspace.settings.pianoRoll);
}

void selectOutputDevice(Workspace& workspace, const std::vector<std::string>& deviceNames) {
    const int current = workspace.settings.midiDevice;
    // A stored device beyond the list, say 3 when two names are given, is shown as no selection.
    // The setting itself keeps its 3 until the dialog is confirmed; then the returned position
    // replaces it, -1 included.
    const int selected = current >= 0 && size_t(current) < deviceNames.size() ? current : -1;
    if (const auto chosen = workspace.host().outputDeviceDialog(deviceNames, selected))
        workspace.settings.midiDevice = *chosen;
}

}  // namespace app
