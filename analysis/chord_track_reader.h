// What the chord guesser needs of one track, read by the track alone on a
// thread: its notes and meters in arrival order and where time last moved
// on. The reading stops, and the song goes to the reader of all tracks,
// wherever the song's reading could tell it apart: a note-off that closes
// no note of its own track, a note left open, a pause the song's clock may
// stop at, an event behind the chunk or a chunk behind the file.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "smf/midi_reader.h"

// A note of a chord channel, or a meter; small, for a song holds millions.
struct ChordItem {
    uint32_t start;
    uint32_t stopOrDenominator;
    uint8_t noteOrNumerator;  // both come from a data byte
    bool meter;
};

struct ChordTrack {
    std::vector<ChordItem> items;  // in arrival order
    // The last event that moves time on, drum notes among them: its tick
    // and how many items came before it. None when passes is false.
    bool passes = false;
    uint32_t lastPassTick = 0;
    size_t itemsBeforeLastPass = 0;
};

class ChordTrackReader : public MidiReader {
public:
    // The bytes of the whole song, which must outlive the reader.
    explicit ChordTrackReader(std::span<const uint8_t> song) : MidiReader(song) {}

    // The track read last, taken.
    ChordTrack take();

    void header(uint32_t format, int32_t tracks, int32_t division) override;
    void trackStart(int32_t track, uint32_t length, int32_t channel) override;
    void trackEnd(int32_t track) override;
    void deltaTime(uint32_t ticks) override;

    void noteOn(int channel, int note, int velocity) override;
    void noteOff(int channel, int note, int velocity) override;
    void timeSignature(int numerator, uint32_t denominator, int clocksPerClick,
                       int thirtySecondsPerQuarter) override;
    void tempo(uint32_t microsPerQuarter) override;
    void program(int, int) override { passTime(); }
    void control(int, int, int) override { passTime(); }
    void pitchBend(int, int) override { passTime(); }
    void aftertouch(int, int) override { passTime(); }
    void polyAftertouch(int, int, int) override { passTime(); }
    void textEvent(int, uint32_t, const char*, const uint8_t*) override { passTime(); }
    void keySignature(int, int) override { passTime(); }

private:
    struct OpenNote {
        uint32_t start;
        size_t item;  // kDrum for a drum note
    };
    static constexpr size_t kDrum = SIZE_MAX;

    std::vector<OpenNote>& openOf(int channel, int note) {
        return open_[size_t(channel & 0x0F) * 256 + size_t(note & 0xFF)];
    }
    void passTime();
    template <class Action>
    void guarded(Action action);

    ChordTrack track_;
    std::vector<std::vector<OpenNote>> open_ = std::vector<std::vector<OpenNote>>(16 * 256);
    size_t openCount_ = 0;
    int64_t chunkEnd_ = 0;
    uint64_t time_ = 0;  // wide: the song's reader stops where 32 bits overflow
};
