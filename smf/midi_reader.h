// Reads a Standard MIDI File chunk by chunk and event by event and reports
// each event through a virtual callback. Lenient: finds the header behind
// leading bytes, accepts system exclusive without a length, keeps running
// status across meta and system-exclusive events.
#pragma once

#include <cstdint>
#include <cstdio>
#include <span>

#include "smf/midi_file_buffer.h"

// Reader option bits.
enum : int32_t {
    OPT_GENERIC_CONTROLS = 1,
    OPT_SKIP_EVENTS = 2,
    OPT_GENERIC_META = 4,
    OPT_PLAIN_SYSEX = 8,
    OPT_RAW_NOTES = 16,
    OPT_RAW_POLY_AFTERTOUCH = 32,
    OPT_RAW_CONTROLS = 64,
    OPT_RAW_PROGRAMS = 128,
    OPT_RAW_AFTERTOUCH = 256,
    OPT_RAW_PITCHBEND = 512,
    OPT_RAW_SYSTEM = 1024,
};

// Channel guesses of a track besides 0..15.
constexpr int32_t kNoChannel = -1;
constexpr int32_t kMultiChannel = -2;

class MidiReader : public MidiFileBuffer {
public:
    MidiReader(const char* name, FILE* stream, int mode = kReadWindow);
    // Reads the bytes as a file of them (see openBytes).
    explicit MidiReader(std::span<const uint8_t> bytes, int mode = kReadWindow,
                        FILE* stream = nullptr);

    // virtual operations, in their fixed order
    ~MidiReader() override;
    bool open(const char* name, FILE* stream, int mode) override;
    void close() override;
    void error(const char* message) override;
    void warning(const char* message) override;

    // reading
    virtual bool readFile();
    virtual bool readHeader();
    virtual bool readTrack(int32_t track);
    // Final: readTrack parses the common channel messages itself, which it
    // could not do behind an override.
    virtual int32_t readEvent(int32_t trackEnd) final;
    // What readFile does behind the last track, at the position: for a
    // reader whose tracks were read by others.
    void finishFile();
    // Where the reading of a track stands between two events.
    struct TrackPlace {
        int32_t position = 0;  // of the next delta time
        int32_t runningStatus = -1;
        uint32_t time = 0;  // the track's ticks before that delta
    };
    TrackPlace place() const { return {position_, runningStatus_, trackTime_}; }
    // Reads on in the current track from a place another reading of it
    // reached, up to the first event that begins at or behind stop, for a
    // track that ends at end: a part of a track read on its own. The
    // millisecond clock counts from the place.
    bool readTrackPart(const TrackPlace& from, int32_t stop, int32_t end);

    // file structure
    virtual void header(uint32_t format, int32_t tracks, int32_t division);
    virtual void trackStart(int32_t track, uint32_t length, int32_t channel);
    virtual void trackEnd(int32_t track);
    virtual void deltaTime(uint32_t ticks);

    // raw delivery (OPT_RAW_*)
    virtual void rawEventInFile(int status, FILE* stream, int32_t offset, uint32_t length);
    virtual void rawEvent(int status, uint32_t length, const uint8_t* data);

    // meta events
    virtual void metaInFile(int type, FILE* stream, int32_t offset, uint32_t length);
    virtual void metaEvent(int type, uint32_t length, const uint8_t* data);
    virtual void textEvent(int type, uint32_t length, const char* kind, const uint8_t* data);
    virtual void endOfTrack();
    virtual void channelPrefix(int channel);
    virtual void portPrefix(int port);
    virtual void sequenceNumber(int number);
    virtual void smpteOffset(int rate, int hours, int minutes, int seconds, int frames,
                             int subframes);
    virtual void timeSignature(int numerator, uint32_t denominator, int clocksPerClick,
                               int thirtySecondsPerQuarter);
    virtual void tempo(uint32_t microsPerQuarter);
    virtual void keySignature(int sharpsFlats, int minor);

    // channel messages
    virtual void program(int channel, int program);
    virtual void control(int channel, int controller, int value);
    virtual void hbank(int channel, int value);
    virtual void wheel(int channel, int value);
    virtual void breath(int channel, int value);
    virtual void foot(int channel, int value);
    virtual void portamentoTime(int channel, int value);
    virtual void dataEntry(int channel, int value);
    virtual void volume(int channel, int value);
    virtual void balance(int channel, int value);
    virtual void expression(int channel, int value);
    virtual void lbank(int channel, int value);
    virtual void hold(int channel, int value);
    virtual void reverb(int channel, int value);
    virtual void chorus(int channel, int value);
    virtual void dataInc(int channel, int value);
    virtual void dataDec(int channel, int value);
    virtual void lowRpn(int channel, int value);
    virtual void highRpn(int channel, int value);
    virtual void pitchBendRange(int channel, int semitones);
    virtual void noteOn(int channel, int note, int velocity);
    virtual void noteOff(int channel, int note, int velocity);
    virtual void pitchBend(int channel, int value);
    virtual void polyAftertouch(int channel, int note, int pressure);
    virtual void aftertouch(int channel, int pressure);

