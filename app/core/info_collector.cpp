#include "app/core/info_collector.h"

namespace app {

InfoCollector::InfoCollector(const char* path) : MidiParallelReader(path, nullptr) {}

// The document judges the file by readFile alone; nothing is printed.
void InfoCollector::error(const char*) {
    setAbort();
}
void InfoCollector::warning(const char*) {}

void InfoCollector::header(uint32_t format, int32_t tracks, int32_t division) {
    facts_.format = int32_t(format);
    facts_.tracks = tracks;
    facts_.resolution = division;
    facts_.fileSize = fileSize();
}

void InfoCollector::textEvent(int type, uint32_t length, const char*, const uint8_t* data) {
    facts_.texts.push_back({type, currentTrack(), trackTimeMs(),
                            std::string(reinterpret_cast<const char*>(data), length)});
}

void InfoCollector::tempo(uint32_t microsPerQuarter) {
    // A zero tempo would divide by zero; the next real one counts instead.
    if (tempoSeen_ || microsPerQuarter == 0) return;
    tempoSeen_ = true;
    facts_.initialTempo = int32_t(60000000.0 / microsPerQuarter);
}

void InfoCollector::noteOn(int, int, int) {
    facts_.lastNoteMs = trackTimeMs();
}
void InfoCollector::noteOff(int, int, int) {
    facts_.lastNoteMs = trackTimeMs();
}

void InfoCollector::endOfFile() {
    if (!tempoSeen_) facts_.initialTempo = 120;
    facts_.songLengthMs = trackTimeMs();
    facts_.songLengthTicks = trackTime();
}

}  // namespace app
