#include "analysis/chord_writer.h"

#include <cstring>

void ChordWriter::deltaTime(uint32_t ticks) {
    if (!writer_ || format() != 0) return MidiFilter::deltaTime(ticks);
    uint32_t now = writer_->trackTime();
    while (next_ < chords_.size()) {
        const Chord& chord = chords_[next_];
        // A chord listed out of order is written late rather than dropped.
        const uint32_t gap = chord.tick > now ? chord.tick - now : 0;
        if (gap >= ticks) break;
        writer_->addDelta(gap);
        writeChord(chord);
        now += gap;
        ticks -= gap;
        ++next_;
    }
    writer_->addDelta(ticks);
}

// The chord of the last segment starts at the latest with the song's last
// events; it goes in before the end of the track.
void ChordWriter::trackEnd(int32_t track) {
    if (writer_ && format() == 0) {
        while (next_ < chords_.size()) {
            const Chord& chord = chords_[next_++];
            const uint32_t now = writer_->trackTime();
            writer_->addDelta(chord.tick > now ? chord.tick - now : 0);
            writeChord(chord);
        }
    }
    MidiFilter::trackEnd(track);
}

void ChordWriter::endOfFile() {
    if (writer_ && format() == 1 && !chords_.empty()) writeChordTrack();
}

void ChordWriter::writeChordTrack() {
    writer_->startTrack();
    writer_->meta(3, uint32_t(std::strlen(kTrackName)),
                  reinterpret_cast<const uint8_t*>(kTrackName));
    for (const Chord& chord : chords_) {
        const uint32_t now = writer_->trackTime();
        writer_->addDelta(chord.tick > now ? chord.tick - now : 0);
        writeChord(chord);
    }
    writer_->endTrack();
}

void ChordWriter::writeChord(const Chord& chord) {
    const std::string text = chordText(chord);
    writer_->meta(textType_, uint32_t(text.size()), reinterpret_cast<const uint8_t*>(text.data()));
}
