#include "app/core/play_filter.h"

namespace app {

PlayFilter::PlayFilter(const char* path, ResetKind reset, bool dropSysex, bool dropBankSelect)
    : MidiFilter(path), reset_(reset), dropSysex_(dropSysex), dropBankSelect_(dropBankSelect) {
    // Reset messages in the file arrive as plain system exclusive, so they
    // are dropped with the rest.
    setOptions(OPT_PLAIN_SYSEX);
}

// The caller judges the copy by readFile; a damaged song is played as it is.
void PlayFilter::error(const char*) {
    setAbort();
}
void PlayFilter::warning(const char*) {}

void PlayFilter::trackStart(int32_t track, uint32_t length, int32_t channel) {
    MidiFilter::trackStart(track, length, channel);
    if (!writer_ || track != 1) return;
    switch (reset_) {
        case ResetKind::Gm:
            writer_->gmReset();
            break;
        case ResetKind::Gs:
            writer_->gsReset();
            break;
        case ResetKind::Xg:
            writer_->xgReset();
            break;
        case ResetKind::None:
            break;
    }
}

void PlayFilter::sysexInFile(FILE* stream, int32_t offset, uint32_t length) {
    if (!dropSysex_) MidiFilter::sysexInFile(stream, offset, length);
}
void PlayFilter::sysex(uint32_t length, const uint8_t* data) {
    if (!dropSysex_) MidiFilter::sysex(length, data);
}
void PlayFilter::control(int channel, int controller, int value) {
    if (dropBankSelect_ && (controller == 0 || controller == 32)) return;
    MidiFilter::control(channel, controller, value);
}
void PlayFilter::hbank(int channel, int value) {
    if (!dropBankSelect_) MidiFilter::hbank(channel, value);
}
void PlayFilter::lbank(int channel, int value) {
    if (!dropBankSelect_) MidiFilter::lbank(channel, value);
}

}  // namespace app
