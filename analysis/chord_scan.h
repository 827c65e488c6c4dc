// The analysis pass of the chord guesser: the song's events in song order
// go into the measure segments; drums (channels 10 and 11) do not count.
#pragma once

#include <optional>
#include <vector>

#include "analysis/chord_segments.h"
#include "events/event_collector.h"

// Only notes and meters are collected as events. Every other event the list
// would hold does nothing but move the segments on to its tick: at once when
// nothing waits in the list, else once all that waits is handed over, unless
// a note or a meter came after it and moves the segments on past it anyway.
class ChordScan : public EventCollector {
public:
    ChordScan(const char* fileName, const ChordListing& listing, FILE* out)
        : EventCollector(fileName, "NB"), segments_(listing, out) {}

    // The tracks side by side where that gives what the song's reading in
    // song time gives, else that reading.
    bool readFile() override;
    void handleEvent(Event* event) override;
    void endEvents() override { segments_.end(); }

    // the events collected, each moving the segments on past what came before
    void noteOn(int channel, int note, int velocity) override;
    void timeSignature(int numerator, uint32_t denominator, int clocksPerClick,
                       int thirtySecondsPerQuarter) override;
    // where the layout finds each track
    void trackStart(int32_t track, uint32_t length, int32_t channel) override;
    // the events that only move time on
    void header(uint32_t format, int32_t tracks, int32_t division) override;
    void program(int, int) override { passTime(); }
    void control(int, int, int) override { passTime(); }
    void pitchBend(int, int) override { passTime(); }
    void aftertouch(int, int) override { passTime(); }
    void polyAftertouch(int, int, int) override { passTime(); }
    void tempo(uint32_t) override { passTime(); }
    void textEvent(int, uint32_t, const char*, const uint8_t*) override { passTime(); }
    void keySignature(int, int) override { passTime(); }

    const std::vector<Chord>& chords() const { return segments_.chords(); }
    // Whether the tracks were read side by side: then no pause of a track
    // stops a reader's clock at any tempo of the song, whichever tracks it
    // read before.
    bool readSideBySide() const { return sideBySide_; }

private:
    void begin();
    void passTime();
    bool readTracksApart();
    bool stepThroughSong();

    ChordSegments segments_;
    bool begun_ = false;
    std::optional<uint32_t> passedTime_;  // of the last one that waits
    std::vector<int32_t> chunkStarts_;
    bool sideBySide_ = false;
};
