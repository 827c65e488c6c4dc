/*
 * Builds a MIDI file in memory through chained calls. Each event call writes the delta gathered so
 * far, a status and its data to the end of the last track, and lastStatus_ decides whether a
 * repeated channel status may be left out. The chunk headers are laid out only in bytes(), so a
 * track count or length that differs from the real one can be set at any time before it. Settings
 * of a track act on the one that is last when they are called.
 */
#include "tests/support/smf_builder.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace {
void put32(Bytes& out, uint32_t v) {
    // Highest byte first, as MIDI files store numbers: 480 is 0x1E0 and becomes 00 00 01 E0.
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(uint8_t(v >> shift));
}
void put16(Bytes& out, uint32_t v) {
    out.push_back(uint8_t(v >> 8));
    out.push_back(uint8_t(v));
}
}  // namespace

SmfBuilder::SmfBuilder(int format, int division) : format_(format), division_(division) {}

Bytes SmfBuilder::varLen(uint32_t value) {
    // The lowest seven bits come last with the top bit clear; each higher group goes in front with
    // it set. 480 gives 0x60, then 480 >> 7 = 3 puts 0x83 before it: 83 60. Zero still gives one
    // byte, 00.
    Bytes out{uint8_t(value & 0x7F)};
    while (value >>= 7) out.insert(out.begin(), uint8_t(0x80 | (value & 0x7F)));
    return out;
}

SmfBuilder::Track& SmfBuilder::current() {
    // An event sent before any track() opens the first track by itself.
    if (tracks_.empty()) track();
    return tracks_.back();
}

SmfBuilder& SmfBuilder::track() {
    tracks_.emplace_back();
    // Running status and a delta not yet written do not carry over into the new track.
    lastStatus_ = -1;
    delta_ = 0;
    return *this;
}

SmfBuilder& SmfBuilder::announceTracks(int tracks) {
    announced_ = tracks;
    return *this;
}
SmfBuilder& SmfBuilder::headerExtra(const Bytes& extra) {
    headerExtra_ = extra;
    return *this;
}
SmfBuilder& SmfBuilder::prefix(const Bytes& bytes) {
    prefix_ = bytes;
    return *this;
}
SmfBuilder& SmfBuilder::trackLength(uint32_t length) {
    current().lengthGiven = true;
    current().length = length;
    return *this;
}
SmfBuilder& SmfBuilder::noEndOfTrack() {
    current().endOfTrack = false;
    return *this;
}
SmfBuilder& SmfBuilder::runningStatus(bool on) {
    running_ = on;
    return *this;
}
SmfBuilder& SmfBuilder::delta(uint32_t ticks) {
    delta_ += ticks;
    return *this;
}

void SmfBuilder::pendingDelta() {
    // Encoded before current() is called, which may open the first track and so set delta_ to 0.
    const Bytes d = varLen(delta_);
    current().data.insert(current().data.end(), d.begin(), d.end());
    delta_ = 0;
}

void SmfBuilder::status(int statusByte) {
    pendingDelta();
    const bool channel = statusByte < 0xF0;
    // pendingDelta() has run by now, so a track opened just there has lastStatus_ at -1 and its
    // first status is written.
    if (!(running_ && channel && statusByte == lastStatus_))
        current().data.push_back(uint8_t(statusByte));
    if (channel) lastStatus_ = statusByte;
}

SmfBuilder& SmfBuilder::channelEvent(int statusByte, const Bytes& data) {
    status(statusByte);
    current().data.insert(current().data.end(), data.begin(), data.end());
    return *this;
}

SmfBuilder& SmfBuilder::noteOn(int channel, int note, int velocity) {
    return channelEvent(0x90 | channel, {uint8_t(note), uint8_t(velocity)});
}
SmfBuilder& SmfBuilder::noteOff(int channel, int note, int velocity) {
    return channelEvent(0x80 | channel, {uint8_t(note), uint8_t(velocity)});
}
SmfBuilder& SmfBuilder::polyAftertouch(int channel, int note, int pressure) {
    return channelEvent(0xA0 | channel, {uint8_t(note), uint8_t(pressure)});
}
SmfBuilder& SmfBuilder::control(int channel, int controller, int value) {
    return channelEvent(0xB0 | channel, {uint8_t(controller), uint8_t(value)});
}
SmfBuilder& SmfBuilder::program(int channel, int programNumber) {
    return channelEvent(0xC0 | channel, {uint8_t(programNumber)});
}
SmfBuilder& SmfBuilder::aftertouch(int channel, int pressure) {
    return channelEvent(0xD0 | channel, {uint8_t(pressure)});
}
SmfBuilder& SmfBuilder::pitchBend(int channel, int value) {
    // Two groups of seven bits, the low one first; the middle position, 8192, gives 00 40.
    return channelEvent(0xE0 | channel, {uint8_t(value & 0x7F), uint8_t((value >> 7) & 0x7F)});
}

