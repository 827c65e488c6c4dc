// The millisecond clock of songs timed in SMPTE frames, in both readers.
#include <gtest/gtest.h>

#include <set>

#include "smf/midi_parallel_reader.h"
#include "smf/midi_reader.h"
#include "tests/support/smf_builder.h"
#include "tests/support/smpte_rates.h"

namespace {

// Notes the clock at every note and what the header and tempo callbacks get.
template <class Reader>
class ClockProbe : public Reader {
public:
    explicit ClockProbe(const Bytes& song) : Reader(std::span<const uint8_t>(song)) {}

    void header(uint32_t, int32_t, int32_t division) override { headerDivision = division; }
    void tempo(uint32_t micros) override { tempi.push_back(micros); }
    void noteOn(int, int, int) override {
        ticks.push_back(this->trackTime());
        ms.push_back(this->trackTimeMs());
    }

    int32_t headerDivision = -1;
    std::vector<uint32_t> tempi;
    std::vector<uint32_t> ticks;
    std::vector<uint32_t> ms;
};

// Tempo events in the first track, which a song timed in frames must not
// follow; notes in the second, at ticks that fall between milliseconds.
Bytes songWithTempoEvents(int division, const std::vector<uint32_t>& noteTicks) {
    SmfBuilder song(1, division);
    song.tempo(250000).delta(500).tempo(1000000).delta(2500).tempo(60001).track();
    uint32_t at = 0;
    for (const uint32_t tick : noteTicks) {
        song.delta(tick - at).noteOn(0, 60, 100);
        at = tick;
    }
    return song.bytes();
}

// Ticks next to whole frames and seconds, up to 50 minutes.
std::vector<uint32_t> noteTicks(const SmpteRate& rate) {
    const uint32_t units = uint32_t(rate.unitsPerFrame);
    const std::set<uint32_t> ticks = {1,
                                      7,
                                      units - 1,
                                      units,
                                      units + 1,
                                      rate.ticksOfFrames(30) - 1,
                                      rate.ticksOfFrames(30),
                                      rate.ticksOfFrames(1799) + 3,
                                      rate.ticksOfFrames(30 * 60 * 50) + 1};
    return {ticks.begin(), ticks.end()};
}

template <class Reader>
void expectRealTimeAtEveryRate() {
    for (const SmpteRate& rate : kSmpteRates) {
        SCOPED_TRACE(rate.name);
        const std::vector<uint32_t> ticks = noteTicks(rate);
        const Bytes song = songWithTempoEvents(rate.division, ticks);
        ClockProbe<Reader> probe(song);
        ASSERT_TRUE(probe.readFile());
        ASSERT_EQ(probe.ticks, ticks);
        for (size_t i = 0; i < ticks.size(); ++i)
            EXPECT_EQ(probe.ms[i], rate.msAt(ticks[i])) << "tick " << ticks[i];
        // The tools still see the division as written and every tempo event.
        EXPECT_EQ(probe.headerDivision, rate.division);
        EXPECT_EQ(probe.division(), rate.division);
        EXPECT_TRUE(probe.timedInFrames());
        EXPECT_EQ(probe.tempi, (std::vector<uint32_t>{250000, 1000000, 60001}));
    }
}

TEST(SmpteClock, EveryFrameRateCountsRealTimeWhateverTheTempoEventsSay) {
    expectRealTimeAtEveryRate<MidiReader>();
}

TEST(SmpteClock, TheSongTimeReaderCountsRealTimeAcrossTracksToo) {
    expectRealTimeAtEveryRate<MidiParallelReader>();
}

// Finds the tick of a time in the middle of a song, as a cut by seconds does.
class TickFinder : public MidiReader {
public:
    TickFinder(const Bytes& song, uint32_t ms)
        : MidiReader(std::span<const uint8_t>(song)), ms_(ms) {}
    void noteOn(int, int, int) override {
        if (found == UINT32_MAX) found = ticksAtMs(ms_, 0);
    }
    uint32_t found = UINT32_MAX;

private:
    uint32_t ms_;
};

TEST(SmpteClock, MillisecondsBecomeTicksAtTheFrameRate) {
    for (const SmpteRate& rate : kSmpteRates) {
        SCOPED_TRACE(rate.name);
        // Asked at the first note, at tick 0.
        const Bytes song = songWithTempoEvents(rate.division, {0});
        for (const uint32_t ms : {0u, 1u, 33u, 417u, 1000u, 1001u, 60000u, 123457u}) {
            TickFinder finder(song, ms);
            ASSERT_TRUE(finder.readFile());
            EXPECT_EQ(finder.found, rate.lastTickAtMs(ms)) << ms << " ms";
        }
    }
}

TEST(SmpteClock, OtherNegativeHighBytesStayTicksPerQuarterNote) {
    // Minus 128 frames is no frame rate: the division reads as it always did,
    // and the tempo applies.
    const int division = 0x8060;
    const Bytes song = SmfBuilder(0, division).tempo(1000000).delta(32864).noteOn(0, 60, 1).bytes();
    ClockProbe<MidiReader> probe(song);
    ASSERT_TRUE(probe.readFile());
    EXPECT_FALSE(probe.timedInFrames());
    EXPECT_EQ(probe.ms, (std::vector<uint32_t>{1000}));
}

TEST(SmpteClock, NoUnitsPerFrameLetNoTimePass) {
    const Bytes song = SmfBuilder(0, 0xE700).delta(1000).noteOn(0, 60, 1).bytes();
    ClockProbe<MidiParallelReader> probe(song);
    ASSERT_TRUE(probe.readFile());
    EXPECT_EQ(probe.ms, (std::vector<uint32_t>{0}));
}

}  // namespace
