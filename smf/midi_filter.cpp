/*
 * Turns the reader's callbacks into calls on the attached writer, so reading a file copies it
 * event by event. Channel messages first pass through channelTarget, which looks up the mapped
 * channel or yields no writer for a dropped one; the other callbacks need only a writer. With none
 * attached, the events are read and go nowhere. Opening clears both the writer and the map, so
 * they are set after each open and before reading.
 */
#include "smf/midi_filter.h"

// The base is given nothing to open, because a virtual call from its constructor could not reach
// MidiFilter::open and the channel map would stay unset.
MidiFilter::MidiFilter(const char* name, FILE* stream) : MidiReader(nullptr, nullptr) {
    MidiFilter::open(name, stream, kReadWindow);
}

MidiFilter::MidiFilter(std::span<const uint8_t> bytes) : MidiReader(nullptr, nullptr) {
    // This reaches open through a virtual call, which during construction resolves to
    // MidiFilter::open, so the map is filled here as well.
    openBytes(bytes, kReadWindow);
}

bool MidiFilter::open(const char* name, FILE* stream, int mode) {
    // Detached before the new file is opened, so no callback from it can reach the writer of the
    // previous one.
    detachWriter();
    // Each channel maps to itself until mapChannel says otherwise.
    for (int channel = 0; channel < 16; ++channel) channelMap_[channel] = channel;
    return MidiReader::open(name, stream, mode);
}

void MidiFilter::header(uint32_t format, int32_t, int32_t division) {
    if (!writer_) return;
    // The writer gets 0 in place of the track count that was read.
    writer_->header(int(format), 0, division);
    // Header bytes beyond the standard six travel along.
    const uint32_t length = chunkLength();
    // Tested before the subtraction below, which is unsigned and would wrap for a shorter chunk.
    if (length <= 6) return;
    const uint32_t extra = length - 6;
    // The extra bytes follow 8 bytes of chunk head and 6 of standard fields. A chunk length of 10
    // leaves 4 of them, at chunkStart_ + 14 to 17. If they are not all available in one window,
    // they are left out and the rest of the header stands.
    const uint8_t* bytes = extra <= available(chunkStart_ + 14) ? window(chunkStart_ + 14, extra)
                                                                 : nullptr;
    if (bytes) writer_->headerExtra(bytes, extra);
}

void MidiFilter::trackStart(int32_t, uint32_t, int32_t) {
    if (writer_) writer_->startTrack();
}
void MidiFilter::trackEnd(int32_t) {
    if (writer_) writer_->endTrack();
}
void MidiFilter::deltaTime(uint32_t ticks) {
    // Passed on whatever becomes of the event behind it. If a dropped note follows 10 ticks and
    // the next event another 5, the writer is told 10 and then 5, so the time before the dropped
    // note is not lost.
    if (writer_) writer_->addDelta(ticks);
}

void MidiFilter::rawEventInFile(int status, FILE* stream, int32_t offset, uint32_t length) {
    // The body stays in the stream; the writer gets its place and length instead of a pointer.
    if (writer_) writer_->rawEventFromFile(status, stream, offset, length);
}
void MidiFilter::rawEvent(int status, uint32_t length, const uint8_t* data) {
    if (writer_) writer_->rawEvent(status, length, data);
}

void MidiFilter::metaInFile(int type, FILE* stream, int32_t offset, uint32_t length) {
    if (writer_) writer_->metaFromFile(type, stream, offset, length);
}
void MidiFilter::metaEvent(int type, uint32_t length, const uint8_t* data) {
    if (writer_) writer_->meta(type, length, data);
}
void MidiFilter::textEvent(int type, uint32_t length, const char*, const uint8_t* data) {
    // Text takes the same way as other meta events: the type number identifies it, and the kind
    // string is not needed.
    if (writer_) writer_->meta(type, length, data);
}
// Forwards nothing; the end of a track reaches the writer through trackEnd.
void MidiFilter::endOfTrack() {}
void MidiFilter::channelPrefix(int channel) {
    int mapped;
    // The prefix names a channel, so it follows the map like a channel message and is dropped with
    // its channel.
    if (MidiWriter* w = channelTarget(channel, mapped)) w->channelPrefix(mapped);
}
void MidiFilter::portPrefix(int port) {
    if (writer_) writer_->portPrefix(port);
}
void MidiFilter::sequenceNumber(int number) {
    if (writer_) writer_->sequenceNumber(number);
}
void MidiFilter::smpteOffset(int rate, int hours, int minutes, int seconds, int frames,
                             int subframes) {
    if (writer_) writer_->smpteOffset(rate, hours, minutes, seconds, frames, subframes);
}
void MidiFilter::timeSignature(int numerator, uint32_t denominator, int clocksPerClick,
                               int thirtySecondsPerQuarter) {
    if (writer_)
        writer_->timeSignature(numerator, denominator, clocksPerClick, thirtySecondsPerQuarter);
}
void MidiFilter::tempo(uint32_t microsPerQuarter) {
    if (writer_) writer_->tempo(microsPerQuarter);
}
void MidiFilter::keySignature(int sharpsFlats, int minor) {
    if (writer_) writer_->keySignature(sharpsFlats, minor);
}