SmfBuilder& SmfBuilder::meta(int type, const Bytes& data) {
    status(0xFF);
    Bytes& out = current().data;
    out.push_back(uint8_t(type));
    const Bytes length = varLen(uint32_t(data.size()));
    out.insert(out.end(), length.begin(), length.end());
    out.insert(out.end(), data.begin(), data.end());
    // Keeps bytes() from adding a second end of track.
    if (type == 0x2F) current().ended = true;
    return *this;
}

SmfBuilder& SmfBuilder::text(int type, const std::string& text) {
    return meta(type, Bytes(text.begin(), text.end()));
}
SmfBuilder& SmfBuilder::tempo(uint32_t us) {
    // Three bytes, highest first: 500000 is 0x07A120 and becomes 07 A1 20.
    return meta(0x51, {uint8_t(us >> 16), uint8_t(us >> 8), uint8_t(us)});
}
SmfBuilder& SmfBuilder::timeSignature(int numerator, int denominatorPower, int clocks, int notes) {
    return meta(0x58,
                {uint8_t(numerator), uint8_t(denominatorPower), uint8_t(clocks), uint8_t(notes)});
}
SmfBuilder& SmfBuilder::keySignature(int sharpsFlats, int minor) {
    // Flats are negative and stored in two's complement: -3 becomes 0xFD.
    return meta(0x59, {uint8_t(sharpsFlats), uint8_t(minor)});
}
SmfBuilder& SmfBuilder::endOfTrack() {
    return meta(0x2F, {});
}

SmfBuilder& SmfBuilder::sysex(const Bytes& body) {
    status(0xF0);
    Bytes& out = current().data;
    const Bytes length = varLen(uint32_t(body.size()));
    out.insert(out.end(), length.begin(), length.end());
    out.insert(out.end(), body.begin(), body.end());
    return *this;
}

SmfBuilder& SmfBuilder::sysexWithoutLength(const Bytes& body) {
    status(0xF0);
    current().data.insert(current().data.end(), body.begin(), body.end());
    return *this;
}

// A pending delta waits for the next event. An end of track among these bytes is not noticed, so
// bytes() adds its own unless noEndOfTrack() was called.
SmfBuilder& SmfBuilder::raw(const Bytes& bytes) {
    current().data.insert(current().data.end(), bytes.begin(), bytes.end());
    return *this;
}

Bytes SmfBuilder::bytes() const {
    Bytes out = prefix_;
    out.insert(out.end(), {'M', 'T', 'h', 'd'});
    put32(out, uint32_t(6 + headerExtra_.size()));
    put16(out, uint32_t(format_));
    put16(out, uint32_t(announced_ >= 0 ? announced_ : int(tracks_.size())));
    put16(out, uint32_t(division_));
    out.insert(out.end(), headerExtra_.begin(), headerExtra_.end());
    for (const Track& t : tracks_) {
        // A copy, so that the end of track added below does not stay in the builder and more
        // events may follow a call of bytes().
        Bytes data = t.data;
        if (t.endOfTrack && !t.ended) data.insert(data.end(), {0x00, 0xFF, 0x2F, 0x00});
        out.insert(out.end(), {'M', 'T', 'r', 'k'});
        // A given length changes only this field; all the data still follows.
        put32(out, t.lengthGiven ? t.length : uint32_t(data.size()));
        out.insert(out.end(), data.begin(), data.end());
    }
    return out;
}

std::string SmfBuilder::writeTo(const std::string& path) const {
    writeFile(path, bytes());
    return path;
}

void writeFile(const std::string& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) throw std::runtime_error("cannot write " + path);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

Bytes readFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string hex(const Bytes& bytes) {
    std::string out;
    char digits[4];
    for (uint8_t b : bytes) {
        std::snprintf(digits, sizeof digits, "%02X ", b);
        out += digits;
    }
    // Each byte was written with a blank behind it; the last blank goes, and an empty string has
    // none to remove.
    if (!out.empty()) out.pop_back();
    return out;
}
