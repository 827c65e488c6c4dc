#include "transforms/time_point.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

// Parses a text with its messages caught.
struct Parsed {
    TimePoint time = TimePoint::parse("0u");
    std::string messages;

    explicit Parsed(const char* text) {
        FILE* stream = std::tmpfile();
        time = TimePoint::parse(text, stream);
        std::rewind(stream);
        char buffer[256] = {};
        const size_t n = std::fread(buffer, 1, sizeof buffer - 1, stream);
        messages.assign(buffer, n);
        std::fclose(stream);
    }
};

TEST(TimePoint, ReadsTicksBeatsAndClockTimes) {
    TempoMap map;  // 120 beats per minute throughout
    struct Case {
        const char* text;
        uint32_t ticks;  // at 480 ticks per quarter
        const char* messages;
    };
    const Case cases[] = {
        {"480u", 480, ""},
        {"480U", 480, ""},
        {"4b", 1920, ""},
        {"4Bxyz", 1920, ""},  // what follows the form is ignored
        {"0:01", 960, ""},
        {"1:00", 57600, ""},
        {"0:00.500000", 480, ""},
        {"1:75", 114240, "time format second parameter is too large\n"},
        {"0:0.1000000", 959, "time format microsecond parameter too large\n"},
        {"75:00", 4032000, "timeformat 75:00 is too large (> 70 min)\n"},
        {"5", 0, "invalid time format 5\n"},
        {"1:x", 0, "invalid time format 1:x\n"},
        {"abc", 0, "invalid time format abc\n"},
        {"", 0, "invalid time format \n"},
    };
    for (const Case& c : cases) {
        const Parsed p(c.text);
        EXPECT_EQ(p.time.toTicks(map, 480), c.ticks) << c.text;
        EXPECT_EQ(p.messages, c.messages) << c.text;
        EXPECT_EQ(p.time.valid(), std::string(c.messages).find("invalid") == std::string::npos)
            << c.text;
    }
}

TEST(TimePoint, DigitsAfterThePointAreMicroseconds) {
    TempoMap map;
    map.add(0, 1);  // one microsecond per quarter: a tick per microsecond
    EXPECT_EQ(Parsed("0:01.5").time.toTicks(map, 1), 1000005u);
    EXPECT_EQ(Parsed("70:59.999999").time.toTicks(map, 1), 4259999999u);
}

TEST(TempoMap, ConvertsAcrossTempoChanges) {
    TempoMap map;
    // Added out of order, as tracks arrive one after the other.
    map.add(1920, 1000000);
    map.add(960, 250000);
    map.add(960, 250000);
    map.add(0, 500000);
    map.sort();
    ASSERT_EQ(map.entries().size(), 3u);
    struct Case {
        uint32_t ticks;
        uint64_t micros;
    };
    // 960 ticks take 1 s, the next 960 half a second, then 2 s per 960.
    const Case cases[] = {{0, 0},          {480, 500000},   {960, 1000000}, {1440, 1250000},
                          {1920, 1500000}, {2880, 3500000}, {3360, 4500000}};
    for (const Case& c : cases) {
        EXPECT_EQ(map.microsAt(c.ticks, 480), c.micros) << c.ticks;
        EXPECT_EQ(map.ticksAt(c.micros, 480), c.ticks) << c.micros;
    }
}

TEST(TempoMap, AFixedTempoStaysWhateverIsAdded) {
    // 30 frames of 80 units take 1.001 s, as at 29.97 frames per second.
    TempoMap map = TempoMap::fixedAt(1001000);
    map.add(0, 250000);
    map.add(1200, 1000000);
    map.sort();
    EXPECT_EQ(map.microsAt(2400, 2400), 1001000u);
    EXPECT_EQ(map.microsAt(1, 2400), 417u);
    EXPECT_EQ(map.ticksAt(60060000, 2400), 144000u);
    EXPECT_EQ(Parsed("1:00.060000").time.toTicks(map, 2400), 144000u);
}

TEST(TempoMap, SurvivesDamagedValues) {
    TempoMap map;
    map.add(100, 0);
    map.sort();
    EXPECT_EQ(map.ticksAt(10000000, 480), 100u);  // time passes, ticks do not
    const TempoMap plain;
    EXPECT_EQ(plain.ticksAt(1000, 0), 0u);  // a resolution of 0
    EXPECT_EQ(plain.microsAt(1000, 0), 0u);
}

}  // namespace
