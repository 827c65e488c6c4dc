#include "tests/support/event_recorder.h"

#include <cstdio>

namespace {
std::string bytesText(uint32_t length, const uint8_t* data) {
    std::string out;
    char digits[4];
    for (uint32_t i = 0; i < length; ++i) {
        std::snprintf(digits, sizeof digits, " %02X", data[i]);
        out += digits;
    }
    return out;
}

std::string fileBytesText(FILE* stream, int32_t offset, uint32_t length) {
    const long here = std::ftell(stream);
    std::fseek(stream, offset, SEEK_SET);
    std::string out = " [file " + std::to_string(length) + "]";
    uint32_t sum = 0;
    for (uint32_t i = 0; i < length; ++i) sum = sum * 31 + uint32_t(std::fgetc(stream));
    std::fseek(stream, here, SEEK_SET);
    return out + " sum " + std::to_string(sum);
}

std::string numbers(std::initializer_list<long> values) {
    std::string out;
    for (long v : values) out += " " + std::to_string(v);
    return out;
}
}  // namespace

EventRecorder::EventRecorder(const std::string& path, int32_t options)
    : MidiReader(path.c_str(), nullptr) {
    setOptions(options);
}

void EventRecorder::add(const std::string& what) {
    std::string line = withTrackNumbers ? std::to_string(currentTrack()) + " " : std::string();
    lines.push_back(line + std::to_string(trackTime()) + " " + what);
}

void EventRecorder::error(const char* message) { messages.push_back(std::string("error: ") + message); }
void EventRecorder::warning(const char* message) {
    messages.push_back(std::string("warning: ") + message);
}
void EventRecorder::header(uint32_t format, int32_t tracks, int32_t division) {
    lines.push_back("header" + numbers({long(format), tracks, division}));
}
void EventRecorder::trackStart(int32_t track, uint32_t length, int32_t channel) {
    if (withTrackNumbers) lines.push_back("trackStart" + numbers({track, long(length), channel}));
}
void EventRecorder::trackEnd(int32_t track) {
    if (withTrackNumbers) lines.push_back("trackEnd" + numbers({track}));
}
void EventRecorder::rawEventInFile(int status, FILE* stream, int32_t offset, uint32_t length) {
    add("rawInFile" + numbers({status}) + fileBytesText(stream, offset, length));
}
void EventRecorder::rawEvent(int status, uint32_t length, const uint8_t* data) {
    add("raw" + numbers({status}) + bytesText(length, data));
}
void EventRecorder::metaInFile(int type, FILE* stream, int32_t offset, uint32_t length) {
    add("metaInFile" + numbers({type}) + fileBytesText(stream, offset, length));
}
void EventRecorder::metaEvent(int type, uint32_t length, const uint8_t* data) {
    add("meta" + numbers({type}) + bytesText(length, data));
}
void EventRecorder::textEvent(int type, uint32_t length, const char* kind, const uint8_t* data) {
    add("text" + numbers({type}) + " " + (kind ? kind : "-") + " '" +
        std::string(reinterpret_cast<const char*>(data), length) + "'");
}
void EventRecorder::endOfTrack() { add("endOfTrack"); }
void EventRecorder::channelPrefix(int channel) { add("channelPrefix" + numbers({channel})); }
void EventRecorder::portPrefix(int port) { add("portPrefix" + numbers({port})); }
void EventRecorder::sequenceNumber(int number) { add("sequenceNumber" + numbers({number})); }
void EventRecorder::smpteOffset(int rate, int h, int m, int s, int f, int sf) {
    add("smpteOffset" + numbers({rate, h, m, s, f, sf}));
}
void EventRecorder::timeSignature(int n, uint32_t d, int c, int b) {
    add("timeSignature" + numbers({n, long(d), c, b}));
}
void EventRecorder::tempo(uint32_t micros) { add("tempo" + numbers({long(micros)})); }
void EventRecorder::keySignature(int sf, int mi) { add("keySignature" + numbers({sf, mi})); }
void EventRecorder::program(int channel, int p) { add("program" + numbers({channel, p})); }
void EventRecorder::control(int channel, int c, int v) { add("control" + numbers({channel, c, v})); }
void EventRecorder::pitchBendRange(int channel, int semitones) {
    add("pitchBendRange" + numbers({channel, semitones}));
}
void EventRecorder::noteOn(int channel, int n, int v) { add("noteOn" + numbers({channel, n, v})); }
void EventRecorder::noteOff(int channel, int n, int v) { add("noteOff" + numbers({channel, n, v})); }
void EventRecorder::pitchBend(int channel, int v) { add("pitchBend" + numbers({channel, v})); }
void EventRecorder::polyAftertouch(int channel, int n, int p) {
    add("polyAftertouch" + numbers({channel, n, p}));
}
void EventRecorder::aftertouch(int channel, int p) { add("aftertouch" + numbers({channel, p})); }
void EventRecorder::songPosition(int v) { add("songPosition" + numbers({v})); }
void EventRecorder::songSelect(int s) { add("songSelect" + numbers({s})); }
void EventRecorder::tuneRequest() { add("tuneRequest"); }
void EventRecorder::timingClock() { add("timingClock"); }
void EventRecorder::startSong() { add("startSong"); }
void EventRecorder::continueSong() { add("continueSong"); }
void EventRecorder::stopSong() { add("stopSong"); }
void EventRecorder::activeSensing() { add("activeSensing"); }
void EventRecorder::sysexInFile(FILE* stream, int32_t offset, uint32_t length) {
    add("sysexInFile" + fileBytesText(stream, offset, length));
}
void EventRecorder::sysex(uint32_t length, const uint8_t* data) {
    add("sysex" + bytesText(length, data));
}
void EventRecorder::xgReset() { add("xgReset"); }
void EventRecorder::gmReset() { add("gmReset"); }
void EventRecorder::gsReset() { add("gsReset"); }
void EventRecorder::gsExit() { add("gsExit"); }
void EventRecorder::endOfFile() { lines.push_back("endOfFile"); }
void EventRecorder::largePause(uint32_t ticks) {
    add("largePause" + numbers({long(ticks)}));
    MidiReader::largePause(ticks);
}

std::vector<std::string> recordEvents(const std::string& path, int32_t options, bool* readOk,
                                      bool withTrackNumbers) {
    EventRecorder recorder(path, options);
    recorder.withTrackNumbers = withTrackNumbers;
    const bool ok = recorder.readFile();
    if (readOk) *readOk = ok;
    return recorder.lines;
}

std::vector<std::string> withoutChunkLengths(std::vector<std::string> lines) {
    for (std::string& line : lines) {
        if (line.rfind("trackStart ", 0) != 0) continue;
        const size_t first = line.find(' ', 11);
        const size_t second = line.find(' ', first + 1);
        if (first != std::string::npos && second != std::string::npos)
            line.erase(first, second - first);
    }
    return lines;
}
