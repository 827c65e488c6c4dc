// A reader that writes every callback down as one line of text with the
// track and its absolute tick, so tests compare whole songs at once. It comes
// over the plain reader and over the song-time reader, so both can be compared.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "smf/midi_parallel_reader.h"
#include "smf/midi_reader.h"

template <class Reader>
class BasicEventRecorder : public Reader {
public:
    explicit BasicEventRecorder(const std::string& path, int32_t options = 0);
    explicit BasicEventRecorder(std::span<const uint8_t> bytes, int32_t options = 0);

    std::vector<std::string> lines;     // "1 480 noteOn 0 60 100"
    std::vector<std::string> messages;  // "error: ..." and "warning: ..."
    bool withTrackNumbers = true;       // off: merged and split files compare by tick only
    // On: every line and message ends with " @event start:position", and delta
    // times and progress are lines too, so two readings compare in full.
    bool withReadingState = false;

    void error(const char* message) override;
    void warning(const char* message) override;
    void header(uint32_t format, int32_t tracks, int32_t division) override;
    void trackStart(int32_t track, uint32_t length, int32_t channel) override;
    void trackEnd(int32_t track) override;
    void rawEventInFile(int status, FILE* stream, int32_t offset, uint32_t length) override;
    void rawEvent(int status, uint32_t length, const uint8_t* data) override;
    void metaInFile(int type, FILE* stream, int32_t offset, uint32_t length) override;
    void metaEvent(int type, uint32_t length, const uint8_t* data) override;
    void textEvent(int type, uint32_t length, const char* kind, const uint8_t* data) override;
    void endOfTrack() override;
    void channelPrefix(int channel) override;
    void portPrefix(int port) override;
    void sequenceNumber(int number) override;
    void smpteOffset(int rate, int hours, int minutes, int seconds, int frames,
                     int subframes) override;
    void timeSignature(int numerator, uint32_t denominator, int clocks, int notes) override;
    void tempo(uint32_t micros) override;
    void keySignature(int sharpsFlats, int minor) override;
    void program(int channel, int program) override;
    void control(int channel, int controller, int value) override;
    void pitchBendRange(int channel, int semitones) override;
    void noteOn(int channel, int note, int velocity) override;
    void noteOff(int channel, int note, int velocity) override;
    void pitchBend(int channel, int value) override;
    void polyAftertouch(int channel, int note, int pressure) override;
    void aftertouch(int channel, int pressure) override;
    void songPosition(int value) override;
    void songSelect(int song) override;
    void tuneRequest() override;
    void timingClock() override;
    void startSong() override;
    void continueSong() override;
    void stopSong() override;
    void activeSensing() override;
    void sysexInFile(FILE* stream, int32_t offset, uint32_t length) override;
    void sysex(uint32_t length, const uint8_t* data) override;
    void xgReset() override;
    void gmReset() override;
    void gsReset() override;
    void gsExit() override;
    void endOfFile() override;
    void largePause(uint32_t ticks) override;
    void deltaTime(uint32_t ticks) override;
    void progress(int percent) override;

private:
    void add(const std::string& what);
    void push(std::vector<std::string>& to, std::string line) const;
};

using EventRecorder = BasicEventRecorder<MidiReader>;
using ParallelEventRecorder = BasicEventRecorder<MidiParallelReader>;

// The lines with the chunk lengths of "trackStart" left out: copies that
// encode the same events differently (running status) compare equal.
std::vector<std::string> withoutChunkLengths(std::vector<std::string> lines);

// Every event of a file, as lines; readOk tells whether readFile succeeded.
std::vector<std::string> recordEvents(const std::string& path, int32_t options = 0,
                                      bool* readOk = nullptr, bool withTrackNumbers = true);
// The same for bytes in memory.
std::vector<std::string> recordEvents(std::span<const uint8_t> bytes, int32_t options = 0,
                                      bool* readOk = nullptr, bool withTrackNumbers = true);
