#include "events/open_notes.h"

namespace {
// Channels 1..16 and the key as a byte: damaged files carry keys above 127.
constexpr size_t kChannels = 16;
constexpr size_t kKeys = 256;
}  // namespace

OpenNotes::OpenNotes() : byKey_(kChannels * kKeys) {}

std::vector<NoteEvent*>& OpenNotes::notesOf(int32_t channel, int note) {
    return byKey_[size_t((channel - 1) & 0x0F) * kKeys + size_t(note & 0xFF)];
}

void OpenNotes::add(NoteEvent* note) {
    notesOf(note->channel, note->note).push_back(note);
}

// A note of the note-off's own track wins over the others; among the notes
// considered the earliest start wins, and of several with the same start the
// last one.
NoteEvent* OpenNotes::close(int32_t channel, int note, int32_t track) {
    std::vector<NoteEvent*>& notes = notesOf(channel, note);
    size_t choice = notes.size();
    bool ownSeen = false;
    for (size_t i = 0; i < notes.size(); ++i) {
        const bool own = notes[i]->track == track;
        if (!own && ownSeen) continue;
        const bool firstOwn = own && !ownSeen;
        ownSeen = ownSeen || own;
        if (choice == notes.size() || firstOwn || notes[choice]->startTick >= notes[i]->startTick)
            choice = i;
    }
    if (choice == notes.size()) return nullptr;
    NoteEvent* closed = notes[choice];
    notes.erase(notes.begin() + std::ptrdiff_t(choice));
    return closed;
}

void OpenNotes::clear() {
    for (std::vector<NoteEvent*>& notes : byKey_) notes.clear();
}
