// Writes a Standard MIDI File event by event: encodes, applies running status
// to note messages, ends each track and fixes track lengths and the header's
// track count in place.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <span>

#include "smf/midi_file_buffer.h"
#include "smf/reset_messages.h"
#include "smf/varlen.h"

class MidiWriter : public MidiFileBuffer {
public:
    explicit MidiWriter(const char* name);
    // Writes into a stream opened for writing, which stays open afterwards.
    explicit MidiWriter(FILE* stream);

    // virtual operations, in their fixed order
    ~MidiWriter() override;
    bool open(const char* name, FILE* stream, int mode) override;
    void close() override;
    void error(const char* message) override;
    void warning(const char* message) override;
    virtual void channelPrefix(int channel);
    virtual void portPrefix(int port);
    virtual void sequenceNumber(int number);
    virtual void smpteOffset(int rate, int hours, int minutes, int seconds, int frames,
                             int subframes);
    virtual void keySignature(int sharpsFlats, int minor);
    virtual void largePause(uint32_t ticks);

    // file structure
    void header(int format, int tracks, int division);
    // Extra header bytes behind the division; the length field grows with them.
    void headerExtra(const uint8_t* data, uint32_t length);
    void startTrack();
    void endTrack();
    // A whole track chunk as another writer made it ("MTrk", its length, its
    // events), appended as the next track.
    void appendTrack(std::span<const uint8_t> chunk);
    uint32_t addDelta(uint32_t ticks) {
        if (ticks > 16777215) [[unlikely]]
            largePause(ticks);
        pendingDelta_ += ticks;
        trackTime_ += ticks;
        return trackTime_;
    }
    void dropDelta();

    // channel messages
    void noteOn(int channel, int note, int velocity) {
        writeChannelEvent(0x90 | (channel & 0x0F), note, velocity);
    }
    void noteOff(int channel, int note, int velocity) {
        // After a note-on, a note-off of velocity 0 is a note-on of velocity 0
        // and shares its status.
        const bool afterNoteOn = uint32_t(runningStatus_ - 0x90) < 0x10;
        const int base = velocity == 0 && afterNoteOn ? 0x90 : 0x80;
        writeChannelEvent(base | (channel & 0x0F), note, velocity);
    }
    void polyAftertouch(int channel, int note, int pressure) {
        writeChannelEvent(0xA0 | (channel & 0x0F), note, pressure);
    }
    void control(int channel, int controller, int value) {
        writeChannelEvent(0xB0 | (channel & 0x0F), controller, value);
    }
    void hbank(int channel, int value) { control(channel, 0, value); }
    void wheel(int channel, int value) { control(channel, 1, value); }
    void breath(int channel, int value) { control(channel, 2, value); }
    void foot(int channel, int value) { control(channel, 4, value); }
    void portamentoTime(int channel, int value) { control(channel, 5, value); }
    void dataEntry(int channel, int value) { control(channel, 6, value); }
    void volume(int channel, int value) { control(channel, 7, value); }
    void balance(int channel, int value) { control(channel, 10, value); }
    void expression(int channel, int value) { control(channel, 11, value); }
    void lbank(int channel, int value) { control(channel, 32, value); }
    void hold(int channel, int value) { control(channel, 64, value); }
    void reverb(int channel, int value) { control(channel, 91, value); }
    void chorus(int channel, int value) { control(channel, 93, value); }
    void dataInc(int channel, int value) { control(channel, 96, value); }
    void dataDec(int channel, int value) { control(channel, 97, value); }
    void lowRpn(int channel, int value) { control(channel, 100, value); }
    void highRpn(int channel, int value) { control(channel, 101, value); }
    void pitchBendRange(int channel, int semitones);
    void program(int channel, int program) { writeChannelEvent(0xC0 | (channel & 0x0F), program); }
    void aftertouch(int channel, int pressure) {
        writeChannelEvent(0xD0 | (channel & 0x0F), pressure);
    }
    void pitchBend(int channel, int value) {
        writeChannelEvent(0xE0 | (channel & 0x0F), value, value >> 7);
    }

    // system common and real time
    void songPosition(int value);
    void songSelect(int song);
    void tuneRequest() { writeStatusOnly(0xF6); }
    void timingClock() { writeStatusOnly(0xF8); }
    void startSong() { writeStatusOnly(0xFA); }
    void continueSong() { writeStatusOnly(0xFB); }
    void stopSong() { writeStatusOnly(0xFC); }
    void activeSensing() { writeStatusOnly(0xFE); }

    // meta events
    void meta(int type, uint32_t length, const uint8_t* data);
    void metaFromFile(int type, FILE* stream, int32_t offset, uint32_t length);
    void tempo(uint32_t microsPerQuarter);
    void timeSignature(int numerator, uint32_t denominator, int clocksPerClick,
                       int thirtySecondsPerQuarter);
    void endOfTrack();

    // system exclusive
    void sysex(uint32_t length, const uint8_t* data);
    void sysexFromFile(FILE* stream, int32_t offset, uint32_t length);
    // The whole body as given, closed with F7: for bytes that may hold F7
    // themselves, such as text carried in a system-exclusive message.
    void sysexWhole(uint32_t length, const uint8_t* body);
    void gmReset();
    void gsReset();
    void gsExit();
    void xgReset();