    // system common and real time
    virtual void songPosition(int value);
    virtual void songSelect(int song);
    virtual void tuneRequest();
    virtual void timingClock();
    virtual void startSong();
    virtual void continueSong();
    virtual void stopSong();
    virtual void activeSensing();

    // system exclusive
    virtual void sysexInFile(FILE* stream, int32_t offset, uint32_t length);
    virtual void sysex(uint32_t length, const uint8_t* data);
    virtual void xgReset();
    virtual void gmReset();
    virtual void gsReset();
    virtual void gsExit();

    // reading state
    virtual void endOfFile();
    virtual void largePause(uint32_t ticks);
    virtual void progress(int percent);
    virtual const uint8_t* peek(uint32_t n);

    // byte access at the position
    int readByte();
    uint32_t read16();
    uint32_t read24();
    uint32_t read32();
    uint32_t readVarLen();
    const uint8_t* readBytes(uint32_t n);
    void skip(uint32_t n);
    int32_t position() const { return position_; }
    void setPosition(int32_t p) {
        if (p >= 0) position_ = p;
    }

    // scanning helpers
    uint32_t sysexLength(uint32_t limit);
    int32_t guessChannel(uint32_t length);
    int32_t seekTrack(int32_t n);

    // time conversions
    void advanceClock(uint32_t delta, uint32_t& ms, uint32_t& remainder);
    uint32_t ticksAtMs(uint32_t ms, uint32_t remainder) const;
    uint32_t ticksToMicros(uint32_t ticks, uint32_t tempo) const;
    uint32_t microsToTicks(uint32_t micros, uint32_t tempo) const;
    // The shortest pause the clock stops at as an hour or more, at the tempo.
    uint32_t hourTicksAt(uint32_t tempo) const;

    // state
    int32_t options() const { return options_; }
    void setOptions(int32_t options) { options_ = options; }
    uint32_t format() const { return format_; }
    int32_t numTracks() const { return numTracks_; }
    // The header's division as it is written, also for a song timed in frames.
    int32_t division() const { return division_; }
    // The ticks that currentTempo() microseconds take: the division, or for a
    // song timed in frames the ticks of its fixed clock rate.
    int32_t clockDivision() const { return clockDivision_; }
    bool timedInFrames() const { return tempoFixed_; }
    int32_t currentTrack() const { return currentTrack_; }
    void setCurrentTrack(int32_t track) { currentTrack_ = track; }
    int32_t trackChannel() const { return trackChannel_; }
    uint32_t trackTime() const { return trackTime_; }
    uint32_t trackTimeMs() const {
        catchUpClock();
        return msAtBase_;
    }
    uint32_t msRemainder() const {
        catchUpClock();
        return remainderAtBase_;
    }
    // Microseconds per clockDivision() ticks: the last tempo event's, or the
    // fixed rate of a song timed in frames, which tempo events do not change.
    uint32_t currentTempo() const { return tempo_; }
    uint32_t chunkLength() const { return chunkLength_; }
    int32_t chunkStart() const { return chunkStart_; }
    int32_t eventStart() const { return eventStart_; }
    int32_t runningStatus() const { return runningStatus_; }
    uint8_t lengthByteCount() const { return lengthByteCount_; }
    bool aborted() const { return abort_; }
    void setAbort(bool on = true) { abort_ = on; }
    void setStopTrack(bool on = true) { stopTrack_ = on; }

protected:
    void resetReaderFields();
    // The division of the header and the clock rate that follows from it.
    void setDivision(int32_t division);
    // Header fields without callbacks; false when no header is there.
    bool findHeader();
    void reportProgress();
    // The delta time before an event; most are one byte in the window.
    uint32_t readDeltaTime() {
        if (inWindow(position_, 1) && *windowAt(position_) < 0x80) {
            lengthByteCount_ = 1;
            return *windowAt(position_++);
        }
        return readVarLen();
    }
    void resetTrackClock() { trackTime_ = clockBaseTick_ = msAtBase_ = remainderAtBase_ = 0; }
    // Moves the track time on; the clock follows when it is asked for.
    void passTicks(uint32_t delta) {
        if (tempo_ != clockTempo_ || uint32_t(division1000_) != clockUnit_ ||
            delta >= clockHourTicks_) [[unlikely]]
            return passTicksSlowly(delta);
        trackTime_ += delta;
    }
    // passTicks for a delta below 1000: no tempo makes that an hour, and a
    // cache that seems to hold without ever being filled means division 0.
    // Cheaper in readTrack's loop than passTicks (bench/NOTES.md has the count).
    void passShortTicks(uint32_t delta) {
        if (tempo_ != clockTempo_ || uint32_t(division1000_) != clockUnit_) [[unlikely]]
            return passTicksSlowly(delta);
        trackTime_ += delta;
    }
    // The channel-message path of the readers' inner loops, defined inline in
    // smf/channel_messages.h. readShortEvent: one channel message at pos, the
    // position, which lies in the window of the view with three bytes behind
    // it; false when a callback moved the reader since or when the event is of
    // another kind, else pos is moved behind the event.
    bool readShortEvent(int32_t& pos, const WindowView& view);
    // True when a callback moved the reader away from pos or moved the window.
    bool movedFrom(int32_t pos, const WindowView& view) const {
        return (uint32_t(position_ ^ pos) | (windowLoads_ ^ view.loads)) != 0;
    }
    bool readChannelMessageAt(const uint8_t* p, int32_t& pos);
    void dispatchChannelMessage(int status, const uint8_t* data);
    // Fast path of peek for bytes already in the window.
    const uint8_t* peekFast(uint32_t n) {
        return inWindow(position_, n) ? windowAt(position_) : peek(n);
    }

