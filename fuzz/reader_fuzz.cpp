// MidiReader under every combination of its option bits, through the window
// and through the whole-file buffer.
#include <cstdint>
#include <span>

#include "fuzz/byte_toucher.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    const int32_t options = (data[0] | data[1] << 8) & 2047;
    const std::span<const uint8_t> song(data + 2, size - 2);
    for (int mode : {MidiFileBuffer::kReadWindow, MidiFileBuffer::kReadWhole}) {
        ByteToucher<MidiReader> reader(song, mode);
        reader.setOptions(options);
        reader.readFile();
    }
    return 0;
}
