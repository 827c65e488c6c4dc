/*
 * Writes a Standard MIDI File: callers start a track, send events, and end it, and each event
 * becomes a delta time, a status byte where one is needed, and data bytes. Events pass through
 * writeShortEventSlowly or the byte writers at position_, which later jumps back to patch lengths
 * and counts that were unknown when their chunk began. The pending delta, the running status and
 * the start of the open track chunk are shared state that startTrack resets. The header has to
 * come before the first track, and complete, run by close, open and the destructor, ends an open
 * track and closes the stream.
 */
#include "smf/midi_writer.h"

#include <cstring>

#include "smf/reset_messages.h"
#include "smf/varlen.h"

namespace {
// The time signature's denominator as its power of two; anything odd is a quarter.
int denominatorExponent(uint32_t denominator) {
    // A denominator of 4 takes the default too, since its power is 2.
    switch (denominator) {
        case 1:
            return 0;
        case 2:
            return 1;
        case 8:
            return 3;
        case 16:
            return 4;
        case 32:
            return 5;
        case 64:
            return 6;
        case 128:
            return 7;
        case 256:
            return 8;
        default:
            return 2;
    }
}
}  // namespace

// The qualified call states what happens in a constructor anyway: an override of open in a derived
// class is not reached here.
MidiWriter::MidiWriter(const char* name) {
    MidiWriter::open(name, nullptr, kWrite);
}

MidiWriter::MidiWriter(FILE* stream) {
    MidiWriter::open(nullptr, stream, kWrite);
}

MidiWriter::~MidiWriter() {
    complete();
}

bool MidiWriter::open(const char* name, FILE* stream, int) {
    // Finishes the file open so far. This must precede the resets below, which would lose its
    // track count and the start of its open track.
    complete();
    trackChunkStart_ = -1;
    position_ = 0;
    reserved_ = -1;
    tracksStarted_ = 0;
    runningStatus_ = -1;
    endOfTrackWritten_ = false;
    pendingDelta_ = trackTime_ = division_ = 0;
    return MidiFileBuffer::open(name, stream, kWrite);
}

void MidiWriter::close() {
    complete();
}
void MidiWriter::error(const char* message) {
    MidiFileBuffer::error(message);
}
void MidiWriter::warning(const char* message) {
    MidiFileBuffer::warning(message);
}

void MidiWriter::complete() {
    if (!stream_) return;
    // Puts the real number of tracks over the one header wrote, at byte 10: behind 4 bytes of
    // chunk name, 4 of length and 2 of format. With no track started, the header's own number
    // stays.
    if (tracksStarted_ > 0) {
        const int32_t here = position_;
        position_ = 10;
        write16(uint32_t(tracksStarted_));
        // The position must be back before endTrack, because the end-of-track event is written at
        // it.
        position_ = here;
    }
    if (trackOpen()) endTrack();
    MidiFileBuffer::close();
}

// ---- file structure --------------------------------------------------------

void MidiWriter::header(int format, int tracks, int division) {
    division_ = uint32_t(division);
    position_ = 0;
    writeBytes(reinterpret_cast<const uint8_t*>("MThd"), 4);
    write32(6);
    write16(uint32_t(format));
    write16(uint32_t(tracks));
    write16(uint32_t(division));
}

// Adds bytes to the header chunk behind its 14 standard bytes and raises the chunk length to
// match, so 4 extra bytes give a length of 10. Call it after header and before the first track,
// whose bytes would otherwise be overwritten.
void MidiWriter::headerExtra(const uint8_t* data, uint32_t length) {
    position_ = 14;
    writeBytes(data, length);
    const int32_t here = position_;
    position_ = 4;
    write32(6 + length);
    position_ = here;
}

void MidiWriter::startTrack() {
    if (trackOpen()) endTrack();
    endOfTrackWritten_ = false;
    runningStatus_ = -1;
    pendingDelta_ = trackTime_ = 0;
    position_ = fileSize_;
    trackChunkStart_ = position_;
    writeBytes(reinterpret_cast<const uint8_t*>("MTrk"), 4);
    // Holds the place of the chunk length, which endTrack fills in.
    write32(0);
    ++tracksStarted_;
}

