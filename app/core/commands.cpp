#include "app/core/commands.h"

#include <cstdio>

#include "app/core/document_operations.h"
#include "app/core/enable_rules.h"
#include "app/core/format.h"
#include "app/core/messages.h"
#include "app/core/output_name.h"
#include "app/core/player_commands.h"
#include "app/core/run_tool.h"
#include "app/core/tool_commands.h"
#include "smf/midi_reader.h"

namespace app {

namespace {

using namespace commands;

const DocumentCommand kCommands[] = {
    {32773, "0", formatOneWithoutErrors, toFormat0},
    {32774, "1", formatZeroWithoutErrors, toFormat1},
    {32776, "&Play", midiWithoutErrors, play},
    {32779, "S&top", always, stop, stopEnabled},
    {32780, "Check and &Repair MIDI", notText, repair},
    {32782, "R&IFF MIDI  to Standard MIDI", riffMidi, repair},
    {32783, "&Fade", midiWithoutErrors, fade},
    {32785, "Play with standard &midiplayer", notText, playWithDefaultPlayer},
    {32788, "&Delete", always, deleteDocument},
    {32789, "Change &Volume", midiWithoutErrors, volume},
    {32790, "Cut &part of MIDI", midiWithoutErrors, cut},
    {32792, "Generate rh&ythmic controller values", midiWithoutErrors, controllers},
    {32796, "&Karaoke to MIDI with lyrics", karaokeWithLyrics, karaokeToMidi},
    {32797, "MIDI with &lyrics to Karaoke (.kar)", lyricsNotKaraoke, midiToKaraoke},
    {32802, "&Trim delay at end of song", longPauseAtEnd, trimEnd},
    {32803, "Calculate maximum note pol&yphony\tCtrl+P", midiWithoutErrors, showPolyphony},
    {32804, "General Midi (GM)", always, resetGm},
    {32805, "Roland G&S", always, resetGs},
    {32806, "Yamaha &XG", always, resetXg},
    {32816, "Sort track &order", sortableTracks, sortTracks},
    {32819, "Compre&ss MIDI", compressible, compressDocument},
    {32826, "&Initialize", always, initializeDevice},
    {32827, "&Humanize MIDI", midiWithoutErrors, humanize},
    {32829, "&Note shift (transpose)", midiWithoutErrors, transpose},
    {32831, "MIDI to &ASCII text", midiWithoutErrors, midiToText},
    {32833, "Ascii file &back to MIDI", textDocument, textToMidi},
    {32834, "&Edit", always, editDocument},
    {32835, "", textOrMidiWithoutErrors, textConversion},
    {32836, "Map chann&el numbers ...", midiWithoutErrors, mapChannels},
    {32838, "&Guess Chords", midiWithoutErrors, guessChords},
    {32840, "Seperate &drum instruments", midiWithoutErrors, splitDrums},
    {32842, "Seperate notes by programs", midiWithoutErrors, splitPrograms},
    {32844, "Replace Notes ...", midiWithoutErrors, replaceNotes},
    {32846, "Co&unt in tempo", midiWithoutErrors, countIn},
    {32847, "Change midi resolution (PP&Q)", midiWithoutErrors, changeResolution},
    {32848, "Copyri&ght", midiWithoutErrors, copyright},
    {32850, "Edit MIDI trac&k titles\tCtrl+T", hasTracks, trackTitles},
    {32854, "&Stretch note duration ...", midiWithoutErrors, stretch},
    {32856, "&Mute voices", midiWithoutErrors, mute},
    {32858, "Generate setup measu&re ...", midiWithoutErrors, setupMeasure},
    {57634, "Copy &information \tCtrl+C", textOrMidiWithoutErrors, copyInformation},
};

constexpr struct {
    int id;
    MidiMode mode;
} kMidiModes[] = {{32810, MidiMode::None}, {32811, MidiMode::GmOnly}, {32809, MidiMode::GmReset}};

// Brings one medley song to format 0; the path to use, empty when the
// medley cannot go on (the message is shown and the song opened).
std::string medleyPart(Workspace& workspace, const std::string& song,
                       std::vector<std::string>& converted) {
    class SongReader : public MidiReader {
      public:
        explicit SongReader(const std::string& path) : MidiReader(path.c_str(), nullptr) {}
        void error(const char*) override { setAbort(); }
        void warning(const char*) override {}
    } reader(song);
    if (!reader.isOpen() || !reader.readFile()) {
        workspace.host().message(format(text::kCorruptMedleySong, song.c_str()));
        workspace.open(song);
        return "";
    }
    const uint32_t songFormat = reader.format();
    reader.close();
    if (songFormat == 0) return song;
    if (songFormat == 1) {
        const std::string output = NewOutputName();
        ArgVector& args = programArgVector();
        args.reset("sqmerge");
        args.add(song);
        args.add(output);
        if (RunTool(args) == 0) {
            converted.push_back(output);
            return output;
        }
        std::remove(output.c_str());
    }
    workspace.host().message(format(text::kMedleyMergeFailed, song.c_str()));
    workspace.open(song);
    return "";
}

}  // namespace

void toggleVerbose(Workspace& workspace) {
    workspace.settings.verbose = !workspace.settings.verbose;
    workspace.host().redrawAllViews();
}

bool setMidiMode(Workspace& workspace, int id) {
    for (const auto& entry : kMidiModes) {
        if (entry.id != id) continue;
        workspace.settings.midiMode = entry.mode;
        return true;
    }
    return false;
}

bool midiModeChecked(const Workspace& workspace, int id) {
    for (const auto& entry : kMidiModes)
        if (entry.id == id) return workspace.settings.midiMode == entry.mode;
    return false;
}

void selectOutputDevice(Workspace& workspace, const std::vector<std::string>& deviceNames) {
    const int current = workspace.settings.midiDevice;
    const int selected = current >= 0 && size_t(current) < deviceNames.size() ? current : -1;
    if (const auto chosen = workspace.host().outputDeviceDialog(deviceNames, selected))
        workspace.settings.midiDevice = *chosen;
}

std::span<const DocumentCommand> documentCommands() {
    return kCommands;
}

const DocumentCommand* findDocumentCommand(int id) {
    for (const DocumentCommand& command : kCommands)
        if (command.id == id) return &command;
    return nullptr;
}

bool commandEnabled(const DocumentCommand& command, const Workspace& workspace,
                    const Document& document) {
    if (!command.enabled(document)) return false;
    return !command.playbackRule || command.playbackRule(workspace.playback());
}

bool runDocumentCommand(Workspace& workspace, Document& document, int id) {
    const DocumentCommand* command = findDocumentCommand(id);
    if (!command || !commandEnabled(*command, workspace, document)) return false;
    command->run(workspace, document);
    return true;
}

void runMedley(Workspace& workspace) {
    std::vector<std::string>& songs = workspace.settings.medleySongs;
    if (!workspace.host().medleyDialog(songs)) return;
    if (songs.size() < 2) return workspace.host().message(text::kTooFewFiles);
    if (songs.size() > size_t(kMaxMedleySongs))
        return workspace.host().message(format(text::kTooManyFiles, kMaxMedleySongs));
    std::vector<std::string> converted;
    ArgVector chain;
    chain.reset("sqchain");
    bool complete = true;
    for (const std::string& song : songs) {
        const std::string part = medleyPart(workspace, song, converted);
        if (part.empty()) {
            complete = false;
            break;
        }
        chain.add(part);
    }
    if (complete) {
        const std::string output = NewOutputName();
        chain.add(output);
        ArgVector& args = programArgVector();
        args = chain;
        RunTool(args);
        if (!FileExists(output) || !workspace.openOutput(output))
            workspace.host().message(text::kOperationFailed);
    }
    // Only the copies made here; the user's songs stay.
    for (const std::string& copy : converted) std::remove(copy.c_str());
}

}  // namespace app
