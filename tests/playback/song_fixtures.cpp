/*
 * Builds a three-track song byte by byte, together with the messages a player must send for it and
 * the millisecond of each. The song and the expected list are written out separately by hand, in
 * ticks, and msAt turns those ticks into times, so a change to one track needs the matching entry
 * changed as well.
 */
#include "tests/playback/song_fixtures.h"

namespace fixtures {

uint32_t msAt(uint32_t tick, const std::vector<TempoChange>& tempi, int division) {
    uint64_t micros1000 = 0;  // microseconds times the division
    uint32_t tempo = 500000, from = 0;
    for (const TempoChange& change : tempi) {
        // A change at the tick asked for has not yet taken up any time, so it is left out: tick
        // 100 is 100 * 612345 / 96000 = 637 ms, whatever tempo starts there.
        if (change.tick >= tick) break;
        micros1000 += uint64_t(change.tick - from) * tempo;
        from = change.tick;
        tempo = change.micros;
    }
    micros1000 += uint64_t(tick - from) * tempo;
    return uint32_t(micros1000 / (uint64_t(division) * 1000));
}

ThreeTrackSong threeTrackSong() {
    // Tempi that do not divide into whole milliseconds per tick, so a clock
    // that drops fractions drifts visibly.
    const std::vector<TempoChange> tempi = {{0, 612345}, {100, 433333}, {250, 1000001}};
    SmfBuilder song(1, kDivision);
    song.track()
        .tempo(612345)
        .delta(100)
        .tempo(433333)
        .delta(150)
        .tempo(1000001)
        .delta(200)
        .endOfTrack();
    song.track()
        .program(0, 5)
        .noteOn(0, 60, 100)
        .delta(100)
        .noteOn(3, 64, 90)
        .delta(50)
        .noteOff(0, 60)
        .delta(7)
        .control(3, 64, 127)
        .pitchBend(3, 0x2345)
        .delta(193)
        .noteOff(3, 64)
        .endOfTrack();
    song.track()
        .delta(100)
        .sysex({0x7E, 0x7F, 0x09, 0x01, 0xF7})
        .noteOn(9, 36, 127)
        .delta(300)
        .noteOff(9, 36)
        .endOfTrack();

    ThreeTrackSong result;
    result.bytes = song.bytes();
    auto add = [&](uint32_t tick, Bytes bytes) {
        result.expected.push_back({msAt(tick, tempi), std::move(bytes)});
    };
    add(0, {0xC0, 5});
    add(0, {0x90, 60, 100});
    add(100, {0x93, 64, 90});
    add(100, {0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7});
    add(100, {0x99, 36, 127});
    add(150, {0x80, 60, 0});
    add(157, {0xB3, 64, 127});
    // The bend 0x2345 goes out low seven bits first: 0x2345 & 0x7F is 0x45, and 0x2345 >> 7 is
    // 0x46.
    add(157, {0xE3, 0x45, 0x46});
    add(350, {0x83, 64, 0});
    add(400, {0x89, 36, 0});
    result.lengthMs = msAt(450, tempi);
    return result;
}

}  // namespace fixtures