void MidiWriter::endTrack() {
    if (!trackOpen()) return;
    // The event belongs to the chunk, so it must be written before the end is measured.
    if (!endOfTrackWritten_) endOfTrack();
    const int32_t end = fileSize_;
    position_ = trackChunkStart_ + 4;
    // The length leaves out the 8 bytes of chunk name and length. A chunk from 14 to 40 gets 40 -
    // 14 - 8 = 18, written at 18.
    write32(uint32_t(end - trackChunkStart_ - 8));
    position_ = end;
    trackChunkStart_ = 0;
}

// The chunk is copied as it is and must bring its own name and length. It counts as a track but is
// not left open, so nothing is patched in it later.
void MidiWriter::appendTrack(std::span<const uint8_t> chunk) {
    if (trackOpen()) endTrack();
    position_ = fileSize_;
    writeBytes(chunk.data(), uint32_t(chunk.size()));
    ++tracksStarted_;
}

// Takes the waiting delta back out of the track time as well, so that both agree on when the next
// event happens.
void MidiWriter::dropDelta() {
    trackTime_ -= pendingDelta_;
    pendingDelta_ = 0;
}

void MidiWriter::largePause(uint32_t) {
    warning("generating unrealistic large pause");
}

// ---- events ------------------------------------------------------------------

void MidiWriter::beginEvent(int statusByte) {
    writeChannelEvent(uint32_t(statusByte));
}

// Builds delta, status and data in one buffer and writes them together; count leaves out the
// status byte. A repeated status is omitted up to 0x9F, so a second 0x90 in a row goes out as data
// alone, while a repeated 0xB0 is written again. Meta and system-exclusive events also land in
// runningStatus_, so the next note after them carries its status.
void MidiWriter::writeShortEventSlowly(const uint8_t* statusAndData, uint32_t count) {
    uint8_t bytes[kLongestShortEvent];
    uint32_t n = encodeVarLen(clampedDelta(pendingDelta_),
                              std::span<uint8_t, kMaxVarLenBytes>(bytes, kMaxVarLenBytes));
    pendingDelta_ = 0;
    const uint32_t status = statusAndData[0];
    if (status != uint32_t(runningStatus_) || status > 0x9F) bytes[n++] = uint8_t(status);
    runningStatus_ = int32_t(status);
    for (uint32_t i = 1; i <= count; ++i) bytes[n++] = statusAndData[i] & 0x7F;
    writeBytes(bytes, n);
}

// Selects registered parameter 0, then sets it. The data entry must come last, as it applies to
// the parameter selected at that moment.
void MidiWriter::pitchBendRange(int channel, int semitones) {
    highRpn(channel, 0);
    lowRpn(channel, 0);
    dataEntry(channel, semitones);
}

void MidiWriter::songPosition(int value) {
    // The low seven bits go first: 300 is 2 * 128 + 44 and goes out as 44, 2.
    writeChannelEvent(0xF2, value, value >> 7);
}

void MidiWriter::songSelect(int song) {
    writeChannelEvent(0xF3, song);
}

// ---- meta events -----------------------------------------------------------

void MidiWriter::meta(int type, uint32_t length, const uint8_t* data) {
    beginEvent(0xFF);
    writeByte(type);
    writeVarLen(length);
    writeBytes(data, length);
}

void MidiWriter::metaFromFile(int type, FILE* stream, int32_t offset, uint32_t length) {
    beginEvent(0xFF);
    writeByte(type);
    writeVarLen(length);
    copyFromStream(stream, offset, length);
}

void MidiWriter::channelPrefix(int channel) {
    const uint8_t data = uint8_t(channel);
    meta(0x20, 1, &data);
}

void MidiWriter::portPrefix(int port) {
    const uint8_t data = uint8_t(port);
    meta(0x21, 1, &data);
}

