// The events of a song as objects. Channels are 1..16 here, 0 for events
// without a channel; times are song times in ticks and milliseconds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <string>

// Base of all events: it holds the place in the song, and the derived classes add their values and
// answer kind() and name(). Track, channel and both times are stored as given; nothing here
// derives milliseconds from ticks.
class Event {
public:
    Event(int32_t track, int32_t channel, uint32_t startTick, uint32_t startMs)
        : track(track), channel(channel), startTick(startTick), startMs(startMs) {}
    // Copying through the base would cut off a derived event's own fields.
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    // Events come and go by the million while a song is read: the memory of
    // one that goes is kept for the next of its size, in each thread.
    static void* operator new(size_t size);
    // An operator new in a class hides the global ones, so new (std::nothrow) needs this form
    // declared here. It returns null when memory runs out.
    static void* operator new(size_t size, const std::nothrow_t&) noexcept;
    // The virtual destructor makes size that of the actual object even when deleted through an
    // Event pointer. The kept blocks are sorted by it, so a wrong size would hand out a block that
    // is too small.
    static void operator delete(void* memory, size_t size) noexcept;

    // virtual operations, in their fixed order
    virtual ~Event();
    // Case matters in the letters: T is a tempo and t a text, P a program and p a pitch bend, A
    // polyphonic aftertouch and a the channel's.
    virtual char kind() const;         // letter code, 0 here
    virtual const char* name() const;  // class name, null here
    // True here, as for hasStart() and hasStop(), because an event without duration is whole once
    // made. Only NoteEvent answers otherwise.
    virtual bool isComplete() const;
    virtual bool hasStart() const;
    virtual bool hasStop() const;

    int32_t track;  // 1-based; 0 for the header
    int32_t channel;
    uint32_t startTick;
    uint32_t startMs;
};

// Belongs to no track or channel and sits at time 0; the constructor sets all four to 0.
class HeaderEvent : public Event {
public:
    HeaderEvent(int32_t division, int32_t format, int32_t tracks)
        : Event(0, 0, 0, 0), division(division), format(format), tracks(tracks) {}
    char kind() const override { return 'H'; }
    const char* name() const override { return "Header"; }

    int32_t division;
    int32_t format;
    int32_t tracks;
};

class TempoEvent : public Event {
public:
    TempoEvent(int32_t track, uint32_t tick, uint32_t ms, uint32_t microsPerQuarter)
        : Event(track, 0, tick, ms), microsPerQuarter(microsPerQuarter) {}
    char kind() const override { return 'T'; }
    const char* name() const override { return "Tempo"; }

    // A larger value is a slower tempo: 500000 is 120 quarters a minute, 1000000 is 60.
    uint32_t microsPerQuarter;
};

class BarEvent : public Event {
public:
    BarEvent(int32_t track, uint32_t tick, uint32_t ms, int32_t numerator, int32_t denominator)
        : Event(track, 0, tick, ms), numerator(numerator), denominator(denominator) {}
    char kind() const override { return 'B'; }
    const char* name() const override { return "Bar"; }

    // A 6/8 bar has 6 here and 8 below. MIDI files store the denominator as a power of two, so the
    // 3 read there has to be turned into 8 first.
    int32_t numerator;
    int32_t denominator;  // the note value, 4 for a quarter
};

// A note from its note-on to its note-off; incomplete until it is stopped.
class NoteEvent : public Event {
public:
    NoteEvent(int32_t track, int32_t channel, uint32_t tick, uint32_t ms, uint8_t note,
              uint8_t velocity)
        : Event(track, channel, tick, ms), note(note), velocity(velocity) {}
    char kind() const override { return 'N'; }
    const char* name() const override { return "Note"; }
    // started is true from construction and stop() leaves it alone, so normally stopped decides.
    bool isComplete() const override { return started && stopped; }
    bool hasStart() const override { return started; }
    bool hasStop() const override { return stopped; }

    // A second call replaces the first stop. The times are not compared with the start.
    void stop(uint32_t tick, uint32_t ms) {
        stopTick = tick;
        stopMs = ms;
        stopped = true;
    }

    // Without meaning until stopped is set. 0 is no sign of a missing stop, so ask hasStop()
    // instead.
    uint32_t stopTick = 0;
    uint32_t stopMs = 0;
    uint8_t note;
    uint8_t velocity;
    bool started = true;
    bool stopped = false;
};

class ProgramEvent : public Event {
public:
    ProgramEvent(int32_t track, int32_t channel, uint32_t tick, uint32_t ms, uint8_t program)
        : Event(track, channel, tick, ms), program(program) {}
    char kind() const override { return 'P'; }
    const char* name() const override { return "Program"; }

    uint8_t program;
};

class ControlEvent : public Event {
public:
    ControlEvent(int32_t track, int32_t channel, uint32_t tick, uint32_t ms, uint8_t controller,
                 uint8_t value)
        : Event(track, channel, tick, ms), controller(controller), value(value) {}
    char kind() const override { return 'C'; }
    const char* name() const override { return "Control"; }

    uint8_t controller;
    uint8_t value;
};

class TextMetaEvent : public Event {
public:
    // Copies length bytes, so data need not outlive the call. Zero bytes inside are kept and
    // counted in text.size(), though readers of c_str() stop at the first.
    TextMetaEvent(int32_t track, uint32_t tick, uint32_t ms, int32_t metaType, const uint8_t* data,
                  uint32_t length)
        : Event(track, 0, tick, ms),
          metaType(metaType),
          text(reinterpret_cast<const char*>(data), length) {}
    char kind() const override { return 't'; }
    const char* name() const override { return "Text"; }

    int32_t metaType;
    std::string text;  // the bytes as read; c_str() ends them with a zero
};

class PitchEvent : public Event {
public:
    PitchEvent(int32_t track, int32_t channel, uint32_t tick, uint32_t ms, int32_t bend)
        : Event(track, channel, tick, ms), bend(bend) {}
    char kind() const override { return 'p'; }
    const char* name() const override { return "Pitch"; }

    // MIDI's 14-bit value less 8192, to be subtracted before construction: 0 becomes -8192, 8192
    // becomes 0 and 16383 becomes 8191.
    int32_t bend;  // -8192..8191, 0 in the middle
};

// One pressure for the whole channel; PolyaftertouchEvent carries it for a single note.
class AftertouchEvent : public Event {
public:
    AftertouchEvent(int32_t track, int32_t channel, uint32_t tick, uint32_t ms, uint8_t pressure)
        : Event(track, channel, tick, ms), pressure(pressure) {}
    char kind() const override { return 'a'; }
    const char* name() const override { return "Aftertouch"; }

    uint8_t pressure;
};

class PolyaftertouchEvent : public Event {
public:
    PolyaftertouchEvent(int32_t track, int32_t channel, uint32_t tick, uint32_t ms, uint8_t note,
                        uint8_t pressure)
        : Event(track, channel, tick, ms), note(note), pressure(pressure) {}
    char kind() const override { return 'A'; }
    const char* name() const override { return "Polyaftertouch"; }

    uint8_t note;
    uint8_t pressure;
};

class KeyEvent : public Event {
public:
    KeyEvent(int32_t track, uint32_t tick, uint32_t ms, int32_t sharpsFlats, int32_t minor)
        : Event(track, 0, tick, ms), sharpsFlats(sharpsFlats), minor(minor) {}
    char kind() const override { return 'k'; }
    const char* name() const override { return "Key"; }

    // Counts the signature's accidentals: -3 is three flats, E flat major or, with minor set, C
    // minor.
    int32_t sharpsFlats;  // negative for flats
    int32_t minor;
};
