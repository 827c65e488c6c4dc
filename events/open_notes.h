// The notes that have started and not yet stopped, by channel and key, each
// key's notes in arrival order: a note-off looks only at its own key instead
// of scanning every waiting event.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "events/event.h"

// Which of the open notes of one channel and key, in arrival order, a
// note-off in the given track closes: a note of the note-off's own track wins
// over the others; among the notes considered the earliest start wins, and
// of several with the same start the last one. Returns notes.size() when
// there is none. trackOf and startOf read an entry.
template <class Entry, class TrackOf, class StartOf>
size_t closedNote(const std::vector<Entry>& notes, int32_t track, TrackOf trackOf,
                  StartOf startOf) {
    size_t choice = notes.size();
    bool ownSeen = false;
    for (size_t i = 0; i < notes.size(); ++i) {
        const bool own = trackOf(notes[i]) == track;
        if (!own && ownSeen) continue;
        const bool firstOwn = own && !ownSeen;
        ownSeen = ownSeen || own;
        if (choice == notes.size() || firstOwn || startOf(notes[choice]) >= startOf(notes[i]))
            choice = i;
    }
    return choice;
}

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