void MidiWriter::sequenceNumber(int number) {
    const uint8_t data[] = {uint8_t(number >> 8), uint8_t(number)};
    meta(0x00, 2, data);
}

void MidiWriter::tempo(uint32_t microsPerQuarter) {
    // Three bytes, highest first: 500000 becomes 07 A1 20. Bits above the 24th are lost.
    const uint8_t data[] = {uint8_t(microsPerQuarter >> 16), uint8_t(microsPerQuarter >> 8),
                            uint8_t(microsPerQuarter)};
    meta(0x51, 3, data);
}

void MidiWriter::smpteOffset(int rate, int hours, int minutes, int seconds, int frames,
                             int subframes) {
    // The rate shares a byte with the hours, which keep the low five bits: rate 1 and 2 hours give
    // 0x22.
    const uint8_t data[] = {uint8_t((rate << 5) | (hours & 0x1F)), uint8_t(minutes),
                            uint8_t(seconds), uint8_t(frames), uint8_t(subframes)};
    meta(0x54, 5, data);
}

void MidiWriter::timeSignature(int numerator, uint32_t denominator, int clocksPerClick,
                               int thirtySecondsPerQuarter) {
    const uint8_t data[] = {uint8_t(numerator), uint8_t(denominatorExponent(denominator)),
                            uint8_t(clocksPerClick), uint8_t(thirtySecondsPerQuarter)};
    meta(0x58, 4, data);
}

void MidiWriter::keySignature(int sharpsFlats, int minor) {
    // Flats are negative and stored in two's complement, so -3 becomes 0xFD.
    const uint8_t data[] = {uint8_t(sharpsFlats), uint8_t(minor)};
    meta(0x59, 2, data);
}

void MidiWriter::endOfTrack() {
    // Lets a caller write the event itself without endTrack adding a second one.
    if (endOfTrackWritten_) return;
    meta(0x2F, 0, nullptr);
    endOfTrackWritten_ = true;
}

// ---- system exclusive ------------------------------------------------------

void MidiWriter::sysex(uint32_t length, const uint8_t* data) {
    beginEvent(0xF0);
    // Decided before a leading F0 is stripped, so a lone F0, whose length drops to 0, is not
    // searched beyond its end.
    const bool upToF7 = length == 0;  // the built-in messages
    if (length > 0 && data[0] == 0xF0) {
        ++data;
        --length;
    }
    uint32_t body = 0;
    bool closed = false;
    if (upToF7) {
        while (data[body++] != 0xF7) {
        }
        closed = true;
    } else {
        const void* f7 = std::memchr(data, 0xF7, length);
        closed = f7 != nullptr;
        body = closed ? uint32_t(static_cast<const uint8_t*>(f7) - data) + 1 : length;
    }
    // The length counts the F7 that is added below when the data has none.
    writeVarLen(body + (closed ? 0 : 1));
    writeBytes(data, body);
    if (!closed) writeByte(0xF7);
}

void MidiWriter::sysexFromFile(FILE* stream, int32_t offset, uint32_t length) {
    // Bodies this long are copied as they are; the reader found their F7.
    beginEvent(0xF0);
    writeVarLen(length);
    copyFromStream(stream, offset, length);
}

// Takes the body without F0 and F7. Unlike sysex it does not search the body, so an F7 inside does
// not cut it.
void MidiWriter::sysexWhole(uint32_t length, const uint8_t* body) {
    beginEvent(0xF0);
    writeVarLen(length + 1);
    writeBytes(body, length);
    writeByte(0xF7);
}

void MidiWriter::gmReset() {
    writeReset(ResetMessage::GmOn);
}
void MidiWriter::gsReset() {
    writeReset(ResetMessage::GsReset);
}
void MidiWriter::gsExit() {
    writeReset(ResetMessage::GsExit);
}
void MidiWriter::xgReset() {
    writeReset(ResetMessage::XgReset);
}

