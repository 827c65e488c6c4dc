/*
 * Fills a MIDI file with pseudo-random notes, controllers and pitch bends until each of 16 channel
 * tracks reaches its share of the target size. One generator runs through the tracks in turn, so a
 * track's content depends on the seed and on the tracks before it. Both returned counts stay zero
 * when the file cannot be opened.
 */
#include "bench/song_generator.h"

#include <sys/stat.h>

#include <vector>

#include "smf/midi_writer.h"

namespace {

// A small linear congruential generator: the same song on every machine.
struct Lcg {
    uint32_t state;
    // Unsigned wraparound gives the modulus 2^32; the low 8 bits, which repeat soonest, are
    // shifted out, leaving 24-bit values.
    uint32_t next() { return (state = state * 1664525u + 1013904223u) >> 8; }
};

uint64_t writeTrack(MidiWriter& writer, int channel, uint64_t trackBytes, Lcg& random) {
    uint64_t events = 0;
    writer.startTrack();
    const char name[] = "Generated track";
    writer.meta(3, sizeof name - 1, reinterpret_cast<const uint8_t*>(name));
    writer.program(channel, int(random.next() % 128));
    const int32_t start = writer.position();
    // A few long bodies: one halfway through every fourth track of a large song.
    bool sysexLeft = trackBytes >= 250'000 && channel % 4 == 0;
    while (uint64_t(writer.position() - start) < trackBytes) {
        const int note = 36 + int(random.next() % 60);
        // Velocity runs from 1 to 127, since a note-on with velocity 0 means a note-off.
        writer.noteOn(channel, note, 1 + int(random.next() % 127));
        writer.addDelta(random.next() % 60);
        writer.control(channel, int(random.next() % 120), int(random.next() % 128));
        writer.pitchBend(channel, int(random.next() % 16384));
        writer.addDelta(random.next() % 60);
        writer.noteOff(channel, note, 0);
        // Counts the two note events, the controller and the bend; track name and program change
        // are left out.
        events += 4;
        if (sysexLeft && uint64_t(writer.position() - start) > trackBytes / 2) {
            std::vector<uint8_t> body(120000, 0x11);
            body.back() = 0xF7;
            writer.sysex(uint32_t(body.size()), body.data());
            sysexLeft = false;
            ++events;
        }
    }
    writer.endTrack();
    return events;
}

}  // namespace

GeneratedSong generateSong(const std::string& path, uint64_t targetBytes, uint32_t seed) {
    GeneratedSong song;
    Lcg random{seed};
    {
        // The enclosing block ends the writer's life before stat asks for the file's size.
        MidiWriter writer(path.c_str());
        if (!writer.isOpen()) return song;
        writer.header(1, 17, 480);
        writer.startTrack();
        writer.tempo(500000);
        writer.timeSignature(4, 4, 24, 8);
        writer.endTrack();
        for (int channel = 0; channel < 16; ++channel)
            song.events += writeTrack(writer, channel, targetBytes / 16, random);
    }
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0) song.bytes = uint64_t(st.st_size);
    return song;
}
