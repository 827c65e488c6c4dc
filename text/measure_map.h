// The measures of each track of a song, for the measure marks of the text
// writer: those of the time signatures of track 1 and of the track itself,
// in time order, as the compiler checks them.
#pragma once

#include <cstdint>
#include <vector>

#include "smf/midi_reader.h"
#include "text/measures.h"

class MeasureMap : public MidiReader {
public:
    using Signature = textform::Measures::Signature;
    using Measure = textform::Measures::Measure;

    MeasureMap(const char* name, FILE* stream);

    void header(uint32_t format, int32_t tracks, int32_t division) override;
    void trackStart(int32_t track, uint32_t length, int32_t channel) override;
    void timeSignature(int numerator, uint32_t denominator, int clocksPerClick,
                       int thirtySecondsPerQuarter) override;
    void error(const char*) override {}
    void warning(const char*) override {}

    // The measures a track (1-based) is marked by.
    textform::Measures measuresOf(int32_t track) const;

private:
    uint32_t ticksPerQuarter_ = 0;
    std::vector<std::vector<Signature>> signatures_;  // per track, in file order
};
