/*
 * Turns the parser's calls into MIDI file bytes while keeping the position as lastTime_ +
 * pending_. Bytes gather in a buffer, which is flushed before the file is measured, patched or
 * read back. The header calls run beginHeader, version, unit; a track runs from beginTrack through
 * setTrackChannel and openTrack to finishTrack, and finishSong fills in the track count last. Once
 * abandon has dropped the output, calls still move the counters but write nothing.
 */
#include "text/midi_generator.h"

#include <cstring>

#include "smf/plain_stream.h"
#include "smf/varlen.h"

namespace textform {

MidiGenerator::MidiGenerator(FILE* output, std::string path)
    : output_(output), path_(std::move(path)) {}

MidiGenerator::~MidiGenerator() {
    close();
}

void MidiGenerator::abandon() {
    if (!output_) return;
    // The waiting bytes are dropped rather than flushed, since the file is deleted anyway. The
    // null output_ then makes a later close, as from the destructor, do nothing.
    pendingUsed_ = 0;
    std::fclose(output_);
    output_ = nullptr;
    std::remove(path_.c_str());
}

void MidiGenerator::close() {
    flushBytes();
    if (output_) std::fclose(output_);
    output_ = nullptr;
}

// ---- primitives --------------------------------------------------------------

void MidiGenerator::flushBytes() {
    if (output_ && pendingUsed_) std::fwrite(pendingBytes_.get(), 1, pendingUsed_, output_);
    pendingUsed_ = 0;
}

void MidiGenerator::writeVarLen(uint32_t v) {
    uint8_t bytes[kMaxVarLenBytes];
    const uint32_t length = encodeVarLen(v, bytes);
    for (uint32_t i = 0; i < length; ++i) writeByte(bytes[i]);
}

void MidiGenerator::writeBytes(const uint8_t* data, size_t n) {
    if (!output_ || n == 0) return;
    if (pendingUsed_ + n > kPendingSize) flushBytes();
    // A block larger than the whole buffer goes straight to the file. The test above has flushed
    // by then, because such an n also exceeds the limit in the sum, so the bytes stay in order.
    if (n > kPendingSize) {
        std::fwrite(data, 1, n, output_);
        return;
    }
    std::memcpy(pendingBytes_.get() + pendingUsed_, data, n);
    pendingUsed_ += n;
}

long MidiGenerator::outputSize() {
    if (!output_) return 0;
    // Without the flush the size would miss the waiting bytes, and body offsets taken from it
    // would be too small.
    flushBytes();
    std::fseek(output_, 0, SEEK_END);
    return std::ftell(output_);
}

// Starts an event: the waiting pause becomes its delta time, then comes the status byte. Only note
// messages (0x80 to 0x9F) leave out a repeated status: two note-ons with 0x90 in a row write it
// once, while two program changes write it twice. The first event is noted before pending_ is
// cleared, as it records that pause.
void MidiGenerator::eventStart(int status) {
    noteFirstEvent(status);
    writeVarLen(pending_);
    lastTime_ += pending_;
    pending_ = 0;
    const bool running = status >= 0x80 && status <= 0x9F && status == lastStatus_;
    if (!running) writeByte(status);
    lastStatus_ = status;
}

// ---- mute and solo -----------------------------------------------------------

void MidiGenerator::mute(uint32_t channel) {
    soloPending_ = true;
    // Channels count from 1 and bits from 0: muting channel 10 clears bit 9, which turns 0xFFFF
    // into 0xFDFF.
    mask_ &= uint16_t(~(1u << ((channel - 1) & 15)));
}

// The first solo, or the first after a mute, empties the mask before adding its channel; further
// ones add to it. Solo 1 and then solo 3 give 0x0001 and then 0x0005.
void MidiGenerator::solo(uint32_t channel) {
    if (soloPending_) mask_ = 0;
    soloPending_ = false;
    mask_ |= uint16_t(1u << ((channel - 1) & 15));
}

// ---- header and tracks -------------------------------------------------------

void MidiGenerator::beginHeader() {
    flushBytes();
    if (output_) chunkDataStart_ = beginChunk(output_, "MThd");
}

void MidiGenerator::version(uint32_t format) {
    flushBytes();
    if (!output_) return;
    writeBE16(output_, format);
    // The number of tracks is not known yet, so a 0 holds its place until finishSong seeks back
    // here.
    trackCountOffset_ = std::ftell(output_);
    writeBE16(output_, 0);
}

void MidiGenerator::unit(uint32_t ticks) {
    unit_ = ticks;
    measures_.setTicksPerQuarter(ticks);
    flushBytes();
    if (!output_) return;
    writeBE16(output_, ticks);
    // The division is the header's last field, so its chunk length can be patched now.
    endChunk(output_, chunkDataStart_);
}

void MidiGenerator::finishSong() {
    flushBytes();
    if (!output_) return;
    std::fseek(output_, trackCountOffset_, SEEK_SET);
    writeBE16(output_, trackCount_);
    std::fseek(output_, 0, SEEK_END);
}

void MidiGenerator::clearTranspositions() {
    std::memset(transposition_, 0, sizeof transposition_);
}

// Takes over what one track hands to the next: division, first track's signatures, track count,
// mask, transpositions and velocities. Parts and pauses stay behind, as beginTrack resets them for
// each track.
void MidiGenerator::continueAfter(const MidiGenerator& song) {
    unit_ = song.unit_;
    measures_.setTicksPerQuarter(unit_);
    firstTrackSignatures_ = song.firstTrackSignatures_;
    trackCount_ = song.trackCount_;
    mask_ = song.mask_;
    soloPending_ = song.soloPending_;
    std::memcpy(transposition_, song.transposition_, sizeof transposition_);
    noteOnVelocity = song.noteOnVelocity;
    noteOffVelocity = song.noteOffVelocity;
}

void MidiGenerator::beginTrack() {
    measures_.clear();
    for (const Measures::Signature& signature : firstTrackSignatures_) measures_.add(signature);
    pending_ = 0;
    lastTime_ = 0;
    parts_.clear();
}

void MidiGenerator::continueTrack(int channel) {
    beginTrack();
    setTrackChannel(channel);
    trackWritten_ = true;
    // The chunk's head is not in this output, so finishTrack must not patch a length for it.
    continuing_ = true;
    lastStatus_ = kNone;
}

void MidiGenerator::setTrackChannel(int channel) {
    trackChannel_ = currentChannel_ = eventChannel_ = channel;
}

// A track channel alone decides when there is one. Otherwise the current channel does, so events
// of one track can be written or skipped as it changes; with neither, everything passes.
bool MidiGenerator::enabled() const {
    if (!trackWritten_) return false;
    if (trackChannel_ != kNone) return mask_ & (1u << trackChannel_);
    return currentChannel_ == kNone || (mask_ & (1u << currentChannel_));
}

void MidiGenerator::openTrack() {
    // Set before the test because enabled() is false for any track not being written; a muted
    // track takes it back below.
    trackWritten_ = true;
    if (enabled()) {
        flushBytes();
        if (output_) chunkDataStart_ = beginChunk(output_, "MTrk");
    } else {
        trackWritten_ = false;
    }
    lastStatus_ = kNone;
}

void MidiGenerator::finishTrack() {
    if (!trackWritten_) return;
    // The end-of-track event has to come before trackWritten_ is cleared, since meta writes
    // nothing afterwards.
    meta(0x2F, {});
    flushBytes();
    if (output_ && !continuing_) endChunk(output_, chunkDataStart_);
    // Only the first track written hands its signatures on; beginTrack loads them into the
    // measures of the tracks that follow.
    if (trackCount_ == 0) firstTrackSignatures_ = measures_.signatures();
    ++trackCount_;
    trackWritten_ = false;
}

// ---- settings ----------------------------------------------------------------

void MidiGenerator::setTransposition(int semitones) {
    if (currentChannel_ >= 0 && currentChannel_ < 16)
        transposition_[currentChannel_] = int8_t(semitones);
}

int MidiGenerator::transposition() const {
    return currentChannel_ >= 0 && currentChannel_ < 16 ? transposition_[currentChannel_] : 0;
}

void MidiGenerator::setMeasure(uint32_t numerator, uint32_t denominator) {
    // The values are cut to a byte, as they are in the written event. The position includes the
    // waiting pause, so the signature counts from where its event will stand.
    if (enabled()) measures_.add({position(), numerator & 0xFF, denominator & 0xFF});
}

bool MidiGenerator::atMeasureStart() const {
    const Measures::Measure measure = measures_.measureAt(position());
    // A signature without a measure length has no boundaries to check.
    if (measures_.nominalLength(measure.numerator, measure.denominator) == 0) return true;
    return measure.start == position();
}

// ---- events ------------------------------------------------------------------

void MidiGenerator::channelMessage(int status, int data1) {
    if (!enabled()) return;
    eventStart(status);
    writeByte(data1);
}

void MidiGenerator::channelMessage(int status, int data1, int data2) {
    if (!enabled()) return;
    eventStart(status);
    writeByte(data1);
    writeByte(data2);
}

void MidiGenerator::noteOn(int channel, int note, int velocity) {
    channelMessage(0x90 + channel, note, velocity);
}

void MidiGenerator::noteOff(int channel, int note, int velocity) {
    // A release without velocity is sent as a note-on of velocity 0, so it can share the running
    // status of the note-ons around it: 0x90 for both on channel 0.
    channelMessage(((velocity & 0xFF) > 0 ? 0x80 : 0x90) + channel, note, velocity);
}

void MidiGenerator::meta(int type, const std::vector<uint8_t>& data) {
    if (!enabled()) return;
    metaStart(type);
    metaFinish(data);
}

// Writes an event up to its type; the length and data follow in metaFinish once they are known. No
// other event may be written between the two.
void MidiGenerator::metaStart(int type) {
    if (!enabled()) return;
    eventStart(0xFF);
    writeByte(type);
}

void MidiGenerator::metaFinish(const std::vector<uint8_t>& data) {
    if (!enabled()) return;
    writeVarLen(uint32_t(data.size()));
    writeBytes(data.data(), data.size());
}

void MidiGenerator::sysex(const std::vector<uint8_t>& body) {
    if (!enabled()) return;
    eventStart(0xF0);
    // The length counts the closing F7 as well: a body of 5 bytes is announced as 6.
    writeVarLen(uint32_t(body.size() + 1));
    writeBytes(body.data(), body.size());
    writeByte(0xF7);
}

void MidiGenerator::resetMessage(ResetMessage message) {
    const std::span<const uint8_t> body = resetBody(message);
    sysex(std::vector<uint8_t>(body.begin(), body.end() - 1));  // sysex closes it with F7
}

void MidiGenerator::rawBytes(const std::vector<uint8_t>& data) {
    if (!enabled()) return;
    noteFirstEvent(kNone);
    writeVarLen(pending_);
    lastTime_ += pending_;
    pending_ = 0;
    writeBytes(data.data(), data.size());
    // The bytes may end in any status, so the next event has to write its own.
    lastStatus_ = kNone;
}

void MidiGenerator::systemMessage(int status, const std::vector<uint8_t>& data) {
    if (!enabled()) return;
    eventStart(status);
    writeBytes(data.data(), data.size());
}

// ---- parts and loops ---------------------------------------------------------

std::string MidiGenerator::partName(const std::string& name) {
    // Names are compared by their first 79 characters, so two that differ only after those name
    // the same part.
    return name.substr(0, kMaxPartName);
}

const MidiGenerator::Body* MidiGenerator::findPart(const std::string& name) const {
    const std::string key = partName(name);
    for (const Body& body : parts_)
        if (body.name == key) return &body;
    return nullptr;
}

MidiGenerator::Body MidiGenerator::beginBody() {
    beganBodies_ = true;
    Body body;
    // The body starts at its first delta time, which will also contain the pause already waiting
    // here; startPending keeps that share so that copyBody can take it out.
    body.start = outputSize();
    body.startPending = pending_;
    body.startTime = lastTime_;
    // The first event of a body carries its status, so that a copy does not
    // depend on the running status in front of it.
    lastStatus_ = kNone;
    return body;
}

void MidiGenerator::endBody(Body& body) {
    body.length = outputSize() - body.start;
    body.endPending = pending_;
    body.endTime = lastTime_;
    body.endStatus = lastStatus_;
    body.recorded = true;
}

int MidiGenerator::beginPart(const std::string& name) {
    if (parts_.size() >= size_t(kMaxParts)) return kNone;
    Body body = beginBody();
    body.name = partName(name);
    parts_.push_back(body);
    return int(parts_.size() - 1);
}

void MidiGenerator::endPart(int index) {
    endBody(parts_[size_t(index)]);
}

bool MidiGenerator::readBack(long offset, size_t n, std::vector<uint8_t>& bytes) {
    bytes.resize(n);
    flushBytes();
    // A stream open for both needs a flush or seek between writing and reading. The seek to the
    // end below is made even after a failed read, so that later bytes are appended.
    std::fflush(output_);
    const bool ok =
        std::fseek(output_, offset, SEEK_SET) == 0 && std::fread(bytes.data(), 1, n, output_) == n;
    std::fseek(output_, 0, SEEK_END);
    return ok;
}

// Appends a body again, changing only its first delta time: the pause from before the original is
// swapped for the one waiting now. If a body began with 48 waiting, wrote one event at once and
// ended with 96 waiting, its first delta is 48 and the copy's is 48 + 96 - 48 = 96. A difference
// below zero wraps, but the unsigned sum still comes out right.
MidiGenerator::CopyResult MidiGenerator::copyBody(const Body& body, uint64_t times) {
    if (!output_ || times == 0) return CopyResult::Done;
    copiedBodies_ = true;
    const long end = outputSize();
    if (body.start >= end || body.length <= 0) return CopyResult::Done;
    std::vector<uint8_t> bytes;
    if (!readBack(body.start, size_t(body.length), bytes)) return CopyResult::ReadFailed;
    // The first delta changes with the pause in front of each copy.
    const VarLen firstDelta = decodeVarLen(bytes);
    const uint32_t used = firstDelta.length;
    if (bytes.size() <= used) return CopyResult::Done;
    // Five bytes are the most a 32-bit delta time takes, so this bounds the size of one copy.
    const uint64_t each = bytes.size() - used + 5;
    // The division comes first so that times * each cannot overflow in the second test.
    if (times > uint64_t(kMaxOutputBytes) / each || end + times * each > uint64_t(kMaxOutputBytes))
        return CopyResult::TooLarge;
    noteFirstEvent(kNone);
    for (uint64_t i = 0; i < times; ++i) {
        writeVarLen(firstDelta.value + pending_ - body.startPending);
        lastTime_ += (body.endTime - body.startTime) + (pending_ - body.startPending);
        pending_ = body.endPending;
        writeBytes(bytes.data() + used, bytes.size() - used);
    }
    // The next event continues from the status that the copied bytes end with.
    lastStatus_ = body.endStatus;
    return CopyResult::Done;
}

}  // namespace textform
