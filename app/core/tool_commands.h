// The handlers of the document commands that run a tool.
#pragma once

#include "app/core/workspace.h"

namespace app::commands {

// The handlers return nothing: the outcome reaches the user through the workspace, which opens the
// new file or has its host show a message. Where a handler asks for values first, a cancelled
// dialog ends it before anything is written.
void toFormat0(Workspace&, Document&);
void toFormat1(Workspace&, Document&);
// Also accepts a document that is not valid, which the two conversions above refuse.
void repair(Workspace&, Document&);
void fade(Workspace&, Document&);
void volume(Workspace&, Document&);
void cut(Workspace&, Document&);
void controllers(Workspace&, Document&);
void karaokeToMidi(Workspace&, Document&);
void midiToKaraoke(Workspace&, Document&);
void trimEnd(Workspace&, Document&);
void sortTracks(Workspace&, Document&);
void humanize(Workspace&, Document&);
void transpose(Workspace&, Document&);
void midiToText(Workspace&, Document&);
void textToMidi(Workspace&, Document&);
// Chooses between the two above by whether the document is text.
void textConversion(Workspace&, Document&);
void mapChannels(Workspace&, Document&);
void guessChords(Workspace&, Document&);
void splitDrums(Workspace&, Document&);
void splitPrograms(Workspace&, Document&);
void replaceNotes(Workspace&, Document&);
void countIn(Workspace&, Document&);
void changeResolution(Workspace&, Document&);
void copyright(Workspace&, Document&);
void trackTitles(Workspace&, Document&);
void stretch(Workspace&, Document&);
void mute(Workspace&, Document&);
void setupMeasure(Workspace&, Document&);

// "%ld.%03ld": seconds with milliseconds as three digits.
std::string secondsText(long milliseconds);

}  // namespace app::commands
