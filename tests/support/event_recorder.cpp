/*
 * Turns each callback of a reader into one line of text, so a whole reading can be compared as a
 * list of strings. Song events pass through add, which puts the track and tick in front, and then
 * through push, which appends to a list; the header, the track bounds and the end of the file go
 * straight to push without that prefix, and errors and warnings go to a list of their own. The
 * flags are looked at while the callbacks run, so they must be set before readFile. The
 * recordEvents functions wrap the whole path: build a recorder, read, hand back the lines.
 */
#include "tests/support/event_recorder.h"

#include <cstdio>
#include <utility>

namespace {
// Each byte becomes a space and two hex digits, which with the closing zero just fills the four
// characters of the buffer. The bytes 41 and F7 give " 41 F7", and a length of 0 gives an empty
// string.
std::string bytesText(uint32_t length, const uint8_t* data) {
    std::string out;
    char digits[4];
    for (uint32_t i = 0; i < length; ++i) {
        std::snprintf(digits, sizeof digits, " %02X", data[i]);
        out += digits;
    }
    return out;
}

// Stands in for the bytes of an event whose data was left in the file: its length and a sum in
// which order counts. The bytes 1 and 2 give 1, then 1 * 31 + 2 = 33, so " [file 2] sum 33", while
// 2 and 1 give 63. The sum is unsigned and simply wraps on long data.
std::string fileBytesText(FILE* stream, int32_t offset, uint32_t length) {
    const long here = std::ftell(stream);
    std::fseek(stream, offset, SEEK_SET);
    std::string out = " [file " + std::to_string(length) + "]";
    uint32_t sum = 0;
    for (uint32_t i = 0; i < length; ++i) sum = sum * 31 + uint32_t(std::fgetc(stream));
    // The stream goes back to where the caller had it; a reader that carries on from its current
    // position would otherwise continue behind this event's data.
    std::fseek(stream, here, SEEK_SET);
    return out + " sum " + std::to_string(sum);
}

// Every number brings its own leading space, so the result is appended directly to the name of the
// event: "tempo" and 500000 make "tempo 500000".
std::string numbers(std::initializer_list<long> values) {
    std::string out;
    for (long v : values) out += " " + std::to_string(v);
    return out;
}
}  // namespace

template <class Reader>
BasicEventRecorder<Reader>::BasicEventRecorder(const std::string& path, int32_t options)
    : Reader(path.c_str(), nullptr) {
    // Reader is a template parameter, so its members are found only through this->; the bare name
    // would not be looked up in the base class.
    this->setOptions(options);
}

template <class Reader>
BasicEventRecorder<Reader>::BasicEventRecorder(std::span<const uint8_t> bytes, int32_t options)
    : Reader(bytes) {
    this->setOptions(options);
}

// The list is an argument so that lines and messages share the same ending. It is also why the
// method can be const and still append.
template <class Reader>
void BasicEventRecorder<Reader>::push(std::vector<std::string>& to, std::string line) const {
    // Adds where the event began and where the reader stands now, so two readings that report the
    // same event from different places no longer compare equal.
    if (withReadingState)
        line += " @" + std::to_string(this->eventStart()) + ":" + std::to_string(this->position());
    to.push_back(std::move(line));
}

// Puts the tick, and before it the track when asked for, in front of the event. Note 60 at tick
// 480 of track 1 reads "1 480 noteOn 0 60 100", or "480 noteOn 0 60 100" with withTrackNumbers
// off.
template <class Reader>
void BasicEventRecorder<Reader>::add(const std::string& what) {
    std::string line =
        withTrackNumbers ? std::to_string(this->currentTrack()) + " " : std::string();
    push(lines, line + std::to_string(this->trackTime()) + " " + what);
}