// Expects a parameter named channel and declares a local, so it can stand only once in a function
// body. With channel 3 mapped to 9, noteOn(3, 60, 100) becomes noteOn(9, 60, 100) on the writer.
#define VELUTTO_FORWARD_CHANNEL(callback, ...)                          \
    int mapped;                                                         \
    if (MidiWriter* w = channelTarget(channel, mapped)) w->callback(mapped, __VA_ARGS__)

void MidiFilter::program(int channel, int p) { VELUTTO_FORWARD_CHANNEL(program, p); }
// None of these forwards calls another, so overriding control leaves volume, hold and the others
// as they are.
void MidiFilter::control(int channel, int c, int v) { VELUTTO_FORWARD_CHANNEL(control, c, v); }
void MidiFilter::hbank(int channel, int v) { VELUTTO_FORWARD_CHANNEL(hbank, v); }
void MidiFilter::wheel(int channel, int v) { VELUTTO_FORWARD_CHANNEL(wheel, v); }
void MidiFilter::breath(int channel, int v) { VELUTTO_FORWARD_CHANNEL(breath, v); }
void MidiFilter::foot(int channel, int v) { VELUTTO_FORWARD_CHANNEL(foot, v); }
void MidiFilter::portamentoTime(int channel, int v) { VELUTTO_FORWARD_CHANNEL(portamentoTime, v); }
void MidiFilter::dataEntry(int channel, int v) { VELUTTO_FORWARD_CHANNEL(dataEntry, v); }
void MidiFilter::volume(int channel, int v) { VELUTTO_FORWARD_CHANNEL(volume, v); }
void MidiFilter::balance(int channel, int v) { VELUTTO_FORWARD_CHANNEL(balance, v); }
void MidiFilter::expression(int channel, int v) { VELUTTO_FORWARD_CHANNEL(expression, v); }
void MidiFilter::lbank(int channel, int v) { VELUTTO_FORWARD_CHANNEL(lbank, v); }
void MidiFilter::hold(int channel, int v) { VELUTTO_FORWARD_CHANNEL(hold, v); }
void MidiFilter::reverb(int channel, int v) { VELUTTO_FORWARD_CHANNEL(reverb, v); }
void MidiFilter::chorus(int channel, int v) { VELUTTO_FORWARD_CHANNEL(chorus, v); }
void MidiFilter::dataInc(int channel, int v) { VELUTTO_FORWARD_CHANNEL(dataInc, v); }
void MidiFilter::dataDec(int channel, int v) { VELUTTO_FORWARD_CHANNEL(dataDec, v); }
// Notes are not tracked: when two channels map to the same target, their note-ons and note-offs
// simply mix there in the order read.
void MidiFilter::noteOn(int channel, int n, int v) { VELUTTO_FORWARD_CHANNEL(noteOn, n, v); }
void MidiFilter::noteOff(int channel, int n, int v) { VELUTTO_FORWARD_CHANNEL(noteOff, n, v); }
void MidiFilter::pitchBend(int channel, int v) { VELUTTO_FORWARD_CHANNEL(pitchBend, v); }
void MidiFilter::polyAftertouch(int channel, int n, int p) {
    VELUTTO_FORWARD_CHANNEL(polyAftertouch, n, p);
}
void MidiFilter::aftertouch(int channel, int p) { VELUTTO_FORWARD_CHANNEL(aftertouch, p); }

#undef VELUTTO_FORWARD_CHANNEL

// System messages carry no channel, so the map does not touch them, even when all channels are
// dropped.
void MidiFilter::songPosition(int value) {
    if (writer_) writer_->songPosition(value);
}
void MidiFilter::songSelect(int song) {
    if (writer_) writer_->songSelect(song);
}
void MidiFilter::tuneRequest() {
    if (writer_) writer_->tuneRequest();
}
void MidiFilter::timingClock() {
    if (writer_) writer_->timingClock();
}
void MidiFilter::startSong() {
    if (writer_) writer_->startSong();
}
void MidiFilter::continueSong() {
    if (writer_) writer_->continueSong();
}
void MidiFilter::stopSong() {
    if (writer_) writer_->stopSong();
}
void MidiFilter::activeSensing() {
    if (writer_) writer_->activeSensing();
}

void MidiFilter::sysexInFile(FILE* stream, int32_t offset, uint32_t length) {
    if (writer_) writer_->sysexFromFile(stream, offset, length);
}
// The body is passed on as it is; channel numbers inside it are not mapped.
void MidiFilter::sysex(uint32_t length, const uint8_t* data) {
    if (writer_) writer_->sysex(length, data);
}
// The resets arrive as calls without bytes and leave the filter's own channel map unchanged.
void MidiFilter::xgReset() {
    if (writer_) writer_->xgReset();
}
void MidiFilter::gmReset() {
    if (writer_) writer_->gmReset();
}
void MidiFilter::gsReset() {
    if (writer_) writer_->gsReset();
}
void MidiFilter::gsExit() {
    if (writer_) writer_->gsExit();
}
