// Writes a Standard MIDI File event by event: encodes, applies running status
// to note messages, ends each track and fixes track lengths and the header's
// track count in place.
#pragma once

#include <cstdint>
#include <cstdio>

#include "smf/midi_file_buffer.h"
#include "smf/reset_messages.h"

class MidiWriter : public MidiFileBuffer {
public:
    explicit MidiWriter(const char* name);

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
    uint32_t addDelta(uint32_t ticks);
    void dropDelta();

    // channel messages
    void noteOn(int channel, int note, int velocity);
    void noteOff(int channel, int note, int velocity);
    void polyAftertouch(int channel, int note, int pressure);
    void control(int channel, int controller, int value);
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
    void program(int channel, int program);
    void aftertouch(int channel, int pressure);
    void pitchBend(int channel, int value);

    // system common and real time
    void songPosition(int value);
    void songSelect(int song);
    void tuneRequest() { beginEvent(0xF6); }
    void timingClock() { beginEvent(0xF8); }
    void startSong() { beginEvent(0xFA); }
    void continueSong() { beginEvent(0xFB); }
    void stopSong() { beginEvent(0xFC); }
    void activeSensing() { beginEvent(0xFE); }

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
    void writeByte(int b);
    void write16(uint32_t v);
    void write24(uint32_t v);
    void write32(uint32_t v);
    void writeVarLen(uint32_t v);
    void writeBytes(const uint8_t* data, uint32_t length);
    void setPosition(int32_t p) { position_ = p; }
    int32_t position() const { return position_; }

    // state
    uint32_t trackTime() const { return trackTime_; }
    uint32_t pendingDelta() const { return pendingDelta_; }
    int32_t tracksStarted() const { return tracksStarted_; }
    bool trackOpen() const { return trackChunkStart_ > 0; }
    uint32_t division() const { return division_; }

private:
    void complete();
    void writeReset(ResetMessage message);
    void beginEvent(int status);  // pending delta, then the status by the running-status rule
    // A data byte has 7 bits: a higher one would read back as a status and
    // take the rest of the track with it.
    void writeData(int b) { writeByte(b & 0x7F); }
    // Copies length bytes from a stream, keeping its position; missing bytes become 0.
    void copyFromStream(FILE* stream, int32_t offset, uint32_t length);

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
