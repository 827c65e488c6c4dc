// The notes that have started and not yet stopped, by channel and key, each
// key's notes in arrival order: a note-off looks only at its own key instead
// of scanning every waiting event.
#pragma once

#include <cstdint>
#include <vector>

#include "events/event.h"

class OpenNotes {
public:
    OpenNotes();

    void add(NoteEvent* note);
    // The note a note-off in the given track closes, taken out of the index;
    // null when no note of that channel and key is open.
    NoteEvent* close(int32_t channel, int note, int32_t track);
    void clear();

private:
    std::vector<NoteEvent*>& notesOf(int32_t channel, int note);

    std::vector<std::vector<NoteEvent*>> byKey_;
};
