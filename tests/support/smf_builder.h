// Builds Standard MIDI File bytes in a test: header, tracks, events with or
// without running status, and raw bytes for damage.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

using Bytes = std::vector<uint8_t>;

class SmfBuilder {
public:
    explicit SmfBuilder(int format = 1, int division = 480);

    // structure
    SmfBuilder& track();                          // starts a new MTrk chunk
    SmfBuilder& announceTracks(int tracks);       // header's track count instead of the real one
    SmfBuilder& headerExtra(const Bytes& extra);  // bytes behind the division, length grows
    SmfBuilder& prefix(const Bytes& bytes);       // bytes before "MThd" (a RIFF wrapper, say)
    SmfBuilder& trackLength(uint32_t length);     // the current track's length field as given
    SmfBuilder& noEndOfTrack();                   // the current track ends without FF 2F 00
    SmfBuilder& runningStatus(bool on);           // omit repeated channel statuses from now on

    // events: each carries the pending delta, then it is 0 again
    SmfBuilder& delta(uint32_t ticks);
    SmfBuilder& noteOn(int channel, int note, int velocity);
    SmfBuilder& noteOff(int channel, int note, int velocity = 0);
    SmfBuilder& polyAftertouch(int channel, int note, int pressure);
    SmfBuilder& control(int channel, int controller, int value);
    SmfBuilder& program(int channel, int program);
    SmfBuilder& aftertouch(int channel, int pressure);
    SmfBuilder& pitchBend(int channel, int value);
    SmfBuilder& channelEvent(int status, const Bytes& data);
    SmfBuilder& meta(int type, const Bytes& data);
    SmfBuilder& text(int type, const std::string& text);
    SmfBuilder& tempo(uint32_t microsPerQuarter);
    SmfBuilder& timeSignature(int numerator, int denominatorPower, int clocks = 24, int notes = 8);
    SmfBuilder& keySignature(int sharpsFlats, int minor);
    SmfBuilder& endOfTrack();
    SmfBuilder& sysex(const Bytes& body);               // F0, length, body (body ends in F7)
    SmfBuilder& sysexWithoutLength(const Bytes& body);  // F0 and the body, no length field
    SmfBuilder& raw(const Bytes& bytes);                // bytes as they are, no delta

    Bytes bytes() const;
    // Writes the bytes to a file and returns its path.
    std::string writeTo(const std::string& path) const;

    static Bytes varLen(uint32_t value);

private:
    struct Track {
        Bytes data;
        bool ended = false;
        bool endOfTrack = true;
        bool lengthGiven = false;
        uint32_t length = 0;
    };
    Track& current();
    void status(int status);
    void pendingDelta();

    int format_;
    int division_;
    int announced_ = -1;
    Bytes prefix_;
    Bytes headerExtra_;
    std::vector<Track> tracks_;
    uint32_t delta_ = 0;
    bool running_ = false;
    int lastStatus_ = -1;
};

void writeFile(const std::string& path, const Bytes& bytes);
Bytes readFileBytes(const std::string& path);
std::string hex(const Bytes& bytes);
