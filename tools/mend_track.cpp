/*
 * Mends the events of one track while copying them. An ordinary channel event goes straight from
 * the input window to the output; any other is gathered in event_, checked or changed there, and
 * written once complete. A step that returns End stops the copying, and finish() then skips what
 * is left of the chunk and supplies a missing end of track. The time of the last GM-on lives in
 * facts_, outside the track's own state, so it carries over to the next track. EventScan is
 * separate: it only reads, and judges whether bytes look like events at all.
 */
#include "tools/mend_track.h"

#include <algorithm>
#include <span>

#include "smf/reset_messages.h"
#include "smf/status_bytes.h"
#include "smf/varlen.h"

namespace mend {

namespace {
constexpr uint8_t kEndOfTrack[] = {0x00, 0xFF, 0x2F, 0x00};
constexpr int64_t kSmallestGmPause = 13;  // ticks a GM-on message needs before the music

// A negative gmOnTime means no GM-on is pending. After one at tick 0, tick 12 is too soon and tick
// 13 is not. Ticks restart with each track, so a GM-on carried from tick 480 to a track checked at
// 0 gives -480, which also counts as too small.
bool pauseTooSmall(int64_t gmOnTime, int64_t tick) {
    return gmOnTime >= 0 && tick - gmOnTime < kSmallestGmPause;
}
}  // namespace

// Looking at the first check is enough: ticks never go back within a track, so if the carried
// GM-on is far enough from that one, it is from all later ones. A track that made no check never
// consulted the carried time.
bool mendsAlike(const FactsUse& use, int64_t carriedGmOn) {
    return !use.firstCheck || !pauseTooSmall(carriedGmOn, *use.firstCheck);
}

// Resets all that belongs to one track but leaves facts_ alone, as a GM-on of an earlier track
// still matters here.
void TrackMender::copy(long length) {
    event_.clear();
    left_ = length;
    running_ = channel_ = -1;
    tick_ = 0;
    lastWasEnd_ = channelWarned_ = false;
    factsUse_ = {};
    while (left_ > 0)
        if (nextEvent() == Step::End) break;
    finish();
    // Records what the track leaves behind after a GM-on of its own: the tick of the latest, or -1
    // when a warning has already used it up.
    if (factsUse_.ownGmOn) factsUse_.ownGmOn = facts_.gmOnTime;
}

// Bytes still in event_ were read but not written, so they are lost along with the unread rest: 2
// buffered and 10 left make 12. The seek leaves the input at the end of the chunk, wherever
// mending stopped.
void TrackMender::finish() {
    const long lost = long(event_.size()) + left_;
    in_.seek(in_.position() + left_);
    left_ = 0;
    if (lost > 0) report_.repair("Warning - %ld bytes lost.\n", lost);
    // Copying does not stop at an end of track, so one followed by further written events does not
    // count and another is added.
    if (!lastWasEnd_) {
        out_.write(kEndOfTrack, sizeof kEndOfTrack);
        report_.repair("Missing end of track added.\n");
    }
}

// What the slow path would write unchanged: a delta, a status or none,
// data bytes in range where it checks them.
bool TrackMender::plainChannelEvent() {
    // Room for the longest delta, a status and two data bytes. Closer to the end of the chunk the
    // slow path takes over, so the reads below need no checks of their own.
    constexpr size_t kLongest = kMaxVarLenBytes + 3;
    const uint8_t* bytes = left_ >= long(kLongest) ? in_.ahead(kLongest) : nullptr;
    if (!bytes) return false;
    const VarLen delta = decodeVarLen({bytes, kMaxVarLenBytes});
    size_t n = delta.length;
    int command = bytes[n];
    // Nothing has been consumed or changed up to the switch's last return, so nextEvent() can
    // start the same event again from its delta.
    if (command >= 0xF0 || (command < 0x80 && running_ < 0)) return false;
    if (command < 0x80)
        command = running_;
    else
        ++n;
    const uint8_t* data = bytes + n;
    const bool inRange = data[0] < 0x80 && data[1] < 0x80;
    switch (command & 0xF0) {
        case 0x80:
        case 0x90:
            if (!inRange) return false;
            break;
        case 0xB0:
            if (data[1] >= 0x80) return false;
            break;
        // With one data byte, data[1] already belongs to the next event and must not be judged.
        case 0xC0:
        case 0xD0:
            if (data[0] >= 0x80) return false;
            break;
        default:
            break;
    }
    n += channelDataLength(uint32_t(command));
    tick_ += delta.value;
    checkGmPause();
    checkChannel(command & 0x0F);
    running_ = command;
    // The bytes go out as they came, so running status stays short: with 0x90 running, 00 3C 40 is
    // written as three bytes.
    out_.write(bytes, n);
    in_.skip(n);
    left_ -= long(n);
    lastWasEnd_ = false;
    return true;
}

TrackMender::Step TrackMender::nextEvent() {
    if (plainChannelEvent()) return Step::Written;
    event_.clear();
    eventStart_ = in_.position();
    uint32_t delta = 0;
    if (!takeVarLen(delta) || left_ == 0) return incomplete();
    tick_ += delta;
    // Only looks at the byte; whether it is taken depends on its being a status.
    int command = in_.byteAt(in_.position());
    if (command < 0) return incomplete();
    // A data byte continues the running status; it stays in the input, so
    // the output keeps the short form.
    if (command < 0x80 && running_ >= 0)
        command = running_;
    else
        take(command);
    // Meta events and the other system commands need no pause. A GM-on sysex is itself checked
    // against the one before, since its own time is set only later.
    if (command <= 0xF0) checkGmPause();
    isEndOfTrack_ = false;
    Step step;
    if (command < 0x80) {
        report_.repair("removing invalid midi command at %08lX\n", in_.position() - 1);
        step = Step::End;
    } else if (command < 0xF0) {
        step = channelEvent(command);
    } else if (command == 0xF0) {
        step = sysexEvent();
    } else if (command == 0xFF) {
        step = metaEvent();
    } else {
        step = systemEvent(command);
    }
    // After End the bytes stay in event_, where finish() counts them as lost.
    if (step != Step::Written) return step;
    out_.write(event_.bytes());
    event_.clear();
    lastWasEnd_ = isEndOfTrack_;
    return step;
}

// Bad values are treated by kind: a control or pressure value becomes 127, a program number 0, and
// a bad note ends the track. Kinds 0xA0 and 0xE0 pass unchecked.
TrackMender::Step TrackMender::channelEvent(int command) {
    const int kind = command & 0xF0;
    checkChannel(command & 0x0F);
    const uint32_t count = channelDataLength(uint32_t(command));
    int data[2] = {0, 0};
    for (uint32_t i = 0; i < count; ++i)
        if (!take(data[i])) return incomplete();
    const long end = in_.position();
    running_ = command;
    switch (kind) {
        case 0xB0:
            if (data[1] >= 0x80) {
                report_.repair("invalid control value used at %08lX\n", end - 3);
                // The last byte taken is the one at fault, so changing the back of the buffer
                // mends the event.
                event_.back() = 127;
            }
            break;
        case 0xC0:
            if (data[0] >= 0x80) {
                report_.repair("invalid program number changed at %08lX\n", end - 2);
                event_.back() = 0;
            }
            break;
        case 0xD0:
            if (data[0] >= 0x80) {
                report_.repair("invalid aftertouch command changed at %08lX\n", end - 2);
                event_.back() = 127;
            }
            break;
        case 0x80:
        case 0x90:
            if (data[0] >= 0x80 || data[1] >= 0x80) {
                report_.repair("removing invalid note command at %08lX\n", end - 3);
                return Step::End;
            }
            break;
        default:
            break;
    }
    return Step::Written;
}

TrackMender::Step TrackMender::sysexEvent() {
    uint32_t length = 0;
    if (!takeVarLen(length)) {
        report_.repair("remove incomplete sysex command\n");
        return Step::End;
    }
    const long body = in_.position();
    // The last byte of the body is looked up before any of it is taken. The test against left_
    // comes first, so that the lookup stays within the chunk.
    if (length == 0 || long(length) > left_ || in_.byteAt(body + long(length) - 1) != 0xF7) {
        report_.repair("remove incomplete sysex command\n");
        event_.clear();
        // The length cannot be relied on, so the next F7 is taken as the end: if it says 5 but the
        // F7 is the eighth byte, all eight are skipped and mending goes on after them.
        return skipPastF7() && left_ > 0 ? Step::Dropped : Step::End;
    }
    if (!takeBody(length)) return incomplete();
    // The body is the end of the buffered event.
    if (length <= event_.size() &&
        isResetMessage(ResetMessage::GmOn, event_.bytes().last(length))) {
        facts_.gmOnTime = tick_;
        factsUse_.ownGmOn = tick_;
    }
    return Step::Written;
}

TrackMender::Step TrackMender::metaEvent() {
    int type = 0;
    uint32_t length = 0;
    if (!take(type) || !takeVarLen(length)) return incomplete();
    // Says nothing itself; finish() reports the bytes as lost.
    if (long(length) > left_) return Step::End;
    if (!takeBody(length)) return incomplete();
    isEndOfTrack_ = type == 0x2F;
    return Step::Written;
}

TrackMender::Step TrackMender::systemEvent(int command) {
    const int count = systemDataLength(uint32_t(command));
    // A negative count marks a command that may not stand in a track.
    if (count < 0) {
        report_.repair("removing invalid command %02X at %08lX\n", command, in_.position() - 1);
        return Step::End;
    }
    for (int i = 0; i < count; ++i) {
        int data = 0;
        if (!take(data)) return incomplete();
    }
    return Step::Written;
}

// A failed take() can mean a full buffer or bytes that ran out, and only the first is a limit of
// the tool rather than damage in the input.
TrackMender::Step TrackMender::incomplete() {
    if (event_.full())
        report_.complain("cannot process too large event\n");
    else
        report_.repair("removing incomplete midi command at %08lX\n", eventStart_);
    return Step::End;
}

void TrackMender::checkGmPause() {
    // Noted even when no GM-on is pending: mendsAlike() needs it to tell whether a carried one
    // would have changed the messages.
    if (!factsUse_.firstCheck) factsUse_.firstCheck = tick_;
    if (!pauseTooSmall(facts_.gmOnTime, tick_)) return;
    report_.note("Warning - pause might be too small after \"GM ON sysex\"\n");
    // Forgotten once warned about, so each GM-on gives at most one warning.
    facts_.gmOnTime = -1;
}

// The first channel seen is the track's own. Channels 0, 0, 3, 4 give one warning, at the 3.
void TrackMender::checkChannel(int channel) {
    if (facts_.format != 1) return;
    if (channel_ < 0) {
        channel_ = channel;
    } else if (channel != channel_ && !channelWarned_) {
        report_.note("Warning - format 1 track contains different channel commands\n");
        channelWarned_ = true;
    }
}

bool TrackMender::takeVarLen(uint32_t& value) {
    // Every byte is taken into the event, the fourth of a quantity too long included.
    VarLen quantity;
    while (quantity.needsMore()) {
        int byte = 0;
        if (!take(byte)) return false;
        quantity.take(uint8_t(byte));
    }
    value = quantity.value;
    return true;
}

bool TrackMender::takeBody(uint32_t length) {
    if (event_.size() + length <= kEventBuffer) {
        for (uint32_t i = 0; i < length; ++i) {
            int byte = 0;
            if (!take(byte)) return false;
        }
        return true;
    }
    // Too long for the buffer: what is buffered goes first, the body straight.
    out_.write(event_.bytes());
    // Cleared so that nextEvent() does not write these bytes a second time.
    event_.clear();
    if (!out_.copy(in_, long(length))) return false;
    // The direct copy bypasses take(), so the count is kept here.
    left_ -= long(length);
    return true;
}

// These bytes never enter event_, so finish() does not count them as lost.
bool TrackMender::skipPastF7() {
    while (left_ > 0) {
        const int byte = in_.get();
        if (byte < 0) return false;
        --left_;
        if (byte == 0xF7) return true;
    }
    return false;
}

// ---- looking for events without a track header ------------------------------

namespace {

// Stricter than TrackMender: whatever that would mend makes the scan fail here, since doubtful
// bytes are no evidence of a track.
class EventScan {
public:
    EventScan(Input& in, long from) : in_(in) { in_.seek(from); }

