// Copies a song for playback: a reset at the start of track 1, and
// optionally without system exclusive or bank select.
#pragma once

#include "smf/midi_filter.h"

namespace app {

enum class ResetKind { None = 0, Gm = 1, Gs = 2, Xg = 3 };

class PlayFilter : public MidiFilter {
public:
    PlayFilter(const char* path, ResetKind reset, bool dropSysex, bool dropBankSelect);

    void error(const char* message) override;
    void warning(const char* message) override;
    void trackStart(int32_t track, uint32_t length, int32_t channel) override;
    void sysexInFile(FILE* stream, int32_t offset, uint32_t length) override;
    void sysex(uint32_t length, const uint8_t* data) override;
    void control(int channel, int controller, int value) override;
    void hbank(int channel, int value) override;
    void lbank(int channel, int value) override;

private:
    ResetKind reset_;
    bool dropSysex_;
    bool dropBankSelect_;
};

}  // namespace app
