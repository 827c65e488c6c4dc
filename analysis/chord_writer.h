// Copies a song and writes the guessed chords into it: into the track of a
// format 0 song at their ticks, as a track of their own behind the others of
// a format 1 song. A format 2 song is copied as it is.
#pragma once

#include <vector>

#include "analysis/chord_guess.h"
#include "smf/midi_filter.h"

class ChordWriter : public MidiFilter {
public:
    static constexpr const char* kTrackName = "Chords guessed by sqharmony";

    ChordWriter(const char* name, const std::vector<Chord>& chords)
        : MidiFilter(name), chords_(chords) {}

    void setTextType(int type) { textType_ = type; }
    // False when chords were left out of a format 0 song.
    bool allInserted() const { return format() != 0 || next_ == chords_.size(); }

    void deltaTime(uint32_t ticks) override;
    void trackEnd(int32_t track) override;
    void endOfFile() override;

private:
    void writeChord(const Chord& chord);
    void writeChordTrack();

    const std::vector<Chord>& chords_;
    int textType_ = 6;
    size_t next_ = 0;
};
