/*
 * Appends events to the builder's current track, drawing time, channel, value and kind from the
 * caller's generator, whose state moves on with each call. The kind is one of twelve equally
 * likely numbers, several of which share a case to make notes more frequent.
 */
#include "tests/support/random_events.h"

void addRandomEvents(SmfBuilder& song, std::mt19937& random, int events) {
    for (int i = 0; i < events; ++i) {
        song.delta(random() % 3 == 0 ? 0 : random() % 200);
        const int channel = int(random() % 16);
        const int value = int(random() % 128);
        switch (random() % 12) {
            case 0:
            case 1:
            case 2:
                // The velocity stays within 1 to 127, since a note-on with velocity 0 counts as a
                // note-off; value 127 gives 1.
                song.noteOn(channel, value, 1 + value % 127);
                break;
            case 3:
            case 4:
                song.noteOn(channel, value, 0);
                break;
            case 5:
                song.noteOff(channel, value, random() % 2 ? 0 : 64);
                break;
            case 6:
                song.control(channel, value, int(random() % 128));
                break;
            case 7:
                song.program(channel, value);
                break;
            case 8:
                random() % 2 ? song.aftertouch(channel, value)
                             : song.polyAftertouch(channel, value, 5);
                break;
            case 9:
                song.pitchBend(channel, int(random() % 16384));
                break;
            case 10:
                // Texts are 90 to 217 bytes long. From 128 on, so from value 38, the length takes
                // two bytes.
                random() % 2 ? song.tempo(300000 + value)
                             : song.text(1, std::string(value + 90, 't'));
                break;
            default:
                song.sysex({0x41, 0x10, uint8_t(value), 0xF7});
        }
    }
}
