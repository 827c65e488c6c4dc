/*
 * Builds a whole song from a seed and a shape. randomSong draws every choice from one Dice, passed
 * by reference down to the functions that add a single event, so one more or one fewer draw
 * anywhere changes all that follows. randomShape draws the shape itself from a seed.
 */
#include "tests/support/random_song.h"

#include <random>
#include <string>

namespace {

// mt19937 gives the same numbers everywhere; the standard distributions do not.
class Dice {
public:
    explicit Dice(uint32_t seed) : engine_(seed) {}
    // Gives 0 to n - 1; n must be above 0, as it is the divisor.
    int below(int n) { return int(engine_() % uint32_t(n)); }
    bool chance(int percent) { return below(100) < percent; }

private:
    std::mt19937 engine_;
};

void channelMessage(SmfBuilder& s, Dice& dice, int channel) {
    switch (dice.below(8)) {
        case 0:
            s.noteOff(channel, dice.below(128), dice.below(128));
            break;
        case 1:
            s.polyAftertouch(channel, dice.below(128), dice.below(128));
            break;
        case 2:
            // Controllers stop at 119 because 120 to 127 are channel mode messages.
            s.control(channel, dice.below(120), dice.below(128));
            break;
        case 3:
            s.program(channel, dice.below(128));
            break;
        case 4:
            s.aftertouch(channel, dice.below(128));
            break;
        case 5:
            s.pitchBend(channel, dice.below(16384));
            break;
        default:
            // Never velocity 0, which would mean a note-off.
            s.noteOn(channel, dice.below(128), 1 + dice.below(127));
            break;
    }
}

void metaEvent(SmfBuilder& s, Dice& dice) {
    switch (dice.below(5)) {
        case 0:
            s.tempo(200000 + uint32_t(dice.below(800000)));
            break;
        case 1:
            s.timeSignature(1 + dice.below(12), dice.below(5));
            break;
        case 2:
            s.keySignature(dice.below(15) - 7, dice.below(2));
            break;
        case 3:
            s.meta(0x7F, {0x00, 0x00, 0x41, uint8_t(dice.below(128))});
            break;
        default:
            s.text(1 + dice.below(7), "t" + std::to_string(dice.below(1000)));
            break;
    }
}

void sysexEvent(SmfBuilder& s, Dice& dice) {
    Bytes body;
    // The length is drawn once, 0 to 11. Data bytes stay below 128, so none can be taken for a
    // status byte or the closing F7.
    for (int i = dice.below(12); i > 0; --i) body.push_back(uint8_t(dice.below(128)));
    body.push_back(0xF7);
    s.sysex(body);
}

void fillTrack(SmfBuilder& s, Dice& dice, const SongShape& shape, int channel) {
    for (int e = 0; e < shape.eventsPerTrack; ++e) {
        // Four events in ten get no delta at all. The rest mostly stay below 200, where lengths of
        // one and two bytes both occur; one in twenty draws from below 20000, and from 16384 on a
        // delta takes three bytes.
        if (dice.chance(60)) s.delta(uint32_t(dice.below(dice.chance(5) ? 20000 : 200)));
        // With meta or sysex off the dice is not thrown for it, so the same seed then gives quite
        // different events.
        if (shape.meta && dice.chance(8))
            metaEvent(s, dice);
        else if (shape.sysex && dice.chance(4))
            sysexEvent(s, dice);
        else
            channelMessage(s, dice, dice.chance(80) ? channel : dice.below(16));
    }
}

}  // namespace

Bytes randomSong(uint32_t seed, const SongShape& shape) {
    Dice dice(seed);
    SmfBuilder s(shape.format, shape.division);
    s.runningStatus(shape.runningStatus);
    // Format 0 holds a single track, whatever the shape says.
    const int tracks = shape.format == 0 ? 1 : shape.tracks;
    for (int t = 0; t < tracks; ++t) {
        if (t > 0) s.track();
        // Channels repeat after 16 tracks: track 16 is on channel 0 again.
        fillTrack(s, dice, shape, t % 16);
    }
    return s.bytes();
}

SongShape randomShape(uint32_t seed) {
    // The changed seed keeps the shape from using the same numbers as randomSong does with the
    // plain one.
    Dice dice(seed ^ 0x5EEDu);
    SongShape shape;
    shape.format = dice.chance(30) ? 0 : 1;
    shape.tracks = 1 + dice.below(dice.chance(20) ? 40 : 6);
    // May be 0, which leaves the tracks without random events.
    shape.eventsPerTrack = dice.below(120);
    const int divisions[] = {24, 96, 120, 192, 384, 480, 960, 1024};
    shape.division = divisions[dice.below(8)];
    shape.runningStatus = dice.chance(50);
    shape.sysex = dice.chance(60);
    shape.meta = dice.chance(80);
    return shape;
}
