#include "text/channel_check.h"

ChannelCheck::ChannelCheck(const char* name) : MidiReader(name, nullptr) {
    // Channel messages arrive as raw bytes; meta events as usual, for the tempo.
    setOptions(OPT_RAW_NOTES | OPT_RAW_POLY_AFTERTOUCH | OPT_RAW_CONTROLS | OPT_RAW_PROGRAMS |
               OPT_RAW_AFTERTOUCH | OPT_RAW_PITCHBEND | OPT_PLAIN_SYSEX);
    headerRead_ = isOpen() && readHeader();
}

std::optional<ChannelCheck::Verdict> ChannelCheck::check(int32_t track, int32_t offset,
                                                         uint32_t tempo) {
    if (!headerRead_) return std::nullopt;
    position_ = offset;
    tempo_ = tempo;
    currentTrack_ = track;
    abort_ = stopTrack_ = false;
    if (!readTrack(track)) return std::nullopt;
    return verdict_;
}

void ChannelCheck::trackStart(int32_t, uint32_t, int32_t channel) {
    verdict_ = {channel, false};
}

// The channel events the writer prints with a channel; those with data
// bytes beyond 7 bits it prints as raw bytes.
void ChannelCheck::rawEvent(int status, uint32_t length, const uint8_t* data) {
    if (status < 0x80 || status > 0xEF || verdict_.guess < 0) return;
    bool withChannel = true;
    switch (status & 0xF0) {
        case 0x80:
        case 0x90:
            withChannel = length >= 1 && data[0] <= 127;
            break;
        case 0xA0:
            withChannel = length >= 2 && data[1] <= 127;
            break;
        case 0xD0:
            withChannel = length >= 1 && data[0] <= 127;
            break;
        case 0xE0:
            withChannel = length >= 2 && data[0] + 128 * data[1] <= 16383;
            break;
        default:
            break;
    }
    if (withChannel && (status & 0x0F) != verdict_.guess) verdict_.otherChannels = true;
}
