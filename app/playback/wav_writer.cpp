/*
 * Turns 16-bit samples into a little-endian PCM WAV file whose length need not be known
 * beforehand. open writes a 44-byte header with a data size of zero, write appends samples and
 * counts their bytes in dataBytes_, and finish seeks back to put the real count into the header.
 * failed_ is never cleared: once it is set, write refuses more samples and finish returns false.
 */
#include "app/playback/wav_writer.h"

#include <array>
#include <cerrno>
#include <cstring>

namespace playback {

namespace {

void put16(uint8_t* at, uint32_t value) {
    at[0] = uint8_t(value);
    at[1] = uint8_t(value >> 8);
}

// Low byte first, whatever the byte order of the machine: 44100 is 0x0000AC44 and is stored as 44
// AC 00 00.
void put32(uint8_t* at, uint32_t value) {
    put16(at, value & 0xFFFF);
    put16(at + 2, value >> 16);
}

constexpr uint32_t kHeaderBytes = 44;
// A RIFF chunk cannot count more bytes than this.
constexpr uint64_t kMaxDataBytes = 0xFFFFFFFFu - kHeaderBytes;

}  // namespace

WavWriter::~WavWriter() {
    if (file_) std::fclose(file_);
}

bool WavWriter::open(const std::string& path, int channels, int sampleRate, std::string& error) {
    channels_ = channels;
    sampleRate_ = sampleRate;
    file_ = std::fopen(path.c_str(), "wb");
    if (!file_) {
        error = path + ": " + std::strerror(errno);
        return false;
    }
    return writeHeader(0);
}

bool WavWriter::writeHeader(uint32_t dataBytes) {
    std::array<uint8_t, kHeaderBytes> header{};
    std::memcpy(header.data(), "RIFF", 4);
    // The RIFF size leaves out the eight bytes up to and including itself: 1000 data bytes give
    // 1036.
    put32(&header[4], dataBytes + kHeaderBytes - 8);
    std::memcpy(&header[8], "WAVEfmt ", 8);
    put32(&header[16], 16);
    put16(&header[20], 1);  // PCM
    put16(&header[22], uint32_t(channels_));
    put32(&header[24], uint32_t(sampleRate_));
    put32(&header[28], uint32_t(sampleRate_ * channels_ * 2));
    put16(&header[32], uint32_t(channels_ * 2));
    put16(&header[34], 16);
    std::memcpy(&header[36], "data", 4);
    put32(&header[40], dataBytes);
    if (std::fwrite(header.data(), 1, header.size(), file_) != header.size()) failed_ = true;
    return !failed_;
}

bool WavWriter::write(std::span<const int16_t> samples) {
    if (!file_ || failed_) return false;
    // Checked before anything is written, so dataBytes_ still fits the 32-bit field when finish
    // casts it.
    if (dataBytes_ + samples.size() * 2 > kMaxDataBytes) {
        failed_ = true;
        return false;
    }
    std::array<uint8_t, 4096> bytes;
    size_t done = 0;
    while (done < samples.size()) {
        const size_t count = std::min(samples.size() - done, bytes.size() / 2);
        for (size_t i = 0; i < count; ++i) put16(&bytes[2 * i], uint16_t(samples[done + i]));
        if (std::fwrite(bytes.data(), 2, count, file_) != count) failed_ = true;
        done += count;
    }
    dataBytes_ += samples.size() * 2;
    return !failed_;
}

bool WavWriter::finish() {
    if (!file_) return false;
    if (!failed_ && std::fseek(file_, 0, SEEK_SET) == 0)
        writeHeader(uint32_t(dataBytes_));
    else
        failed_ = true;
    if (std::fclose(file_) != 0) failed_ = true;
    file_ = nullptr;
    return !failed_;
}

}  // namespace playback
