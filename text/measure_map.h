// The measures of a song from the time signatures of its first track, for
// the measure marks of the text writer.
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

    Measure measureAt(uint32_t tick) const { return measures_.measureAt(tick); }
    uint32_t measureStart(int64_t k) const { return measures_.measureStart(k); }
    uint32_t measureEnd(uint32_t tick) const { return measures_.measureEnd(tick); }
    const std::vector<Signature>& signatures() const { return measures_.signatures(); }

private:
    textform::Measures measures_;
};