// Kept apart from the lines, so a comparison of the events does not see the messages; a test that
// cares has to look at both lists. The message is joined to a string and must not be null.
template <class Reader>
void BasicEventRecorder<Reader>::error(const char* message) {
    push(messages, std::string("error: ") + message);
}
template <class Reader>
void BasicEventRecorder<Reader>::warning(const char* message) {
    push(messages, std::string("warning: ") + message);
}
template <class Reader>
void BasicEventRecorder<Reader>::header(uint32_t format, int32_t tracks, int32_t division) {
    push(lines, "header" + numbers({long(format), tracks, division}));
}
// Left out together with trackEnd when track numbers are off, since files that divide the same
// events into tracks differently would have different numbers of these lines. withoutChunkLengths
// relies on the order here: track, length, channel.
template <class Reader>
void BasicEventRecorder<Reader>::trackStart(int32_t track, uint32_t length, int32_t channel) {
    if (withTrackNumbers) push(lines, "trackStart" + numbers({track, long(length), channel}));
}
template <class Reader>
void BasicEventRecorder<Reader>::trackEnd(int32_t track) {
    if (withTrackNumbers) push(lines, "trackEnd" + numbers({track}));
}
template <class Reader>
void BasicEventRecorder<Reader>::rawEventInFile(int status, FILE* stream, int32_t offset,
                                                uint32_t length) {
    add("rawInFile" + numbers({status}) + fileBytesText(stream, offset, length));
}
template <class Reader>
void BasicEventRecorder<Reader>::rawEvent(int status, uint32_t length, const uint8_t* data) {
    add("raw" + numbers({status}) + bytesText(length, data));
}
template <class Reader>
void BasicEventRecorder<Reader>::metaInFile(int type, FILE* stream, int32_t offset,
                                            uint32_t length) {
    add("metaInFile" + numbers({type}) + fileBytesText(stream, offset, length));
}
template <class Reader>
void BasicEventRecorder<Reader>::metaEvent(int type, uint32_t length, const uint8_t* data) {
    add("meta" + numbers({type}) + bytesText(length, data));
}
template <class Reader>
void BasicEventRecorder<Reader>::textEvent(int type, uint32_t length, const char* kind,
                                           const uint8_t* data) {
    // A text without a kind gets "-", so the line keeps its fields. The text is taken by its
    // length and not up to a zero byte, and goes in unescaped between the quotes.
    add("text" + numbers({type}) + " " + (kind ? kind : "-") + " '" +
        std::string(reinterpret_cast<const char*>(data), length) + "'");
}
template <class Reader>
void BasicEventRecorder<Reader>::endOfTrack() {
    add("endOfTrack");
}
template <class Reader>
void BasicEventRecorder<Reader>::channelPrefix(int channel) {
    add("channelPrefix" + numbers({channel}));
}
template <class Reader>
void BasicEventRecorder<Reader>::portPrefix(int port) {
    add("portPrefix" + numbers({port}));
}
template <class Reader>
void BasicEventRecorder<Reader>::sequenceNumber(int number) {
    add("sequenceNumber" + numbers({number}));
}
template <class Reader>
void BasicEventRecorder<Reader>::smpteOffset(int rate, int h, int m, int s, int f, int sf) {
    add("smpteOffset" + numbers({rate, h, m, s, f, sf}));
}
template <class Reader>
void BasicEventRecorder<Reader>::timeSignature(int n, uint32_t d, int c, int b) {
    add("timeSignature" + numbers({n, long(d), c, b}));
}
template <class Reader>
void BasicEventRecorder<Reader>::tempo(uint32_t micros) {
    add("tempo" + numbers({long(micros)}));
}
template <class Reader>
void BasicEventRecorder<Reader>::keySignature(int sf, int mi) {
    add("keySignature" + numbers({sf, mi}));
}
template <class Reader>
void BasicEventRecorder<Reader>::program(int channel, int p) {
    add("program" + numbers({channel, p}));
}
template <class Reader>
void BasicEventRecorder<Reader>::control(int channel, int c, int v) {
    add("control" + numbers({channel, c, v}));
}
template <class Reader>
void BasicEventRecorder<Reader>::pitchBendRange(int channel, int semitones) {
    add("pitchBendRange" + numbers({channel, semitones}));
}
template <class Reader>
void BasicEventRecorder<Reader>::noteOn(int channel, int n, int v) {
    add("noteOn" + numbers({channel, n, v}));
}
template <class Reader>
void BasicEventRecorder<Reader>::noteOff(int channel, int n, int v) {
    add("noteOff" + numbers({channel, n, v}));
}
template <class Reader>
void BasicEventRecorder<Reader>::pitchBend(int channel, int v) {
    add("pitchBend" + numbers({channel, v}));
}
template <class Reader>
void BasicEventRecorder<Reader>::polyAftertouch(int channel, int n, int p) {
    add("polyAftertouch" + numbers({channel, n, p}));
}
template <class Reader>
void BasicEventRecorder<Reader>::aftertouch(int channel, int p) {
    add("aftertouch" + numbers({channel, p}));
}
template <class Reader>
void BasicEventRecorder<Reader>::songPosition(int v) {
    add("songPosition" + numbers({v}));
}
template <class Reader>
void BasicEventRecorder<Reader>::songSelect(int s) {
    add("songSelect" + numbers({s}));
}
template <class Reader>
void BasicEventRecorder<Reader>::tuneRequest() {
    add("tuneRequest");
}
template <class Reader>
void BasicEventRecorder<Reader>::timingClock() {
    add("timingClock");
}
template <class Reader>
void BasicEventRecorder<Reader>::startSong() {
    add("startSong");
}
template <class Reader>
void BasicEventRecorder<Reader>::continueSong() {
    add("continueSong");
}
template <class Reader>
void BasicEventRecorder<Reader>::stopSong() {
    add("stopSong");
}
template <class Reader>
void BasicEventRecorder<Reader>::activeSensing() {
    add("activeSensing");
}
template <class Reader>
void BasicEventRecorder<Reader>::sysexInFile(FILE* stream, int32_t offset, uint32_t length) {
    add("sysexInFile" + fileBytesText(stream, offset, length));
}
template <class Reader>
void BasicEventRecorder<Reader>::sysex(uint32_t length, const uint8_t* data) {
    add("sysex" + bytesText(length, data));
}
template <class Reader>
void BasicEventRecorder<Reader>::xgReset() {
    add("xgReset");
}
template <class Reader>
void BasicEventRecorder<Reader>::gmReset() {
    add("gmReset");
}
template <class Reader>
void BasicEventRecorder<Reader>::gsReset() {
    add("gsReset");
}
template <class Reader>
void BasicEventRecorder<Reader>::gsExit() {
    add("gsExit");
}
template <class Reader>
void BasicEventRecorder<Reader>::endOfFile() {
    push(lines, "endOfFile");
}
// One of the three callbacks that also call the reader's own version. The line is written first
// and so carries the tick as it stood before that call.
template <class Reader>
void BasicEventRecorder<Reader>::largePause(uint32_t ticks) {
    add("largePause" + numbers({long(ticks)}));
    Reader::largePause(ticks);
}
// Only the line depends on withReadingState. The call to the base stays outside the condition, so
// that switching the flag does not change what the reader itself does.
template <class Reader>
void BasicEventRecorder<Reader>::deltaTime(uint32_t ticks) {
    if (withReadingState) add("delta" + numbers({long(ticks)}));
    Reader::deltaTime(ticks);
}
template <class Reader>
void BasicEventRecorder<Reader>::progress(int percent) {
    if (withReadingState) add("progress" + numbers({percent}));
    Reader::progress(percent);
}

