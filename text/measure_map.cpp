/*
 * Collects the time signatures of each track while the file is read. measuresOf() then combines
 * them, so it must be called after reading.
 */
#include "text/measure_map.h"

MeasureMap::MeasureMap(const char* name, FILE* stream) : MidiReader(name, stream) {
    // Only the meta events matter; everything else passes unparsed.
    setOptions(OPT_RAW_NOTES | OPT_RAW_POLY_AFTERTOUCH | OPT_RAW_CONTROLS | OPT_RAW_PROGRAMS |
               OPT_RAW_AFTERTOUCH | OPT_RAW_PITCHBEND | OPT_PLAIN_SYSEX);
}

void MeasureMap::header(uint32_t, int32_t, int32_t division) {
    // A division that is not positive becomes 0, for which Measures uses one-tick measures.
    ticksPerQuarter_ = division > 0 ? uint32_t(division) : 0;
}

void MeasureMap::trackStart(int32_t track, uint32_t, int32_t) {
    if (signatures_.size() < size_t(track)) signatures_.resize(size_t(track));
}

void MeasureMap::timeSignature(int numerator, uint32_t denominator, int, int) {
    signatures_[size_t(currentTrack_) - 1].push_back(
        {trackTime(), uint32_t(numerator), denominator});
}

textform::Measures MeasureMap::measuresOf(int32_t track) const {
    textform::Measures measures(ticksPerQuarter_);
    if (!signatures_.empty())
        for (const Signature& s : signatures_.front()) measures.add(s);
    // Track 1 is already in. Adding the track's own signatures second lets them win at equal
    // ticks.
    if (track > 1 && size_t(track) <= signatures_.size())
        for (const Signature& s : signatures_[size_t(track) - 1]) measures.add(s);
    return measures;
}
