// Writes 16-bit PCM into a WAV file as it comes; the sizes in the header are
// filled in when the file is finished.
#pragma once

#include <cstdint>
#include <cstdio>
#include <span>
#include <string>

namespace playback {

class WavWriter {
public:
    WavWriter() = default;
    ~WavWriter();
    WavWriter(const WavWriter&) = delete;
    WavWriter& operator=(const WavWriter&) = delete;

    // False, with errno's text in error, when the file cannot be created.
    bool open(const std::string& path, int channels, int sampleRate, std::string& error);
    // Interleaved samples, a whole number of frames.
    bool write(std::span<const int16_t> samples);
    // Completes the header and closes; false when any write failed.
    bool finish();

private:
    bool writeHeader(uint32_t dataBytes);

    FILE* file_ = nullptr;
    int channels_ = 0;
    int sampleRate_ = 0;
    uint64_t dataBytes_ = 0;
    bool failed_ = false;
};

}  // namespace playback
