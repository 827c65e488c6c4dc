/*
 * Keeps 16 * 256 = 4096 lists of borrowed note pointers, one for each channel and key; close
 * leaves the choice among several notes to closedNote.
 */
#include "events/open_notes.h"

namespace {
// Channels 1..16 and the key as a byte: damaged files carry keys above 127.
constexpr size_t kChannels = 16;
constexpr size_t kKeys = 256;
}  // namespace

OpenNotes::OpenNotes() : byKey_(kChannels * kKeys) {}

std::vector<NoteEvent*>& OpenNotes::notesOf(int32_t channel, int note) {
    // Channel 10 with key 36 gives 9 * 256 + 36 = 2340.
    return byKey_[size_t((channel - 1) & 0x0F) * kKeys + size_t(note & 0xFF)];
}

void OpenNotes::add(NoteEvent* note) {
    notesOf(note->channel, note->note).push_back(note);
}

NoteEvent* OpenNotes::close(int32_t channel, int note, int32_t track) {
    std::vector<NoteEvent*>& notes = notesOf(channel, note);
    const size_t choice = closedNote(
        notes, track, [](const NoteEvent* n) { return n->track; },
        [](const NoteEvent* n) { return n->startTick; });
    if (choice == notes.size()) return nullptr;
    NoteEvent* closed = notes[choice];
    // Erasing keeps the arrival order, by which closedNote settles equal starts.
    notes.erase(notes.begin() + std::ptrdiff_t(choice));
    return closed;
}

void OpenNotes::clear() {
    for (std::vector<NoteEvent*>& notes : byKey_) notes.clear();
}
