/*
 * Answers whether a command is enabled or checked, from the current state alone: each rule changes
 * nothing and can be asked again at will. Document rules look at one document, playback rules at
 * the player, and the others at a CommandContext whose document may be null.
 */
#include "app/core/enable_rules.h"

namespace app {

bool always(const Document&) {
    return true;
}
// False for a text file and for a new empty document too, since both carry an error text.
bool midiWithoutErrors(const Document& d) {
    return d.valid();
}
bool notText(const Document& d) {
    return !d.isText();
}
bool textDocument(const Document& d) {
    return d.isText();
}
// A text file is never valid(), so it has to be let in by its own test.
bool textOrMidiWithoutErrors(const Document& d) {
    return d.isText() || d.valid();
}
bool formatOneWithoutErrors(const Document& d) {
    return d.valid() && d.facts().format == 1;
}
bool formatZeroWithoutErrors(const Document& d) {
    return d.valid() && d.facts().format == 0;
}
// Reads the head of the file from disk each time it is asked; nothing is remembered.
bool riffMidi(const Document& d) {
    return isRiffMidi(d.path());
}

// Together with lyricsNotKaraoke this splits the songs with lyrics in two; without lyrics both are
// false.
bool karaokeWithLyrics(const Document& d) {
    return d.valid() && d.facts().hasLyrics && d.facts().textBlock.find("@K") != std::string::npos;
}
bool lyricsNotKaraoke(const Document& d) {
    return d.valid() && d.facts().hasLyrics && d.facts().textBlock.find("@K") == std::string::npos;
}

bool longPauseAtEnd(const Document& d) {
    return d.valid() && d.longPauseAtEnd();
}
bool sortableTracks(const Document& d) {
    return d.valid() && d.facts().format == 1 && d.facts().tracks > 2;
}
bool compressible(const Document& d) {
    return d.valid() && d.compressAllowed();
}
bool hasTracks(const Document& d) {
    return d.valid() && d.facts().tracks >= 1;
}

bool playChecked(const Playback& p) {
    return !p.currentPlayingPath().empty() && !p.external();
}
bool stopEnabled(const Playback& p) {
    return !p.external() && !p.currentPlayingPath().empty();
}

bool anyTime(const CommandContext&) {
    return true;
}
bool withDocument(const CommandContext& c) {
    return c.document != nullptr;
}
bool withoutDocument(const CommandContext& c) {
    return c.document == nullptr;
}
bool documentWithFile(const CommandContext& c) {
    return c.document && !c.document->path().empty();
}
bool recentFileListed(const CommandContext& c, int index) {
    // The index counts from 0: with 3 recent files, 0 to 2 are listed.
    return index >= 0 && index < c.window.recentFiles;
}
bool verboseSet(const CommandContext& c) {
    return c.workspace.settings.verbose;
}
bool textEncodingIs(const CommandContext& c, const TextEncoding* encoding) {
    // Compares addresses, not contents, so the caller must pass the same encoding object that the
    // settings hold.
    return c.workspace.settings.textEncoding == encoding;
}
bool toolbarsShown(const CommandContext& c) {
    return c.window.toolbarsShown;
}
bool statusBarShown(const CommandContext& c) {
    return c.window.statusBarShown;
}
bool pianoRollShown(const CommandContext& c) {
    return c.workspace.settings.pianoRoll;
}

}  // namespace app
