// The bytes sqbuild writes while it parses: no event list in between. Delta
// times wait as a pending sum in front of the next event; chunk lengths and
// the track count are patched in by seeking. Parts and loops are copied by
// reading their bytes back from the output.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "smf/reset_messages.h"
#include "text/measures.h"

namespace textform {

constexpr int kNone = -1;  // no channel, no status

class MidiGenerator {
public:
    static constexpr int kMaxParts = 10;
    static constexpr size_t kMaxPartName = 79;
    // Room for any event the reader can hand over in one piece.
    static constexpr size_t kMaxEventBytes = size_t(1) << 24;
    // A loop with a hostile count must end before the disk is full.
    static constexpr long kMaxOutputBytes = long(1) << 27;

    // The output is open for "w+b" and owned from here on.
    MidiGenerator(FILE* output, std::string path);
    ~MidiGenerator();
    MidiGenerator(const MidiGenerator&) = delete;
    MidiGenerator& operator=(const MidiGenerator&) = delete;

    // Closes and deletes the output; nothing is written afterwards.
    void abandon();
    bool abandoned() const { return output_ == nullptr; }
    // Closes a complete output.
    void close();

    // mute and solo
    void mute(uint32_t channel);
    void solo(uint32_t channel);

    // header and song
    void beginHeader();
    void version(uint32_t format);
    void unit(uint32_t ticks);
    uint32_t ticksPerQuarter() const { return unit_; }
    void finishSong();
    void clearTranspositions();
    // A song compiled in pieces: this generator's output takes the tracks
    // that follow those of song, which hands on what they inherit.
    void continueAfter(const MidiGenerator& song);
    // Tracks written to other outputs, counted in the header.
    void addTracksWrittenElsewhere(int count) { trackCount_ = uint16_t(trackCount_ + count); }
    // The rest of a track whose beginning another generator writes: on the
    // track channel, without the chunk's head, from no pause and no running
    // status. What it needs of the beginning is joined in afterwards.
    void continueTrack(int channel);
    // The pause and the status before the first event written, if any.
    struct FirstEvent {
        bool written = false;
        uint32_t pause = 0;
        int status = kNone;  // none for bytes written as they are
    };
    const FirstEvent& firstEvent() const { return firstEvent_; }
    uint32_t pendingPause() const { return pending_; }
    int runningStatus() const { return lastStatus_; }
    // A part or loop begun: its body starts from no running status.
    bool beganBodies() const { return beganBodies_; }
    // False when mute or solo may leave a track unwritten.
    bool passesAllChannels() const { return mask_ == 0xFFFF; }

    // tracks and channels
    void beginTrack();
    void setTrackChannel(int channel);
    void openTrack();
    void finishTrack();
    bool enabled() const;
    int trackChannel() const { return trackChannel_; }
    int currentChannel() const { return currentChannel_; }
    int eventChannel() const { return eventChannel_; }
    void setCurrentChannel(int channel) { currentChannel_ = channel; }
    void setEventChannel(int channel) { eventChannel_ = channel; }

    // generation settings
    void addPause(uint32_t ticks) { pending_ += ticks; }
    uint32_t position() const { return lastTime_ + pending_; }
    int noteOnVelocity = 127;
    int noteOffVelocity = 0;
    void setTransposition(int semitones);
    int transposition() const;
    // A time signature at the position, when it is written. The measures of
    // a track follow the signatures of the first track written and of the
    // track itself, in time order, as the text writer marks them.
    void setMeasure(uint32_t numerator, uint32_t denominator);
    // False when "." stands off a measure boundary.
    bool atMeasureStart() const;

    // events, each written only when enabled
    void channelMessage(int status, int data1);
    void channelMessage(int status, int data1, int data2);
    void noteOn(int channel, int note, int velocity);
    void noteOff(int channel, int note, int velocity);
    void meta(int type, const std::vector<uint8_t>& data);
    void metaStart(int type);
    void metaFinish(const std::vector<uint8_t>& data);
    void sysex(const std::vector<uint8_t>& body);  // the body without F0 and F7
    void resetMessage(ResetMessage message);
    void rawBytes(const std::vector<uint8_t>& data);
    void systemMessage(int status, const std::vector<uint8_t>& data);

    // parts and loops
    struct Body {
        std::string name;
        long start = 0;
        long length = 0;
        uint32_t startPending = 0, startTime = 0;
        uint32_t endPending = 0, endTime = 0;
        int endStatus = kNone;
        bool recorded = false;
    };
    enum class CopyResult { Done, ReadFailed, TooLarge };
    static std::string partName(const std::string& name);
    const Body* findPart(const std::string& name) const;
    // Starts a part: its index, or kNone when the table is full.
    int beginPart(const std::string& name);
    void endPart(int index);
    const Body& part(int index) const { return parts_[size_t(index)]; }
    Body beginBody();
    void endBody(Body& body);
    CopyResult copyBody(const Body& body, uint64_t times);
    bool trackWritten() const { return trackWritten_; }
    // A copy's limit counts the bytes of the whole output.
    bool copiedBodies() const { return copiedBodies_; }

private:
    void eventStart(int status);
    void noteFirstEvent(int status) {
        if (!firstEvent_.written) firstEvent_ = {true, pending_, status};
    }
    // Bytes wait in memory until something needs the file itself.
    void writeByte(int b) {
        if (!output_) return;
        if (pendingUsed_ == kPendingSize) flushBytes();
        pendingBytes_[pendingUsed_++] = uint8_t(b);
    }
    void flushBytes();
    static constexpr size_t kPendingSize = size_t(1) << 20;
    void writeVarLen(uint32_t v);
    void writeBytes(const uint8_t* data, size_t n);
    long outputSize();
    bool readBack(long offset, size_t n, std::vector<uint8_t>& bytes);

    FILE* output_;
    std::string path_;
    // Not cleared: a track compiled on a thread fills little of it.
    std::unique_ptr<uint8_t[]> pendingBytes_ =
        std::make_unique_for_overwrite<uint8_t[]>(kPendingSize);
    size_t pendingUsed_ = 0;
    long chunkDataStart_ = 0;  // of the chunk being written
    uint16_t trackCount_ = 0;
    long trackCountOffset_ = 0;
    uint32_t unit_ = 192;
    Measures measures_{192};  // of the track being written
    std::vector<Measures::Signature> firstTrackSignatures_;
    uint32_t pending_ = 0;
    uint32_t lastTime_ = 0;
    int lastStatus_ = kNone;
    int trackChannel_ = kNone, currentChannel_ = kNone, eventChannel_ = kNone;
    uint16_t mask_ = 0xFFFF;
    bool soloPending_ = true;
    bool trackWritten_ = false;
    bool copiedBodies_ = false;
    bool continuing_ = false;
    bool beganBodies_ = false;  // the chunk's head is another generator's
    FirstEvent firstEvent_;
    int8_t transposition_[16] = {};
    std::vector<Body> parts_;
};

}  // namespace textform
