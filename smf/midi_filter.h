// A reader that forwards everything it reads to an attached writer through a
// 16-entry channel map. Tools derive from it and override what they change.
#pragma once

#include "smf/midi_reader.h"
#include "smf/midi_writer.h"

// A derived filter changes an event by overriding its callback and calling the version here with
// other values, drops it by not calling on, and adds events by calling more than once or using
// writer_ directly. An override that writes to writer_ itself must check it for null and apply the
// map, which channelTarget does in one step.
class MidiFilter : public MidiReader {
public:
    // The constructors open at once but return no result; isOpen tells afterwards whether there is
    // a stream to read.
    MidiFilter(const char* name, FILE* stream = nullptr);
    explicit MidiFilter(std::span<const uint8_t> bytes);

    // The writer and the map are reset even when the opening then fails.
    bool open(const char* name, FILE* stream, int mode) override;

    // Only the pointer is kept: the filter neither closes nor deletes the writer, which must stay
    // alive while callbacks can still arrive.
    void setWriter(MidiWriter* writer) { writer_ = writer; }
    void detachWriter() { writer_ = nullptr; }
    MidiWriter* attachedWriter() const { return writer_; }
    // A target below 0 drops every channel event of the channel.
    void mapChannel(int channel, int target) { channelMap_[channel & 0x0F] = target; }
    // Gives the target as it was set, below 0 for a dropped channel. Only the low four bits select
    // the entry, so 17 reads that of channel 1.
    int mappedChannel(int channel) const { return channelMap_[channel & 0x0F]; }

    // file structure
    void header(uint32_t format, int32_t tracks, int32_t division) override;
    void trackStart(int32_t track, uint32_t length, int32_t channel) override;
    void trackEnd(int32_t track) override;
    // An override that drops events should still let their delta times through, or later events
    // move earlier.
    void deltaTime(uint32_t ticks) override;

    // raw delivery
    void rawEventInFile(int status, FILE* stream, int32_t offset, uint32_t length) override;
    void rawEvent(int status, uint32_t length, const uint8_t* data) override;

    // meta events
    void metaInFile(int type, FILE* stream, int32_t offset, uint32_t length) override;
    void metaEvent(int type, uint32_t length, const uint8_t* data) override;
    void textEvent(int type, uint32_t length, const char* kind, const uint8_t* data) override;
    void endOfTrack() override;
    void channelPrefix(int channel) override;
    void portPrefix(int port) override;
    void sequenceNumber(int number) override;
    void smpteOffset(int rate, int hours, int minutes, int seconds, int frames,
                     int subframes) override;
    void timeSignature(int numerator, uint32_t denominator, int clocksPerClick,
                       int thirtySecondsPerQuarter) override;
    void tempo(uint32_t microsPerQuarter) override;
    void keySignature(int sharpsFlats, int minor) override;

    // channel messages
    void program(int channel, int program) override;
    // The channel given to these callbacks is the one in the file; mapping happens on forwarding,
    // so an override that calls on with a mapped channel would have it mapped twice.
    void control(int channel, int controller, int value) override;
    void hbank(int channel, int value) override;
    void wheel(int channel, int value) override;
    void breath(int channel, int value) override;
    void foot(int channel, int value) override;
    void portamentoTime(int channel, int value) override;
    void dataEntry(int channel, int value) override;
    void volume(int channel, int value) override;
    void balance(int channel, int value) override;
    void expression(int channel, int value) override;
    void lbank(int channel, int value) override;
    void hold(int channel, int value) override;
    void reverb(int channel, int value) override;
    void chorus(int channel, int value) override;
    void dataInc(int channel, int value) override;
    void dataDec(int channel, int value) override;
    void noteOn(int channel, int note, int velocity) override;
    void noteOff(int channel, int note, int velocity) override;
    void pitchBend(int channel, int value) override;
    void polyAftertouch(int channel, int note, int pressure) override;
    void aftertouch(int channel, int pressure) override;

    // system common and real time
    void songPosition(int value) override;
    void songSelect(int song) override;
    void tuneRequest() override;
    void timingClock() override;
    void startSong() override;
    void continueSong() override;
    void stopSong() override;
    void activeSensing() override;

    // system exclusive
    void sysexInFile(FILE* stream, int32_t offset, uint32_t length) override;
    void sysex(uint32_t length, const uint8_t* data) override;
    void xgReset() override;
    void gmReset() override;
    void gsReset() override;
    void gsExit() override;

protected:
    // The writer and the mapped channel of a channel event; null when it is dropped.
    MidiWriter* channelTarget(int channel, int& mapped) const {
        // Set even when null is returned, so it may be negative then and is of use only with a
        // writer.
        mapped = channelMap_[channel & 0x0F];
        // Null also stands for no writer attached, which spares the callers a second test.
        return mapped >= 0 ? writer_ : nullptr;
    }

    MidiWriter* writer_ = nullptr;
    // Has no initial values here; open fills it, and each constructor goes through open.
    int channelMap_[16];
};