    int32_t options_ = 0;
    uint32_t format_ = 0;
    int32_t numTracks_ = 0;
    int32_t division_ = 0;
    int32_t currentTrack_ = 0;
    int32_t trackChannel_ = kNoChannel;
    uint32_t trackTime_ = 0;
    // The millisecond clock of the track, which stood at msAtBase_ (and
    // remainderAtBase_ units of 1/division1000_ ms) at tick clockBaseTick_.
    mutable uint32_t clockBaseTick_ = 0, msAtBase_ = 0, remainderAtBase_ = 0;
    int32_t clockDivision_ = 0;
    int32_t division1000_ = 0;  // clockDivision_ * 1000
    uint32_t tempo_ = 500000;
    bool tempoFixed_ = false;  // timed in frames: tempo events leave the clock alone
    int32_t lastProgress_ = -1;
    int32_t progressLow_ = 0, progressHigh_ = 0;  // positions of the last percentage
    // The tempo split into whole and fractional milliseconds per tick, kept
    // for as long as tempo and division stay.
    uint32_t clockTempo_ = 0, clockUnit_ = 0, clockWhole_ = 0, clockFraction_ = 0;
    uint32_t clockHourTicks_ = 0;
    int32_t runningStatus_ = -1;
    uint32_t chunkLength_ = 0;
    bool stopTrack_ = false;
    bool abort_ = false;
    int32_t chunkStart_ = 0;
    int32_t eventStart_ = 0;
    int32_t position_ = 0;
    uint8_t lengthByteCount_ = 0;

private:
    // What a read of bytes beyond the end of the file reports and does.
    void reportEndOfFile();
    // Up to most bytes at the position, as far as the file has them.
    std::span<const uint8_t> bytesAtPosition(uint32_t most);
    bool readTrackEvents(int32_t stop, int32_t end);
    bool readShortEvents(int32_t stop, int32_t end);
    bool readChannelMessage(int status);
    int32_t readChannelMessageInWindow();
    void controlChange(int status, const uint8_t* data);
    void warnOfInvalidNote(const uint8_t* data);
    void dispatchController(int channel, int controller, int value);
    bool readSysex(int32_t trackEnd);
    void dispatchSysex(uint32_t length, const uint8_t* body);
    bool readSystemCommon(int status);
    bool readMeta(int32_t trackEnd);
    void dispatchMeta(int type, uint32_t length, const uint8_t* data, int32_t trackEnd);
    uint32_t scanForSysexEnd(uint32_t limit);
    void catchUpClock() const {
        if (trackTime_ != clockBaseTick_) foldTicks();
    }
    void foldTicks() const;
    void passTicksSlowly(uint32_t delta);
    void refreshClock();
    void addAtClockRate(uint32_t ticks, uint32_t& ms, uint32_t& remainder) const;
};