void MidiWriter::writeReset(ResetMessage message) {
    const std::span<const uint8_t> body = resetBody(message);
    sysex(uint32_t(body.size()), body.data());
}

void MidiWriter::rawEvent(int statusByte, uint32_t length, const uint8_t* data) {
    if (statusByte == 0xF0) return sysex(length, data);
    // An end of track is skipped here because endTrack writes it. The pending delta stays and goes
    // out with that event.
    if (statusByte == 0xFF && length == 2 && data[0] == 0x2F && data[1] == 0x00) return;
    if (statusByte < 0xF0 && length == 2)
        return writeChannelEvent(uint32_t(statusByte), data[0], data[1]);
    if (statusByte < 0xF0 && length == 1) return writeChannelEvent(uint32_t(statusByte), data[0]);
    beginEvent(statusByte);
    if (statusByte >= 0xF0) return writeBytes(data, length);
    // Data bytes of channel messages must stay below 0x80, or a reader would take them for a
    // status.
    for (uint32_t i = 0; i < length; ++i) writeByte(data[i] & 0x7F);
}

void MidiWriter::rawEventFromFile(int statusByte, FILE* stream, int32_t offset, uint32_t length) {
    if (statusByte == 0xF0) return sysexFromFile(stream, offset, length);
    beginEvent(statusByte);
    copyFromStream(stream, offset, length);
}

// Copies in pieces and puts the stream back where it stood, or at its start if that place could
// not be told.
void MidiWriter::copyFromStream(FILE* stream, int32_t offset, uint32_t length) {
    const long here = std::ftell(stream);
    std::fseek(stream, offset, SEEK_SET);
    uint8_t piece[256];
    while (length > 0) {
        const uint32_t n = length < sizeof piece ? length : uint32_t(sizeof piece);
        const size_t got = std::fread(piece, 1, n, stream);
        // What the stream cannot deliver is filled with zeros, since the length already written
        // promises this many bytes.
        std::memset(piece + got, 0, n - got);
        writeBytes(piece, n);
        length -= n;
    }
    std::fseek(stream, here < 0 ? 0 : here, SEEK_SET);
}

// ---- low-level output ------------------------------------------------------

void MidiWriter::writeByteSlowly(int b) {
    uint8_t* p = window(position_, 1);
    // Without a window the byte is dropped and the position stays.
    if (!p) return;
    *p = uint8_t(b);
    ++position_;
}

void MidiWriter::write16(uint32_t v) {
    // Numbers in the file are big-endian, whatever the machine's own order.
    const uint8_t bytes[] = {uint8_t(v >> 8), uint8_t(v)};
    writeBytes(bytes, 2);
}

void MidiWriter::write24(uint32_t v) {
    const uint8_t bytes[] = {uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)};
    writeBytes(bytes, 3);
}

void MidiWriter::write32(uint32_t v) {
    const uint8_t bytes[] = {uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)};
    writeBytes(bytes, 4);
}

void MidiWriter::writeVarLen(uint32_t v) {
    uint8_t bytes[kMaxVarLenBytes];
    writeBytes(bytes, encodeVarLen(v, bytes));
}

void MidiWriter::writeBytesSlowly(const uint8_t* data, uint32_t length) {
    // A window's worth or more behind the end needs no copy into the window.
    if (length >= bufferSize_ && position_ == fileSize_ && stream_ &&
        int64_t(fileSize_) + length <= INT32_MAX) {
        // The 64-bit sum above keeps the new end within what the 32-bit position can hold.
        writeAtEnd(data, length);
        position_ = fileSize_;
        return;
    }
    while (length > 0) {
        const uint32_t n = length < bufferSize_ ? length : bufferSize_;
        // A buffer size of 0 gives no window and ends the loop, which could not make progress.
        uint8_t* p = n ? window(position_, n) : nullptr;
        if (!p) return;
        std::memcpy(p, data, n);
        position_ += int32_t(n);
        data += n;
        length -= n;
    }
}
