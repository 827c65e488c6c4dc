/*
 * Turns the callbacks of a song reader into event objects and passes them to handleEvent in
 * arrival order. A callback tests the letter of its kind, makes the event and puts it in list_;
 * flush then hands over events from the front and halts at the first incomplete one. A waiting
 * note is in two places: list_ owns it, while openNotes_ only points at it so that noteOff can
 * find it. endOfFile stops the notes still waiting, and a last flush passes them on before
 * endEvents.
 */
#include "events/event_collector.h"

#include <cstdio>
#include <cstring>
#include <new>

EventCollector::EventCollector(const char* fileName, const char* kinds)
    : MidiParallelReader(fileName, nullptr) {
    setUpCollecting(kinds);
}

EventCollector::EventCollector(std::span<const uint8_t> bytes, const char* kinds)
    : MidiParallelReader(bytes) {
    setUpCollecting(kinds);
}

void EventCollector::setUpCollecting(const char* kinds) {
    allKinds_ = kinds == nullptr;
    if (kinds) kinds_ = kinds;
    // A division of 96 with the initial 4/4 gives 4 * 96 * 4 / 4 = 384 ticks.
    ticksPerBar_ = numerator_ * division_ * 4 / denominator_;
}

EventCollector::~EventCollector() {
    openNotes_.clear();
    list_.clear();
}

// Letters are case sensitive: 'P' is a program change but 'p' a pitch bend, 'T' a tempo but 't' a
// text.
bool EventCollector::collects(char kind) const {
    return allKinds_ || (kind != 0 && kinds_.find(kind) != std::string::npos);
}

// Events are made here so that a failed allocation, of the event or of its
// text, ends the reading through outOfMemory.
template <class Kind, class... Args>
void EventCollector::collect(Args... args) {
    Kind* event = nullptr;
    try {
        event = new Kind(currentTrack_, args...);
    } catch (const std::bad_alloc&) {
        event = nullptr;
    }
    append(event);
}

void EventCollector::append(Event* event) {
    if (!event || !list_.push(event)) {
        delete event;
        outOfMemory();
        return;
    }
    flush();
}

// A long note holds back what came after it: if A lasts from tick 0 to 50 and B from 10 to 20, B's
// stop releases nothing and A's releases both.
void EventCollector::flush() {
    while (!list_.empty() && list_.first()->isComplete()) {
        if (handedOver_ == 0) beginEvents();
        handleEvent(list_.first());
        ++handedOver_;
        // The event stays first in list_ while handleEvent runs, so a handler must not take it off
        // the list, or this would remove the next one.
        Event* handled = list_.removeAt(0);
        if (deleteAfterHandling_) delete handled;
        if (abort_) break;
    }
}

int32_t EventCollector::incompleteCount() const {
    int32_t incomplete = 0;
    for (int32_t i = 0; i < list_.count(); ++i) incomplete += !list_.at(i)->isComplete();
    return incomplete;
}

// ---- collected callbacks -----------------------------------------------------

void EventCollector::header(uint32_t format, int32_t tracks, int32_t division) {
    if (!collects('H')) return;
    HeaderEvent* event = new (std::nothrow) HeaderEvent(division, int32_t(format), tracks);
    append(event);
}

void EventCollector::noteOn(int channel, int note, int velocity) {
    if (!collects('N')) return;
    NoteEvent* event = new (std::nothrow) NoteEvent(
        currentTrack_, channel + 1, trackTime_, trackTimeMs(), uint8_t(note), uint8_t(velocity));
    // No flush follows, as a note without its stop cannot be handed over yet.
    if (event && list_.push(event)) {
        try {
            openNotes_.add(event);
        } catch (const std::bad_alloc&) {
            // The list has it; it stays open until the end of the song.
            outOfMemory();
        }
        return;
    }
    delete event;
    outOfMemory();
}

