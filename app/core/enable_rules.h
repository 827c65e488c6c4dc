// When a document command is enabled: small named rules shared by the menus
// and the toolbars.
#pragma once

#include "app/core/document.h"
#include "app/core/playback.h"

namespace app {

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

}  // namespace app
