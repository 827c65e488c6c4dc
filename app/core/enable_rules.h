// When a command is enabled or checked: small named rules shared by the
// menus and the toolbars.
#pragma once

#include "app/core/document.h"
#include "app/core/playback.h"
#include "app/core/workspace.h"

namespace app {

// Rules of the document commands.
bool always(const Document&);
bool midiWithoutErrors(const Document&);
bool notText(const Document&);
bool textDocument(const Document&);
bool textOrMidiWithoutErrors(const Document&);
bool formatOneWithoutErrors(const Document&);   // 1 -> 0
bool formatZeroWithoutErrors(const Document&);  // 0 -> 1
bool riffMidi(const Document&);
bool karaokeWithLyrics(const Document&);  // "@K" in the text block
bool lyricsNotKaraoke(const Document&);
bool longPauseAtEnd(const Document&);
bool sortableTracks(const Document&);  // format 1, more than 2 tracks
bool compressible(const Document&);
bool hasTracks(const Document&);

// Playback rules.
bool playChecked(const Playback&);
bool stopEnabled(const Playback&);

// What the window shows, for the commands that act on the window itself.
struct WindowState {
    int recentFiles = 0;
    bool toolbarsShown = true;
    bool statusBarShown = true;
};

// What the rules of the application commands look at.
struct CommandContext {
    const Workspace& workspace;
    const Document* document = nullptr;  // the active one
    WindowState window;
};

// Rules of the application commands.
bool anyTime(const CommandContext&);
bool withDocument(const CommandContext&);
bool withoutDocument(const CommandContext&);
bool documentWithFile(const CommandContext&);  // Save: a new empty document has no file
bool recentFileListed(const CommandContext&, int index);
bool verboseSet(const CommandContext&);
bool toolbarsShown(const CommandContext&);
bool statusBarShown(const CommandContext&);
bool pianoRollShown(const CommandContext&);
// The encoding chosen for all documents is this one; null for Automatic.
bool textEncodingIs(const CommandContext&, const TextEncoding* encoding);
template <MidiMode mode>
bool midiModeIs(const CommandContext& context) {
    return context.workspace.settings.midiMode == mode;
}

}  // namespace app
