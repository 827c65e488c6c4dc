// The channel messages as the readers' inner loops parse them: inline, so
// that the loop of each reader keeps its position in a register across them.
// Only the readers' own sources include this.
#pragma once

#include <array>
#include <cstdint>

#include "smf/midi_reader.h"
#include "smf/status_bytes.h"

namespace channel_messages {

// The controllers that have a callback of their own; all others go to control.
using ControllerCallback = void (MidiReader::*)(int channel, int value);
inline constexpr auto kControllerCallbacks = [] {
    std::array<ControllerCallback, 256> callbacks{};
    callbacks[0] = &MidiReader::hbank;
    callbacks[1] = &MidiReader::wheel;
    callbacks[2] = &MidiReader::breath;
    callbacks[4] = &MidiReader::foot;
    callbacks[5] = &MidiReader::portamentoTime;
    callbacks[6] = &MidiReader::dataEntry;
    callbacks[7] = &MidiReader::volume;
    callbacks[10] = &MidiReader::balance;
    callbacks[11] = &MidiReader::expression;
    callbacks[32] = &MidiReader::lbank;
    callbacks[64] = &MidiReader::hold;
    callbacks[91] = &MidiReader::reverb;
    callbacks[93] = &MidiReader::chorus;
    callbacks[96] = &MidiReader::dataInc;
    callbacks[97] = &MidiReader::dataDec;
    callbacks[100] = &MidiReader::lowRpn;
    callbacks[101] = &MidiReader::highRpn;
    return callbacks;
}();

}  // namespace channel_messages

// One channel message at pos, unless a callback moved the reader or the
// event is of another kind; true when it was read, pos then behind it.
__attribute__((always_inline)) inline bool MidiReader::readShortEvent(int32_t& pos,
                                                                      const WindowView& view) {
    if ((uint32_t(position_ ^ pos) | (windowLoads_ ^ view.loads) | abort_) != 0) return false;
    return readChannelMessageAt(view.at(pos), pos);
}

// A channel message at p, the byte of the position pos in the window, with
// three bytes there; true when it was one, pos then behind it.
__attribute__((always_inline)) inline bool MidiReader::readChannelMessageAt(const uint8_t* p,
                                                                            int32_t& pos) {
    uint32_t status = *p;
    uint32_t statusLength = 1;
    if (status < 0x80) {
        status = uint32_t(runningStatus_);  // none (-1) is no channel status either
        statusLength = 0;
    }
    if (status - 0x80 >= 0x70) return false;
    eventStart_ = pos;
    runningStatus_ = int32_t(status);
    pos += int32_t(statusLength + channelDataLength(status));
    position_ = pos;
    dispatchChannelMessage(int(status), p + statusLength);
    return true;
}

__attribute__((always_inline)) inline void MidiReader::dispatchChannelMessage(int status,
                                                                              const uint8_t* data) {
    const int channel = status & 0x0F;
    switch (status >> 4) {  // dense cases: one jump through a table
        case 0x8:
        case 0x9:
            if ((data[0] | data[1]) & 0x80) warnOfInvalidNote(data);
            if (options_ & OPT_RAW_NOTES)
                rawEvent(status, 2, data);
            else if (status >= 0x90 && data[1] > 0)
                noteOn(channel, data[0], data[1]);
            else
                noteOff(channel, data[0], data[1]);
            break;
        case 0xA:
            if (options_ & OPT_RAW_POLY_AFTERTOUCH)
                rawEvent(status, 2, data);
            else
                polyAftertouch(channel, data[0], data[1]);
            break;
        case 0xB:
            // Most controllers go straight to control.
            if (data[1] < 0x80 && !(options_ & OPT_RAW_CONTROLS) &&
                ((options_ & OPT_GENERIC_CONTROLS) ||
                 !channel_messages::kControllerCallbacks[data[0]]))
                control(channel, data[0], data[1]);
            else
                controlChange(status, data);
            break;
        case 0xC:
            if (data[0] >= 0x80) warning("invalid program used");
            if (options_ & OPT_RAW_PROGRAMS)
                rawEvent(status, 1, data);
            else
                program(channel, data[0]);
            break;
        case 0xD:
            if (options_ & OPT_RAW_AFTERTOUCH)
                rawEvent(status, 1, data);
            else
                aftertouch(channel, data[0]);
            break;
        default:  // 0xE
            if (options_ & OPT_RAW_PITCHBEND)
                rawEvent(status, 2, data);
            else
                pitchBend(channel, data[0] + 128 * data[1]);
            break;
    }
}