    long at() const { return in_.position(); }
    bool next() {
        uint32_t delta = 0;
        if (!varLen(delta)) return false;
        int status = in_.byteAt(in_.position());
        if (status < 0) return false;
        if (status < 0x80) {
            if (running_ < 0) return false;
            status = running_;
        } else {
            in_.get();
        }
        if (status < 0xF0) return channel(status);
        // A data byte straight after a sysex, meta or other system event therefore fails the scan.
        running_ = -1;
        return system(status);
    }

private:
    bool channel(int status) {
        const int kind = status & 0xF0;
        if (kind == 0xA0) return false;
        for (uint32_t i = 0; i < channelDataLength(uint32_t(status)); ++i) {
            const int data = in_.get();
            if (data < 0 || data >= 0x80) return false;
        }
        running_ = status;
        return true;
    }
    bool system(int status) {
        uint32_t length = 0;
        switch (status) {
            case 0xF0:
            case 0xF7:
                // The length is read but not used; the F7 decides where the sysex ends.
                return varLen(length) && skipPastF7();
            case 0xF3:
                return in_.get() >= 0;
            case 0xF6:
            case 0xF8:
            case 0xFA:
            case 0xFB:
            case 0xFC:
            case 0xFE:
                return true;
            case 0xFF: {
                const int type = in_.get();
                if (type < 0 || type >= 0x80 || !varLen(length)) return false;
                // No chunk length is known here, so the end of the input is the limit.
                if (long(length) > in_.size() - in_.position()) return false;
                in_.seek(in_.position() + long(length));
                return true;
            }
            default:
                return false;
        }
    }
    bool skipPastF7() {
        const long f7 = in_.find("\xF7");
        if (f7 < 0) return false;
        in_.seek(f7 + 1);
        return true;
    }
    bool varLen(uint32_t& value) {
        VarLen quantity;
        while (quantity.needsMore()) {
            const int byte = in_.get();
            if (byte < 0) return false;
            quantity.take(uint8_t(byte));
        }
        value = quantity.value;
        return true;
    }

    Input& in_;
    int running_ = -1;
};

}  // namespace

// Events must follow one another without a fault until 100 bytes are passed; one long meta event
// can be enough. An input that ends sooner gives false. The input is left where the scan stopped,
// so the caller has to seek again.
bool looksLikeEvents(Input& in, long from) {
    constexpr long kConvincing = 100;
    EventScan scan(in, from);
    while (scan.at() < from + kConvincing)
        if (!scan.next()) return false;
    return true;
}

}  // namespace mend