void EventCollector::noteOff(int channel, int note, int) {
    // Without this test a note-off would count as unmatched, since noteOn recorded nothing.
    if (!collects('N')) return;
    NoteEvent* closed = openNotes_.close(channel + 1, note, currentTrack_);
    if (!closed) {
        unmatchedNoteOff();
        return;
    }
    closed->stop(trackTime_, trackTimeMs());
    flush();
}

void EventCollector::program(int channel, int program) {
    if (collects('P'))
        collect<ProgramEvent>(channel + 1, trackTime_, trackTimeMs(), uint8_t(program));
}

void EventCollector::control(int channel, int controller, int value) {
    if (collects('C'))
        collect<ControlEvent>(channel + 1, trackTime_, trackTimeMs(), uint8_t(controller),
                              uint8_t(value));
}

void EventCollector::pitchBend(int channel, int value) {
    // The centre 8192 becomes 0, and the range 0..16383 becomes -8192..8191.
    if (collects('p')) collect<PitchEvent>(channel + 1, trackTime_, trackTimeMs(), value - 8192);
}

void EventCollector::aftertouch(int channel, int pressure) {
    if (collects('a'))
        collect<AftertouchEvent>(channel + 1, trackTime_, trackTimeMs(), uint8_t(pressure));
}

void EventCollector::polyAftertouch(int channel, int note, int pressure) {
    if (collects('A'))
        collect<PolyaftertouchEvent>(channel + 1, trackTime_, trackTimeMs(), uint8_t(note),
                                     uint8_t(pressure));
}

void EventCollector::tempo(uint32_t microsPerQuarter) {
    if (collects('T')) collect<TempoEvent>(trackTime_, trackTimeMs(), microsPerQuarter);
}

void EventCollector::timeSignature(int numerator, uint32_t denominator, int, int) {
    // When bars are not collected, the bar length stays as it was set up, whatever signatures the
    // song holds.
    if (!collects('B')) return;
    numerator_ = numerator;
    denominator_ = int32_t(denominator);
    // A denominator exponent of 32 or more arrives as 0: the bar keeps its length.
    if (denominator_ > 0) ticksPerBar_ = numerator_ * division_ * 4 / denominator_;
    collect<BarEvent>(trackTime_, trackTimeMs(), numerator_, denominator_);
}

void EventCollector::textEvent(int type, uint32_t length, const char*, const uint8_t* data) {
    if (collects('t')) collect<TextMetaEvent>(trackTime_, trackTimeMs(), type, data, length);
}

void EventCollector::keySignature(int sharpsFlats, int minor) {
    if (collects('k')) collect<KeyEvent>(trackTime_, trackTimeMs(), sharpsFlats, minor);
}

// ---- the end of the song -----------------------------------------------------

void EventCollector::endOfFile() {
    flush();
    // The warning comes before the stops are set, while incompleteCount can still find the open
    // notes.
    if (!list_.empty()) openNotesAtEnd();
    stopWaitingNotes();
    flush();
    endEvents();
}

void EventCollector::stopWaitingNotes() {
    // list_ is walked, not openNotes_, because a note whose indexing failed is only in the list.
    for (int32_t i = 0; i < list_.count(); ++i) {
        NoteEvent* note = dynamic_cast<NoteEvent*>(list_.at(i));
        if (note && !note->hasStop()) note->stop(trackTime_, trackTimeMs());
    }
    // The next flush may delete these notes, so the index must not keep pointers to them.
    openNotes_.clear();
}

// ---- defaults of the collector's own operations ----------------------------

void EventCollector::beginEvents() {}
void EventCollector::handleEvent(Event*) {}
void EventCollector::unmatchedNoteOff() {
    std::fprintf(stderr, "Warning: stopped note that was not started\n");
}
void EventCollector::openNotesAtEnd() {
    std::fprintf(stderr, "Warning: %d notes were not stopped:\n", int(incompleteCount()));
}
void EventCollector::endEvents() {}
void EventCollector::outOfMemory() {
    abort_ = true;
}
