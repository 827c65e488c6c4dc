// MidiParallelReader: all tracks in song-time order, on any bytes.
#include <cstdint>

#include "fuzz/byte_toucher.h"
#include "fuzz/fuzz_input.h"
#include "smf/midi_parallel_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const std::string path = writeFuzzInput(data + 1, size - 1);
    ByteToucher<MidiParallelReader> reader(path.c_str(), nullptr);
    reader.setOptions(data[0] & ~OPT_SKIP_EVENTS);
    reader.readFile();
    return 0;
}
