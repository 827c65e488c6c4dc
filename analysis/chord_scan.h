// The analysis pass of the chord guesser: the song's events in song order
// go into the measure segments; drums (channels 10 and 11) do not count.
#pragma once

#include "analysis/chord_segments.h"
#include "events/event_collector.h"

class ChordScan : public EventCollector {
public:
    ChordScan(const char* fileName, const ChordListing& listing, FILE* out)
        : EventCollector(fileName, nullptr), segments_(listing, out) {}

    void handleEvent(Event* event) override;
    void endEvents() override { segments_.end(); }

    const std::vector<Chord>& chords() const { return segments_.chords(); }

private:
    ChordSegments segments_;
    bool begun_ = false;
};
