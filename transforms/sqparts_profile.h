// What one track of a song uses, for sqparts: channels, drum notes,
// programs, controls and other events; and the reader that finds it out.
#pragma once

#include <cstdint>
#include <cstdio>

#include "smf/midi_reader.h"

namespace sqparts {

struct TrackProfile {
    bool channels[16];
    bool drumNotes[16][128];  // drum channels only
    bool programs[16][128];
    bool controls[16];  // controllers, bends, aftertouch; programs too without program split
    bool other;         // meta, system exclusive, system messages

    TrackProfile() { clear(); }
    void clear();
    int channelCount() const;
    int onlyChannel() const;      // the one channel used, -1 when none or several
    bool drumVariety() const;     // some channel has more than one drum note
    bool programVariety() const;  // some channel has more than one program
    void print(FILE* out, int32_t track) const;
};

struct ScanSettings {
    const bool* drumChannels;  // 16 flags
    bool programSplit;
    const char* source;  // for messages
};

class PartsScanner : public MidiReader {
public:
    PartsScanner(const char* name, const ScanSettings& settings, TrackProfile& profile);

    // Reads the header and the tracks up to the given one, profiling that one.
    bool profileTrack(int32_t track);

    void error(const char* message) override;
    void trackStart(int32_t track, uint32_t length, int32_t channel) override;
    void trackEnd(int32_t track) override;
    void rawEvent(int status, uint32_t length, const uint8_t* data) override;
    void rawEventInFile(int status, FILE* stream, int32_t offset, uint32_t length) override;
    void program(int channel, int program) override;
    void control(int channel, int controller, int value) override;
    void noteOn(int channel, int note, int velocity) override;
    void noteOff(int channel, int note, int velocity) override;
    void pitchBend(int channel, int value) override;
    void polyAftertouch(int channel, int note, int pressure) override;
    void aftertouch(int channel, int pressure) override;

private:
    bool profiling() const { return currentTrack() == track_; }
    void note(int channel, int note, bool on);
    void useControls(int channel);

    const ScanSettings& settings_;
    TrackProfile& profile_;
    int32_t track_ = 0;
    int program_[16];
};

// Reads the header and tracks 1..track of a file; the tracks before the
// given one are skipped at their start by the reader's trackStart.
bool readUpToTrack(MidiReader& reader, int32_t track);

// The end of a track is not content: the writer ends every track itself.
inline bool isEndOfTrack(int status, uint32_t length, const uint8_t* data) {
    return status == 0xFF && length >= 2 && data[0] == 0x2F && data[1] == 0x00;
}

}  // namespace sqparts
