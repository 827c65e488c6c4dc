/*
 * Feeds the notes and controllers the reader calls out into a PolyphonyCount; an error aborts the
 * reading, a warning is ignored.
 */
#include "app/core/polyphony_counter.h"

namespace app {

PolyphonyCounter::PolyphonyCounter(const char* path) : MidiParallelReader(path, nullptr) {
    // Every controller through control(), pedals included.
    setOptions(OPT_GENERIC_CONTROLS);
}

void PolyphonyCounter::error(const char*) {
    setAbort();
}
void PolyphonyCounter::warning(const char*) {}

void PolyphonyCounter::noteOn(int channel, int note, int) {
    // Taken only at a new maximum, so a later tie keeps the earlier time.
    if (count_.noteOn(channel, note, trackTime())) maximumMs_ = trackTimeMs();
}

void PolyphonyCounter::noteOff(int channel, int note, int) {
    count_.noteOff(channel, note);
}

void PolyphonyCounter::control(int channel, int controller, int value) {
    count_.control(channel, controller, value);
}

}  // namespace app
