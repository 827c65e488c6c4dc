#include "text/measure_map.h"

MeasureMap::MeasureMap(const char* name, FILE* stream) : MidiReader(name, stream) {
    setOptions(OPT_RAW_POLY_AFTERTOUCH | OPT_RAW_CONTROLS | OPT_RAW_AFTERTOUCH | OPT_RAW_PITCHBEND);
}

void MeasureMap::header(uint32_t, int32_t, int32_t division) {
    measures_.setTicksPerQuarter(division > 0 ? uint32_t(division) : 0);
}

void MeasureMap::trackStart(int32_t track, uint32_t, int32_t) {
    if (track != 1) setStopTrack();
}

void MeasureMap::timeSignature(int numerator, uint32_t denominator, int, int) {
    measures_.add({trackTime(), uint32_t(numerator), denominator});
}
