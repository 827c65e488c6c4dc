// velutto-fuzz-seeds DIR: writes the seed corpus, small songs and damaged files.
#include <algorithm>
#include <cstdio>
#include <string>

#include "tests/support/random_song.h"
#include "tests/support/smf_builder.h"

namespace {

void seed(const std::string& dir, const char* name, const Bytes& bytes) {
    writeFile(dir + "/" + name, bytes);
}

SmfBuilder song() {
    SmfBuilder s(1, 96);
    s.text(3, "Tempo").tempo(500000).timeSignature(4, 2).keySignature(1, 0);
    // Controllers 101 and 100 at 0 select the pitch bend range and 6 then sets it to 2 semitones,
    // so their order matters. The bend of 9000 is 808 above the centre, 8192.
    s.track()
        .text(3, "Piano")
        .program(0, 1)
        .control(0, 7, 100)
        .control(0, 101, 0)
        .control(0, 100, 0)
        .control(0, 6, 2)
        .noteOn(0, 60, 100)
        .delta(96)
        .noteOff(0, 60)
        .text(5, "la")
        .noteOn(0, 64, 90)
        .delta(48)
        .pitchBend(0, 9000)
        .delta(48)
        .noteOff(0, 64);
    // Channel 9, counted from 0, is the percussion channel 10 of General MIDI. In karaoke texts a
    // leading slash starts a new line, and "lo" continues the word.
    s.track()
        .sysex({0x7E, 0x7F, 0x09, 0x01, 0xF7})
        .noteOn(9, 36, 127)
        .delta(10)
        .noteOff(9, 36)
        .text(1, "@KMIDI KARAOKE FILE")
        .text(1, "/Hel")
        .text(1, "lo");
    return s;
}

// What the repair tool meets: old headers, files run together, lost ends,
// bytes a text transfer changed.
void damagedSeeds(const std::string& dir, const Bytes& full) {
    Bytes old = full;
    // Four bytes replace the four of "MThd", so everything behind them keeps its place.
    std::copy_n("SNio", 4, old.begin());
    seed(dir, "old-header.mid", old);
    Bytes twice = full;
    twice.insert(twice.end(), full.begin(), full.end());
    seed(dir, "two-files.mid", twice);
    seed(dir, "no-end-of-track.mid",
         SmfBuilder(1, 96).noteOn(0, 60, 1).noEndOfTrack().track().noteOn(1, 60, 1).bytes());
    Bytes crlf;
    // The chunk lengths stay as they were, so each added byte pushes the data behind it out of
    // place. The delta of 10 in song() is such a byte, 0x0A.
    for (uint8_t byte : full) {
        if (byte == '\n') crlf.push_back('\r');
        crlf.push_back(byte);
    }
    seed(dir, "crlf.mid", crlf);
    Bytes garbage = full;
    // Offset 30 is past the 14 bytes of the header chunk and the 8 of the track's tag and length,
    // so the garbage lands 8 bytes into the first track, whose length does not count it.
    garbage.insert(garbage.begin() + 30, {0xDE, 0xAD, 0xBE, 0xEF});
    seed(dir, "garbage-in-track.mid", garbage);
    seed(dir, "bad-commands.mid",
         SmfBuilder(0, 96)
             .raw({0x00, 0x90, 0x80, 0x80, 0x00, 0xC0, 0x90, 0x00, 0xF4, 0x00, 0xB0, 0x07, 0xFF})
             .bytes());
    // The first packet announces 3 bytes and lacks the closing 0xF7; the second, 16 ticks later,
    // brings it.
    seed(dir, "sysex-packets.mid",
         SmfBuilder(0, 96)
             .raw({0x00, 0xF0, 0x03, 0x43, 0x12, 0x00})
             .raw({0x10, 0xF7, 0x02, 0x01, 0xF7})
             .noteOn(0, 60, 1)
             .bytes());
    // 0xE728 is SMPTE time: the high byte 0xE7 is -25, for 25 frames a second, and the low byte
    // 0x28 is 40 ticks a frame, so the delta of 40 lasts one frame, 40 ms.
    seed(dir, "smpte.mid",
         SmfBuilder(1, 0xE728)
             .meta(0x54, {0x60, 1, 2, 3, 4})
             .noteOn(0, 60, 1)
             .delta(40)
             .noteOff(0, 60)
             .bytes());
    // The length 32 is given because the first zero byte would otherwise end the string. The LIST
    // chunk holds 3 bytes, an odd size, so a zero byte pads it before "data".
    const std::string riff("RIFF\0\0\0\0RMIDLIST\3\0\0\0abc\0data\0\0\0\0", 32);
    Bytes wrapped(riff.begin(), riff.end());
    wrapped.insert(wrapped.end(), full.begin(), full.end());
    seed(dir, "riff-odd-chunks.mid", wrapped);
    seed(dir, "format2.mid", SmfBuilder(2, 96).noteOn(0, 60, 1).track().noteOn(1, 61, 1).bytes());
    seed(dir, "realtime.mid",
         SmfBuilder(0, 96)
             .raw({0x00, 0xF8, 0x00, 0xFA, 0x00, 0xF2, 0x10, 0x00, 0x00, 0xF3, 0x01, 0x00, 0xF6,
                   0x00, 0xFC})
             .bytes());
}

// Songs of many shapes, all well formed.
void generatedSeeds(const std::string& dir) {
    for (uint32_t n = 1; n <= 12; ++n)
        seed(dir, ("generated" + std::to_string(n) + ".mid").c_str(),
             randomSong(n, randomShape(n)));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    const std::string dir = argv[1];
    const Bytes full = song().bytes();
    seed(dir, "song.mid", full);
    seed(dir, "format0.mid",
         SmfBuilder(0, 480).tempo(400000).noteOn(0, 60, 1).delta(480).noteOff(0, 60).bytes());
    seed(dir, "running.mid",
         SmfBuilder(0, 96)
             .runningStatus(true)
             .noteOn(1, 60, 1)
             .noteOn(1, 62, 1)
             .text(1, "x")
             .noteOff(1, 60)
             .bytes());
    seed(dir, "riff.mid",
         SmfBuilder()
             .prefix({'R', 'I', 'F', 'F', 0, 0, 0, 0, 'R', 'M', 'I', 'D'})
             .noteOn(0, 60, 1)
             .bytes());
    seed(dir, "truncated.mid", Bytes(full.begin(), full.begin() + long(full.size() * 2 / 3)));
    seed(dir, "too-many-tracks.mid", SmfBuilder().announceTracks(64).noteOn(0, 60, 1).bytes());
    seed(dir, "long-track.mid", SmfBuilder().trackLength(300000000).noteOn(0, 60, 1).bytes());
    seed(dir, "sysex-no-length.mid",
         SmfBuilder()
             .sysexWithoutLength({0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x7F, 0x00, 0x41, 0xF7})
             .noteOn(0, 60, 1)
             .bytes());
    seed(dir, "html.mid", Bytes({'<', 'h', 't', 'm', 'l', '>', 'M', 'T', 'h', 'd'}));
    // 1 << 24 is 16777216 ticks, which takes four bytes as a variable-length number, since three
    // hold at most 2097151.
    seed(dir, "large-pause.mid", SmfBuilder().delta(1u << 24).noteOn(0, 60, 1).bytes());
    damagedSeeds(dir, full);
    generatedSeeds(dir);
    return 0;
}
