// MidiParallelReader: all tracks in song-time order, on any bytes.
#include <cstdint>
#include <span>

#include "fuzz/byte_toucher.h"
#include "smf/midi_parallel_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    ByteToucher<MidiParallelReader> reader(std::span<const uint8_t>(data + 1, size - 1));
    reader.setOptions(data[0] & ~OPT_SKIP_EVENTS);
    reader.readFile();
    return 0;
}
