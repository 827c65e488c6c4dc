// Cuts a song into measures (or half measures) and guesses the chord of each
// from the notes sounding in it. Fed in song order; prints the chord list.
#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

#include "analysis/chord_guess.h"

// No song has this many measures; a damaged one cannot make the list endless.
constexpr size_t kMaxChords = 100000;

struct ChordListing {
    bool half = false;     // a chord per half measure where the meter allows
    bool verbose = false;  // start ticks and pitch counts
    bool info = false;     // measure numbers, meter and chord names
};

class ChordSegments {
public:
    ChordSegments(const ChordListing& listing, FILE* out) : listing_(listing), out_(out) {}

    // The first event of the song: 4/4 measures of the division's quarters.
    void begin(int32_t division);
    // Guesses every segment that ends at or before tick.
    void advanceTo(uint32_t tick);
    // Re-measures the current measure from its start; a half already listed
    // is not listed again.
    void timeSignature(uint32_t numerator, uint32_t denominator);
    void note(uint32_t stopTick, int note);
    // Guesses the segment holding the song's last notes.
    void end();

    const std::vector<Chord>& chords() const { return chords_; }

private:
    struct Sounding {
        uint32_t stopTick;
        int note;
    };
    bool halved() const;
    uint64_t segmentEnd() const;
    uint64_t segmentStart() const;
    void guessSegment();
    void print(const Chord& chord) const;
    void carrySoundingNotes(uint64_t end);
    void nextSegment();

    ChordListing listing_;
    FILE* out_;
    bool begun_ = false;
    int32_t division_ = 0;
    uint64_t measureStart_ = 0;  // wide, so that the last measure may end beyond 2^32
    uint32_t measureLength_ = 0;
    uint32_t numerator_ = 4;
    uint32_t denominator_ = 4;
    uint32_t measureNumber_ = 1;
    bool secondHalf_ = false;  // the first half of this measure is listed
    uint64_t secondHalfStart_ = 0;
    PitchCounts counts_{};
    std::vector<Sounding> sounding_;
    std::vector<Chord> chords_;
};
