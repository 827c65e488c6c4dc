/*
 * Searches byte by byte for a position from which the bytes read as an unbroken run of MIDI
 * events. The loop in likelyTrackPlace tries each start with no running status, and passPlainEvent
 * steps from event to event, handing on position, running status and time in a TrackPlace. The
 * first start that passes the whole run wins, and the place returned is the one reached a few
 * events into it.
 */
#include "smf/track_cutter.h"

#include <algorithm>
#include <optional>

#include "smf/status_bytes.h"
#include "smf/varlen.h"

namespace {

// The events that must read plainly from a place, and those read before
// the place is taken: the running status is known by then.
constexpr int kPlainEvents = 48;
constexpr int kEventsBefore = 8;
constexpr int32_t kLongestHead = 2 * kMaxVarLenBytes + 2;
constexpr uint32_t kLargePause = 1u << 24;

bool dataBytes(const uint8_t* p, uint32_t count) {
    for (uint32_t i = 0; i < count; ++i)
        if (p[i] >= 0x80) return false;
    return true;
}

// The place behind one plain event, or none.
std::optional<MidiReader::TrackPlace> passPlainEvent(std::span<const uint8_t> song,
                                                     MidiReader::TrackPlace place, int32_t end) {
    // The longest head is a 4-byte delta, a status, a meta type and a 4-byte length: 10 bytes.
    // With that many left before end, none of the reads below leaves the song.
    if (end - place.position < kLongestHead) return std::nullopt;
    const uint8_t* p = song.data() + place.position;
    const VarLen delta = decodeVarLen({p, kMaxVarLenBytes});
    if (delta.state != VarLen::Complete || delta.value >= kLargePause) return std::nullopt;
    const uint8_t* event = p + delta.length;
    uint32_t status = *event;
    uint32_t statusLength = 1;
    if (status < 0x80) {
        // With no status seen yet, -1 becomes 0xFFFFFFFF here; that lies outside the channel range
        // below and is refused because statusLength is 0.
        status = uint32_t(place.runningStatus);
        statusLength = 0;
    }
    int64_t behind = int64_t(place.position) + delta.length + statusLength;
    if (status - 0x80 < 0x70) {
        const uint32_t data = channelDataLength(status);
        if (!dataBytes(event + statusLength, data)) return std::nullopt;
        place.runningStatus = int32_t(status);
        behind += data;
    } else if (statusLength == 0) {
        return std::nullopt;
    } else if (status == 0xFF || status == 0xF0 || status == 0xF7) {
        // A meta's type, then the body's length; a sysex's length.
        const uint32_t head = status == 0xFF ? 1 : 0;
        if (head && event[1] >= 0x80) return std::nullopt;
        const VarLen length = decodeVarLen({event + 1 + head, kMaxVarLenBytes});
        if (length.state != VarLen::Complete || (status != 0xFF && length.value == 0))
            return std::nullopt;
        behind += head + length.length + length.value;
    } else {
        const int data = systemDataLength(status);
        if (data < 0 || !dataBytes(event + 1, uint32_t(data))) return std::nullopt;
        behind += data;
    }
    // A body can claim up to 0x0FFFFFFF bytes, so the sum is kept in 64 bits and compared with end
    // before it is narrowed.
    if (behind > end) return std::nullopt;
    place.position = int32_t(behind);
    place.time += delta.value;
    return place;
}

}  // namespace

MidiReader::TrackPlace likelyTrackPlace(std::span<const uint8_t> song, int32_t near, int32_t before,
                                        int32_t end) {
    end = int32_t(std::min<int64_t>(end, int64_t(song.size())));
    for (int32_t at = near; at < before; ++at) {
        MidiReader::TrackPlace place{at, -1, 0};
        MidiReader::TrackPlace taken = place;
        int events = 0;
        for (std::optional<MidiReader::TrackPlace> next; events < kPlainEvents; ++events) {
            // Eight events have passed. The other 40 are still checked from here, but this is the
            // place handed back.
            if (events == kEventsBefore) taken = place;
            if (!(next = passPlainEvent(song, place, end))) break;
            place = *next;
        }
        if (events == kPlainEvents) return {taken.position, taken.runningStatus, 0};
    }
    return {near, -1, 0};
}