    // raw events as the reader delivers them
    void rawEvent(int status, uint32_t length, const uint8_t* data);
    void rawEventFromFile(int status, FILE* stream, int32_t offset, uint32_t length);

    // low-level output at the position
    void writeByte(int b) {
        if (uint8_t* room = roomAtEnd(1)) {
            *room = uint8_t(b);
            return commitRoom(room + 1);
        }
        writeByteSlowly(b);
    }
    void write16(uint32_t v);
    void write24(uint32_t v);
    void write32(uint32_t v);
    void writeVarLen(uint32_t v);
    void writeBytes(const uint8_t* data, uint32_t length) {
        if (length == 0) return;
        if (uint8_t* room = roomAtEnd(length)) {
            std::memcpy(room, data, length);
            return commitRoom(room + length);
        }
        writeBytesSlowly(data, length);
    }
    void setPosition(int32_t p) { position_ = p; }
    int32_t position() const { return position_; }

    // state
    uint32_t trackTime() const { return trackTime_; }
    uint32_t pendingDelta() const { return pendingDelta_; }
    int32_t tracksStarted() const { return tracksStarted_; }
    bool trackOpen() const { return trackChunkStart_ > 0; }
    uint32_t division() const { return division_; }

private:
    // The most an event without a body takes: delta time, status, two data bytes.
    static constexpr uint32_t kLongestShortEvent = kMaxVarLenBytes + 3;

    void complete();
    void writeReset(ResetMessage message);
    void beginEvent(int status);  // pending delta, then the status by the running-status rule
    // Copies length bytes from a stream, keeping its position; missing bytes become 0.
    void copyFromStream(FILE* stream, int32_t offset, uint32_t length);
    void writeByteSlowly(int b);
    void writeBytesSlowly(const uint8_t* data, uint32_t length);

    // Writing mostly goes on at the end of the window: room for n bytes
    // there, or null when the window must move first.
    uint8_t* roomAtEnd(uint32_t n) const {
        const bool atEnd = uint32_t(position_) == windowOffset_ + windowLength_;
        return atEnd && bufferSize_ - windowLength_ >= n ? buffer_ + windowLength_ : nullptr;
    }
    // The bytes put into the room up to end join the window.
    void commitRoom(const uint8_t* end) {
        const uint32_t n = uint32_t(end - (buffer_ + windowLength_));
        windowLength_ += n;
        position_ += int32_t(n);
        if (position_ > fileSize_) fileSize_ = position_;
    }
    // A delta beyond 28 bits has no encoding; the longest one is nearer the
    // truth than the low bits alone.
    static uint32_t clampedDelta(uint32_t delta) { return delta < kMaxVarLen ? delta : kMaxVarLen; }
    // An event of a status and its data bytes, written at the end of the
    // window where it has the room, else through the general path. A data
    // byte has 7 bits: a higher one would read back as a status and take the
    // rest of the track with it. The fields are read before the bytes are
    // stored, since a byte store may alias any of them.
    template <class... Data>
    __attribute__((always_inline)) void writeChannelEvent(uint32_t status, Data... data) {
        const uint32_t length = windowLength_;
        const uint32_t position = uint32_t(position_);
        const uint32_t delta = pendingDelta_;
        // Running status only for note messages, so that every other event
        // stands alone.
        const uint32_t statusBytes = status != uint32_t(runningStatus_) || status > 0x9F;
        if (position != windowOffset_ + length || bufferSize_ - length < kLongestShortEvent)
            [[unlikely]] {
            const uint8_t bytes[] = {uint8_t(status), uint8_t(data)...};
            return writeShortEventSlowly(bytes, sizeof...(data));
        }
        pendingDelta_ = 0;
        runningStatus_ = int32_t(status);
        uint8_t* p = buffer_ + length;
        uint32_t n = 1;
        if (delta < 0x80) [[likely]]
            p[0] = uint8_t(delta);
        else
            n = encodeVarLen(clampedDelta(delta), std::span<uint8_t, kMaxVarLenBytes>(p, 4));
        p[n] = uint8_t(status);  // overwritten by the data when running status holds
        n += statusBytes;
        ((p[n++] = uint8_t(data & 0x7F)), ...);
        windowLength_ = length + n;
        position_ = int32_t(position + n);
        if (position_ > fileSize_) fileSize_ = position_;
    }
    // The status and count data bytes behind it, through the window.
    void writeShortEventSlowly(const uint8_t* statusAndData, uint32_t count);
    void writeStatusOnly(uint32_t status) { writeChannelEvent(status); }

    int32_t trackChunkStart_ = -1;
    int32_t position_ = 0;
    int32_t reserved_ = -1;
    int32_t tracksStarted_ = 0;
    int32_t runningStatus_ = -1;
    bool endOfTrackWritten_ = false;
    uint32_t pendingDelta_ = 0;
    uint32_t trackTime_ = 0;
    uint32_t division_ = 0;
};
