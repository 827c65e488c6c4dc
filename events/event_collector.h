// Reads a song in song-time order into event objects, pairs every note-off
// with its note-on, and hands the events over oldest first as soon as the
// oldest is complete. Tools derive from it and override handleEvent.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "events/event.h"
#include "events/event_list.h"
#include "events/open_notes.h"
#include "smf/midi_parallel_reader.h"

class EventCollector : public MidiParallelReader {
public:
    // kinds: the letters of the kinds to collect ("NBT": notes, bars and
    // tempo), or null for every kind.
    EventCollector(const char* fileName, const char* kinds);
    EventCollector(std::span<const uint8_t> bytes, const char* kinds);
    ~EventCollector() override;

    // collected callbacks
    void header(uint32_t format, int32_t tracks, int32_t division) override;
    void noteOn(int channel, int note, int velocity) override;
    void noteOff(int channel, int note, int velocity) override;
    void program(int channel, int program) override;
    void control(int channel, int controller, int value) override;
    void pitchBend(int channel, int value) override;
    void aftertouch(int channel, int pressure) override;
    void polyAftertouch(int channel, int note, int pressure) override;
    void tempo(uint32_t microsPerQuarter) override;
    void timeSignature(int numerator, uint32_t denominator, int clocksPerClick,
                       int thirtySecondsPerQuarter) override;
    void textEvent(int type, uint32_t length, const char* kind, const uint8_t* data) override;
    void keySignature(int sharpsFlats, int minor) override;
    void endOfFile() override;

    // virtual operations of the collector, in their fixed order
    virtual void beginEvents();
    virtual void handleEvent(Event* event);  // owns the event when delete-after-handling is off
    virtual void unmatchedNoteOff();
    virtual void openNotesAtEnd();
    virtual void endEvents();
    virtual void outOfMemory();

    const EventList& events() const { return list_; }
    bool collects(char kind) const;
    bool deleteAfterHandling() const { return deleteAfterHandling_; }
    void setDeleteAfterHandling(bool on) { deleteAfterHandling_ = on; }
    int32_t barNumerator() const { return numerator_; }
    int32_t barDenominator() const { return denominator_; }
    int32_t ticksPerBar() const { return ticksPerBar_; }
    int32_t handedOver() const { return handedOver_; }
    int32_t incompleteCount() const;

protected:
    // Appends an event made by the callback; null means it could not be made.
    void append(Event* event);
    void flush();

    EventList list_;
    std::string kinds_;
    bool allKinds_ = true;
    bool deleteAfterHandling_ = true;
    int32_t numerator_ = 4;
    int32_t denominator_ = 4;
    int32_t ticksPerBar_ = 0;
    int32_t handedOver_ = 0;

private:
    // The kinds to collect and the bar length before the first time signature.
    void setUpCollecting(const char* kinds);
    template <class Kind, class... Args>
    void collect(Args... args);
    void stopWaitingNotes();

    OpenNotes openNotes_;
};
