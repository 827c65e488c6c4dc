// The event layer of the repair tool: copies one track event by event,
// repairs what can be repaired and ends the track where it cannot go on.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>

#include "tools/mend_io.h"
#include "tools/mend_report.h"

namespace mend {

// What the event layer keeps across the tracks of one file.
struct FileFacts {
    uint32_t format = 0;    // as the header says
    int64_t gmOnTime = -1;  // tick of the last GM-on message; -1 none
};

// How the mending of one track met the facts the tracks before left. The
// one read is the time of a GM-on, at the track's first event checked for a
// pause behind it: ticks only grow, so a later check finds the pause longer.
struct FactsUse {
    std::optional<int64_t> firstCheck;  // the tick of that event
    std::optional<int64_t> ownGmOn;     // the track's GM-on facts as it left them
};

// Whether a track mended with no GM-on carried in mends alike with this one.
bool mendsAlike(const FactsUse& use, int64_t carriedGmOn);
// The GM-on time such a track leaves for the next.
inline int64_t gmOnLeft(const FactsUse& use, int64_t carriedGmOn) {
    return use.ownGmOn.value_or(carriedGmOn);
}

class TrackMender {
public:
    static constexpr size_t kEventBuffer = 1024;

    TrackMender(Input& in, Output& out, Report& report, FileFacts& facts)
        : in_(in), out_(out), report_(report), facts_(facts) {}

    // Copies the length chunk bytes at the input's position to the output.
    void copy(long length);
    const FactsUse& factsUse() const { return factsUse_; }

private:
    enum class Step { Written, Dropped, End };

    Step nextEvent();
    // A channel event that needs no repair, copied straight from the
    // window; false, with nothing taken, for any other.
    bool plainChannelEvent();
    Step channelEvent(int command);
    Step sysexEvent();
    Step metaEvent();
    Step systemEvent(int command);
    Step incomplete();
    void checkGmPause();
    void checkChannel(int channel);
    // The next chunk byte, appended to the event; false when there is none.
    bool take(int& byte) {
        if (left_ <= 0 || event_.full()) return false;
        byte = in_.get();
        if (byte < 0) return false;
        --left_;
        event_.push_back(uint8_t(byte));
        return true;
    }
    bool takeVarLen(uint32_t& value);
    // A body of length bytes: buffered, or copied straight when too long.
    bool takeBody(uint32_t length);
    // Skips up to and including the next F7 of the chunk.
    bool skipPastF7();
    void finish();

    Input& in_;
    Output& out_;
    Report& report_;
    FileFacts& facts_;

    // The bytes of the current event, delta time included, until it is written.
    class EventBytes {
    public:
        size_t size() const { return size_; }
        bool full() const { return size_ == kEventBuffer; }
        void clear() { size_ = 0; }
        void push_back(uint8_t byte) { bytes_[size_++] = byte; }
        uint8_t& back() { return bytes_[size_ - 1]; }
        std::span<const uint8_t> bytes() const { return {bytes_.data(), size_}; }

    private:
        std::array<uint8_t, kEventBuffer> bytes_;
        size_t size_ = 0;
    };

    EventBytes event_;
    long left_ = 0;  // chunk bytes not read yet
    long eventStart_ = 0;
    int running_ = -1;
    int channel_ = -1;  // of the first channel event
    int64_t tick_ = 0;
    bool isEndOfTrack_ = false;  // the current event
    bool lastWasEnd_ = false;
    bool channelWarned_ = false;
    FactsUse factsUse_;
};

// Whether the input's bytes from an offset read as MIDI events for at least
// 100 bytes; moves the input's position.
bool looksLikeEvents(Input& in, long from);

}  // namespace mend