// The member functions are defined in this source file, so other files can link only against the
// readers instantiated here. A recorder over a further reader needs its own line.
template class BasicEventRecorder<MidiReader>;
template class BasicEventRecorder<MidiParallelReader>;

namespace {
// The flag is set before readFile because the callbacks consult it during the reading. A failed
// reading still returns the lines recorded up to then, so callers that care must pass readOk; null
// means they do not.
std::vector<std::string> linesOf(EventRecorder& recorder, bool* readOk, bool withTrackNumbers) {
    recorder.withTrackNumbers = withTrackNumbers;
    const bool ok = recorder.readFile();
    if (readOk) *readOk = ok;
    return recorder.lines;
}
}  // namespace

// The recorder ends with this call and its messages with it. A test that checks errors or warnings
// needs an EventRecorder of its own.
std::vector<std::string> recordEvents(const std::string& path, int32_t options, bool* readOk,
                                      bool withTrackNumbers) {
    EventRecorder recorder(path, options);
    return linesOf(recorder, readOk, withTrackNumbers);
}

std::vector<std::string> recordEvents(std::span<const uint8_t> bytes, int32_t options, bool* readOk,
                                      bool withTrackNumbers) {
    EventRecorder recorder(bytes, options);
    return linesOf(recorder, readOk, withTrackNumbers);
}

std::vector<std::string> withoutChunkLengths(std::vector<std::string> lines) {
    for (std::string& line : lines) {
        if (line.rfind("trackStart ", 0) != 0) continue;
        // "trackStart " is 11 characters long, so the search begins at the track number and finds
        // the space behind it. In "trackStart 1 120 0" the spaces are at 12 and 16, and erasing
        // the four characters from 12 leaves "trackStart 1 0".
        const size_t first = line.find(' ', 11);
        const size_t second = line.find(' ', first + 1);
        if (first != std::string::npos && second != std::string::npos)
            line.erase(first, second - first);
    }
    return lines;
}
