/*
 * Keeps one open segment, a measure or half of one, and tallies the notes of each pitch class that
 * sound in it. The caller first moves time on with advanceTo, then adds the note or meter that
 * starts there. Each boundary passed turns the tally into a listed chord and seeds the next tally
 * with the notes still held. Until begin has run, or while a measure has no length, nothing is
 * listed.
 */
#include "analysis/chord_segments.h"

#include <algorithm>

namespace {
// The product is taken in 64 bits before dividing; callers rule out a zero denominator. 6/8 at
// division 480 gives 6 * 480 * 4 / 8 = 1440.
uint32_t measureTicks(uint32_t numerator, int32_t division, uint32_t denominator) {
    return uint32_t(uint64_t(numerator) * uint32_t(division) * 4 / denominator);
}
}  // namespace

void ChordSegments::begin(int32_t division) {
    begun_ = true;
    division_ = division > 0 ? division : 0;
    measureStart_ = 0;
    numerator_ = denominator_ = 4;
    measureLength_ = measureTicks(numerator_, division_, denominator_);
    measureNumber_ = 1;
    secondHalf_ = false;
}

// 4/4 and 6/8 split; 2/4 and 3/4 stay whole.
bool ChordSegments::halved() const {
    return listing_.half && numerator_ % 2 == 0 && numerator_ >= 4;
}

uint64_t ChordSegments::segmentStart() const {
    return secondHalf_ ? secondHalfStart_ : measureStart_;
}

// An odd length rounds the first half down, and the second half takes the tick left over.
uint64_t ChordSegments::segmentEnd() const {
    if (halved() && !secondHalf_) return measureStart_ + measureLength_ / 2;
    return measureStart_ + measureLength_;
}

void ChordSegments::advanceTo(uint32_t tick) {
    // Without a measure length there are no measures to guess.
    if (!begun_ || measureLength_ == 0) return;
    // A tick on the boundary closes the segment: with 1920-tick measures, tick 3840 closes two.
    // The guess must come before the carry, which clears the counts.
    while (tick >= segmentEnd() && chords_.size() < kMaxChords) {
        const uint64_t end = segmentEnd();
        guessSegment();
        carrySoundingNotes(end);
        nextSegment();
    }
}

void ChordSegments::guessSegment() {
    Chord chord = guessChord(counts_);
    chord.tick = uint32_t(segmentStart());
    chords_.push_back(chord);
    print(chord);
}

// Notes that go on sounding behind the segment count in the next one too; a
// note that ends at the boundary belongs to its own segment only.
void ChordSegments::carrySoundingNotes(uint64_t end) {
    std::erase_if(sounding_, [end](const Sounding& s) { return s.stopTick <= end; });
    counts_.fill(0);
    for (const Sounding& s : sounding_) ++counts_[size_t(s.note % 12)];
}

void ChordSegments::nextSegment() {
    if (halved() && !secondHalf_) {
        secondHalf_ = true;
        // Stored, because a later meter may change measureLength_ while the listed half keeps its
        // end.
        secondHalfStart_ = measureStart_ + measureLength_ / 2;
        return;
    }
    measureStart_ += measureLength_;
    ++measureNumber_;
    secondHalf_ = false;
}

void ChordSegments::timeSignature(uint32_t numerator, uint32_t denominator) {
    if (!begun_ || numerator == 0 || denominator == 0) return;
    const uint32_t length = measureTicks(numerator, division_, denominator);
    if (length == 0 && division_ > 0) return;
    numerator_ = numerator;
    denominator_ = denominator;
    measureLength_ = length;
    // The first half, once listed, stays listed: the rest of the measure is
    // its second half. A measure now too short to reach the second half
    // ended where the second half began.
    if (secondHalf_ && measureStart_ + measureLength_ <= secondHalfStart_) {
        // From 4/4 to 2/4 at division 480, 0 + 960 <= 960, so a new measure starts at 960.
        measureStart_ = secondHalfStart_;
        ++measureNumber_;
        secondHalf_ = false;
    }
}

// Each note counts once, however long it is.
void ChordSegments::note(uint32_t stopTick, int note) {
    if (!begun_) return;
    ++counts_[size_t(note % 12)];
    sounding_.push_back({stopTick, note});
}

void ChordSegments::end() {
    if (!begun_ || measureLength_ == 0 || chords_.size() >= kMaxChords) return;
    // Held notes carried over a boundary count here too, while a silent rest adds no chord.
    if (std::any_of(counts_.begin(), counts_.end(), [](uint32_t c) { return c > 0; }))
        guessSegment();
}

void ChordSegments::print(const Chord& chord) const {
    if (listing_.info) {
        std::fprintf(out_, "M%03u", unsigned(measureNumber_));
        // After a change to 3/4 halved() is false, yet the remainder is still marked /2.
        if (secondHalf_ || halved()) std::fprintf(out_, "/%d", secondHalf_ ? 2 : 1);
    }
    if (listing_.verbose) std::fprintf(out_, "  %6ld", long(chord.tick));
    if (listing_.info)
        std::fprintf(out_, "  %u/%u:  %s", unsigned(numerator_), unsigned(denominator_),
                     chordName(chord).c_str());
    if (listing_.verbose) {
        std::fputs("\t;", out_);
        for (int pc = 0; pc < 12; ++pc)
            if (counts_[size_t(pc)] > 0)
                std::fprintf(out_, " %ux%s", unsigned(counts_[size_t(pc)]), rootName(pc));
    }
    if (listing_.info || listing_.verbose) std::fputc('\n', out_);
}
