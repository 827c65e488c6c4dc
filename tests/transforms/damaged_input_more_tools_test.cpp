// Every tool of this folder over damaged copies of one song: each run ends
// with a status, never with a crash or a hang (the sanitizer build watches
// the memory).
#include <gtest/gtest.h>

#include "tests/support/smf_builder.h"
#include "tests/support/tool_run.h"

namespace {

// The song mixes many event kinds so that a changed byte can land in any of them. Controls 101 and
// 100 at 0, then 6 at 2, belong together: they set the pitch bend range to 2 semitones.
Bytes song() {
    return SmfBuilder(1, 96)
        .timeSignature(3, 2)
        .tempo(500000)
        .sysex({0x7E, 0x7F, 0x09, 0x01, 0xF7})
        .track()
        .text(3, "Piano")
        .program(0, 5)
        .control(0, 7, 100)
        .control(0, 101, 0)
        .control(0, 100, 0)
        .control(0, 6, 2)
        .noteOn(0, 60, 90)
        .noteOn(9, 36, 90)
        .delta(48)
        .pitchBend(0, 9000)
        .noteOn(9, 38, 90)
        .polyAftertouch(0, 60, 3)
        .aftertouch(9, 4)
        .delta(48)
        .noteOff(0, 60)
        .noteOff(9, 36)
        .noteOff(9, 38)
        .sysexWithoutLength({0x43, 0x10, 0x4C, 0x00, 0x00, 0x7E, 0x00, 0xF7})
        .bytes();
}

// Flipped bytes, truncations and a huge length field, from a fixed seed.
std::vector<Bytes> damagedCopies() {
    const Bytes good = song();
    std::vector<Bytes> copies;
    // A small generator with a fixed start gives the same damage on every run. Its results lie in
    // 0 to 32767, and the unsigned state wraps on overflow.
    uint32_t state = 12345;
    auto next = [&state] { return (state = state * 214013 + 2531011) >> 16 & 0x7FFF; };
    for (int i = 0; i < 40; ++i) {
        Bytes copy = good;
        // One to four bytes change per copy. Offsets start at 14, behind the header chunk, so that
        // a reader gets past the header and meets the damage in the tracks.
        for (int flips = 1 + int(next() % 4); flips > 0; --flips)
            copy[14 + next() % (copy.size() - 14)] = uint8_t(next());
        copies.push_back(copy);
    }
    // The first cut, after 10 bytes, falls inside the 14-byte header; the later ones fall into the
    // tracks.
    for (size_t cut = 10; cut < good.size(); cut += 9)
        copies.emplace_back(good.begin(), good.begin() + long(cut));
    Bytes huge = good;
    huge[18] = huge[19] = huge[20] = huge[21] = 0xFF;  // first track's length
    copies.push_back(huge);
    return copies;
}

TEST(DamagedInput, EveryToolEndsWithAStatus) {
    TempDir dir;
    const std::string in = dir.file("in.mid"), out = dir.file("out.mid"), rpl = dir.file("r.rpl");
    // The rule fits the song's note 60 on channel 0, because rule files count channels from 1.
    writeFile(rpl, Bytes{'1', ':', '6', '0', '-', '>', '2', ':', '6', '1', '\n'});
    const std::vector<std::vector<std::string>> runs = {
        {"sqroute", "-q", "-m", "1-10", "3", in, out},
        {"sqswap", "-repl", rpl, in, out},
        {"sqsilence", "-t", "2", "-m", "1", in, out},
        {"sqsilence", "-c", "10", "-m", "0", in, out},
        {"sqparts", "-both", "-name", in, out},
        {"sqparts", in},
        {"sqclick", in, out},
        {"sqprime", "-gm", "-gs", "-xg", "-setup", "-init", in, out},
    };
    // The number leads back to the damage: copies 0 to 39 have changed bytes, copy 40 + k is cut
    // after 10 + 9k bytes, and the last has the huge length.
    int copyNumber = 0;
    for (const Bytes& copy : damagedCopies()) {
        writeFile(in, copy);
        for (const auto& argv : runs) {
            const ToolResult r = runTool(argv);
            EXPECT_TRUE(r.status == 0 || r.status == 1) << argv[0] << " copy " << copyNumber;
        }
        ++copyNumber;
    }
}

}  // namespace
