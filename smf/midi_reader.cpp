/*
 * Parses a Standard MIDI File and hands what it finds to virtual callbacks. readFile takes the
 * header and then each track in turn; within a track, readTrackEvents alternates between a fast
 * loop for one-byte delta times with channel messages and a general path for the rest. Both share
 * position_, the offset of the next byte to read, so a callback may move it and the reader goes on
 * from there. Callbacks can also set stopTrack_ to leave the track or abort_ to fail the read,
 * which is why both are tested after callbacks. Ticks are only counted while the tempo stays, and
 * are turned into milliseconds when it changes or a time is asked for.
 */
#include "smf/midi_reader.h"

#include <algorithm>
#include <cstring>

#include "smf/channel_messages.h"
#include "smf/division.h"
#include "smf/held_messages.h"
#include "smf/reset_messages.h"
#include "smf/varlen.h"

namespace {

// Indexed by the meta event type, so the order is fixed and entry 0 stays empty. Types 8 to 15 are
// text as well but have no entry; dispatchMeta passes a null kind for them.
const char* const kTextKinds[] = {nullptr,      "text",  "copyright", "trackname",
                                  "instrument", "lyric", "marker",    "cuepoint"};

// No tempo makes a pause shorter than this an hour.
constexpr uint32_t kShortestHour = 1000;

// The sum is made in 64 bits because a declared length can be close to 4 GB: start 100 with length
// 0xFFFFFFFF gives INT32_MAX instead of wrapping to a position before the start.
int32_t clampedEnd(int64_t start, uint32_t length) {
    const int64_t end = start + length;
    return end > INT32_MAX ? INT32_MAX : int32_t(end);
}

}  // namespace

MidiReader::MidiReader(const char* name, FILE* stream, int mode) {
    options_ = 0;
    // The derived part of the object does not exist yet, so an override of open cannot run from
    // here; the qualified call makes that plain.
    MidiReader::open(name, stream, mode);
}

MidiReader::MidiReader(std::span<const uint8_t> bytes, int mode, FILE* stream) {
    options_ = 0;
    openBytes(bytes, mode, stream);
}

MidiReader::~MidiReader() = default;

// The fields are reset first so that one reader can take several files in turn. options_ is not
// among them and outlives the reset. A reader has no use for kWrite, so that mode is turned into
// kReadWindow.
bool MidiReader::open(const char* name, FILE* stream, int mode) {
    resetReaderFields();
    return MidiFileBuffer::open(name, stream, mode == kWrite ? kReadWindow : mode);
}

void MidiReader::close() {
    MidiFileBuffer::close();
}
void MidiReader::error(const char* message) {
    MidiFileBuffer::error(message);
}
void MidiReader::warning(const char* message) {
    MidiFileBuffer::warning(message);
}

void MidiReader::resetReaderFields() {
    format_ = 0;
    numTracks_ = 0;
    division_ = 0;
    currentTrack_ = 0;
    trackChannel_ = kNoChannel;
    resetTrackClock();
    // A clock division of zero keeps advanceClock from dividing by it until setDivision has set a
    // real one.
    clockDivision_ = 0;
    division1000_ = 0;
    tempo_ = 500000;
    tempoFixed_ = false;
    // No percentage equals -1, so even 0 percent counts as a change. The empty range 0 to 0 makes
    // the first event go through reportProgress, which sets the true range.
    lastProgress_ = -1;
    progressLow_ = progressHigh_ = 0;
    runningStatus_ = -1;
    chunkLength_ = 0;
    stopTrack_ = abort_ = false;
    chunkStart_ = eventStart_ = position_ = 0;
    lengthByteCount_ = 0;
}

// ---- reading -------------------------------------------------------------

bool MidiReader::readFile() {
    abort_ = false;
    eventStart_ = position_;
    if (!readHeader()) return false;
    // Tracks count from 1 for the callbacks. The first track that fails ends the read, and then
    // neither progress(100) nor endOfFile is called.
    for (int32_t track = 1; track <= numTracks_; ++track) {
        currentTrack_ = track;
        if (!readTrack(track)) return false;
    }
    finishFile();
    return true;
}

void MidiReader::finishFile() {
    // A file with bytes left behind its last track does not get progress(100) from here, but
    // endOfFile comes either way.
    if (position_ >= fileSize_) {
        lastProgress_ = 100;
        progress(100);
    }
    endOfFile();
}

bool MidiReader::findHeader() {
    // The whole first window is searched (this skips a RIFF wrapper); beyond
    // it only the first 1024 bytes of the file.
    const int64_t limit = std::max<int64_t>(available(0), std::min<int32_t>(1024, fileSize_));
    for (int32_t offset = 0; offset + 4 <= limit; ++offset) {
        const uint8_t* p = window(offset, 4);
        if (!p) break;
        if (std::memcmp(p, "MThd", 4) == 0) {
            // The position is put on the id itself, not behind it, since readHeader and seekTrack
            // both count from there.
            position_ = offset;
            return true;
        }
    }
    return false;
}

bool MidiReader::readHeader() {
    abort_ = false;
    if (!stream_) return false;
    const uint8_t* id = findHeader() ? readBytes(4) : nullptr;
    if (!id || std::memcmp(id, "MThd", 4) != 0) {
        error("missing midi header MThd");
        return false;
    }
    // readBytes has already passed the four id bytes, so the chunk began four bytes back.
    chunkStart_ = position_ - 4;
    const uint32_t length = read32();
    chunkLength_ = length;
    // When the length cannot be read, read32 gives 0, so that case ends here as well.
    if (length < 6) {
        error("illegal midi header");
        return false;
    }
    format_ = read16();
    if (format_ > 2) {
        error("invalid midi version");
        return false;
    }
    numTracks_ = int32_t(read16());
    // This also sets the starting tempo of the division, so it must come before the header
    // callback and before any tempo event.
    setDivision(int32_t(read16()));
    if (format_ == 0 && numTracks_ > 1) warning("wrong midi type");
    header(format_, numTracks_, division_);
    // The end follows from the declared length, not from what was read: length 6 at offset 0 puts
    // the first track at 14, length 8 at 16. Set after the callback, it also undoes any move the
    // callback made.
    position_ = clampedEnd(int64_t(chunkStart_) + 8, length);
    return !abort_;
}

void MidiReader::reportProgress() {
    // The percentage only changes when the position leaves the range of the
    // last one; the range spares a division per event.
    if (fileSize_ <= 0) return;
    const int32_t percent = int32_t(int64_t(position_) * 100 / fileSize_);
    // Both bounds are rounded up, which gives the first position of a percentage. In a file of 250
    // bytes, position 130 is 52 percent, and the range becomes 130 up to but not including 133,
    // where 53 begins.
    progressLow_ = int32_t((int64_t(percent) * fileSize_ + 99) / 100);
    progressHigh_ = int32_t((int64_t(percent + 1) * fileSize_ + 99) / 100);
    if (percent != lastProgress_) {
        lastProgress_ = percent;
        // When holdPercentage returns true, the percentage is not reported here. lastProgress_ is
        // set in either case, so it is not offered a second time.
        if (!HeldMessages::holdPercentage(this, percent)) progress(percent);
    }
}

bool MidiReader::readTrack(int32_t track) {
    if (abort_) return false;
    stopTrack_ = false;
    resetTrackClock();
    runningStatus_ = -1;
    eventStart_ = position_;
    const uint8_t* id = readBytes(4);
    if (!id || std::memcmp(id, "MTrk", 4) != 0) {
        error("missing midi track MTrk");
        return false;
    }
    chunkLength_ = read32();
    // The guess reads ahead without moving position_, and must be made before trackStart because
    // it is one of its arguments.
    trackChannel_ = guessChannel(chunkLength_);
    trackStart(track, chunkLength_, trackChannel_);
    // Taken after the callback: if trackStart moves the position, the start and the end computed
    // from it move along. The running status is cleared again for the same reason.
    chunkStart_ = eventStart_ = position_;
    runningStatus_ = -1;
    const int32_t end = clampedEnd(chunkStart_, chunkLength_);
    if (!(options_ & OPT_SKIP_EVENTS) && !readTrackEvents(end, end)) return false;
    // A stop holds for this track only. The position jumps to the declared end wherever the events
    // stopped, so the next track is found even after a stop or with OPT_SKIP_EVENTS.
    stopTrack_ = false;
    position_ = end;
    eventStart_ = position_;
    trackEnd(track);
    return true;
}

// Takes up a track in the middle, with the time and running status the caller noted for that
// place. No chunk header is read and neither trackStart nor trackEnd is called.
bool MidiReader::readTrackPart(const TrackPlace& from, int32_t stop, int32_t end) {
    if (abort_) return false;
    stopTrack_ = false;
    resetTrackClock();
    // Both ticks get the same value so that foldTicks sees nothing pending; otherwise all ticks
    // before this place would be converted to milliseconds.
    trackTime_ = clockBaseTick_ = from.time;
    runningStatus_ = from.runningStatus;
    position_ = eventStart_ = from.position;
    return readTrackEvents(stop, end);
}

// The events from the position to the first that begins at or behind stop,
// of a track that ends at end.
bool MidiReader::readTrackEvents(int32_t stop, int32_t end) {
    while (!stopTrack_ && position_ < stop) {
        // Handles as many events as it can and returns at the first that needs the general path,
        // which then reads one event before the fast loop is tried again.
        if (!readShortEvents(stop, end)) return false;
        if (stopTrack_ || position_ >= stop) break;
        // The fast loop does not run outside the progress range, so the range has to be renewed
        // here or every event would take the slow way.
        if (position_ < progressLow_ || position_ >= progressHigh_) reportProgress();
        const uint32_t delta = readDeltaTime();
        if (abort_) return false;
        // hourTicksAt never gives less than kShortestHour, so shorter deltas need not be noted.
        if (delta >= kShortestHour) HeldMessages::notePause(delta);
        // From 16777216 ticks on, the delta is not passed to deltaTime at all: largePause is told
        // and the rest of the track is skipped. That is no failure, so the function still returns
        // true.
        if (delta >= (1u << 24)) {
            largePause(delta);
            stopTrack_ = true;
            break;
        }
        // deltaTime comes before passTicks, so the callback still sees the clock at the previous
        // event.
        deltaTime(delta);
        if (abort_) return false;
        passTicks(delta);
        if (readEvent(end) <= 0) {
            stopTrack_ = false;
            return false;
        }
        if (abort_) return false;
    }
    return true;
}

// The common case of readTrack: one-byte delta times and channel messages
// lying wholly in the window. The position stays in a register between the
// callbacks, and one compare against a limit covers the track end, the
// window end and the range of the last progress percentage. Returns where
// the general path must go on; false when readTrack must fail. Aligned to a
// cache line: where the loop fell otherwise moved its speed by 5%.
__attribute__((aligned(64))) bool MidiReader::readShortEvents(int32_t stop, int32_t end) {
    int32_t pos = position_;
    WindowView view;
    int32_t limit = 0;
    // Takes the window and the limit anew; it must run again whenever the position or the window
    // has changed. With a window ending at 4096 the limit is at most 4093: a delta at 4092 leaves
    // 4093 to 4095 for a status and two data bytes. A position before the window or the progress
    // range sets the limit to itself, so the loop does not start.
    const auto look = [&] {
        view = windowView();
        // A delta time and the longest channel message must fit before it.
        limit = int32_t(std::min<int64_t>({stop, progressHigh_, view.end - 3}));
        if (pos < view.start || pos < progressLow_) limit = pos;
    };
    look();
    if (stopTrack_) return true;
    while (pos < limit) {
        const uint32_t delta = *view.at(pos);
        // A set high bit means that the delta has more bytes. Nothing of it has been consumed yet,
        // so readDeltaTime can start on its first byte.
        if (delta >= 0x80) break;
        // position_ is written back before the callback, because callbacks and readEvent work with
        // the field and not with the local copy.
        position_ = ++pos;
        lengthByteCount_ = 1;
        deltaTime(delta);
        if (abort_) return false;
        passShortTicks(delta);
        if (!readShortEvent(pos, view) && readEvent(end) <= 0) {
            stopTrack_ = false;
            return false;
        }
        // What the callbacks may have done, tested with one branch.
        if (movedFrom(pos, view) | abort_ | stopTrack_) {
            if (abort_) return false;
            if (movedFrom(pos, view)) {
                // The reader was moved (the pitch bend range reads ahead).
                if (position_ - eventStart_ <= 0) {
                    // A position that is not behind the start of the event would make the loop
                    // read the same bytes again, so it counts as a failure, like a result of 0
                    // from readEvent.
                    stopTrack_ = false;
                    return false;
                }
                // The local position and the view are both out of date now; without this the next
                // delta would be taken from the wrong byte.
                pos = position_;
                look();
            }
            if (stopTrack_) break;
        }
    }
    return true;
}

// Reads the event behind a delta time and returns the bytes it took, counted from its status or
// first data byte, or 0 on failure. A channel message wholly in the window is done by the first
// call; the rest sorts by status.
int32_t MidiReader::readEvent(int32_t trackEnd) {
    if (abort_) return 0;
    eventStart_ = position_;
    if (const int32_t used = readChannelMessageInWindow(); used > 0) return used;
    const uint8_t* next = peekFast(1);
    if (!next) return 0;
    int status = *next;
    // With running status the byte is already data and must stay unread: after a status of 90, the
    // bytes 3C 40 make a whole note event of two bytes.
    if (status < 0x80 && runningStatus_ >= 0) {
        status = runningStatus_;
    } else {
        ++position_;
        if (status < 0x80) {
            errorf("illegal midi command %02X", status);
            return 0;
        }
    }
    bool ok = false;
    if (status < 0xF0) {
        // Only channel statuses are remembered. Sysex, meta and system events leave the field
        // alone, so a data byte behind them continues the last channel message.
        runningStatus_ = status;
        ok = readChannelMessage(status);
    } else if (status == 0xF0 || status == 0xF7) {
        ok = readSysex(trackEnd);
    } else if (status == 0xFF) {
        ok = readMeta(trackEnd);
    } else {
        ok = readSystemCommon(status);
    }
    if (!ok) return 0;
    // Measured from the position, not from the message length, so bytes that a callback consumed
    // are counted too.
    return position_ - eventStart_;
}

__attribute__((always_inline)) inline int32_t MidiReader::readChannelMessageInWindow() {
    // Most events are channel messages lying wholly in the window: they are
    // parsed here with one bounds check. Anything else takes the general path.
    // A negative position wraps beyond any window.
    const uint32_t relative = uint32_t(position_) - windowOffset_;
    // The first test has to stand first: beyond the window the subtraction in the second would
    // wrap to a large number. At 4094 in a window of 4096 only two bytes are left, and the general
    // path takes over.
    if (relative >= windowLength_ || windowLength_ - relative < 3) return 0;
    int32_t pos = position_;
    return readChannelMessageAt(buffer_ + relative, pos) ? position_ - eventStart_ : 0;
}

bool MidiReader::readChannelMessage(int status) {
    const uint8_t* data = readBytes(channelDataLength(uint32_t(status)));
    if (!data) return false;
    dispatchChannelMessage(status, data);
    return true;
}

// Only warns; the bytes themselves are left as they are.
void MidiReader::warnOfInvalidNote(const uint8_t* data) {
    if (data[0] >= 0x80) warning("invalid note value used");
    if (data[1] >= 0x80) warning("invalid note velocity used");
}

void MidiReader::controlChange(int status, const uint8_t* data) {
    const int channel = status & 0x0F;
    const int controller = data[0];
    const int value = data[1];
    if (value >= 0x80) warning("invalid control value used");
    // The raw option wins over the generic one, and either of them switches off the search for the
    // pitch bend group below.
    if (options_ & OPT_RAW_CONTROLS) {
        rawEvent(status, 2, data);
    } else if (options_ & OPT_GENERIC_CONTROLS) {
        control(channel, controller, value);
    } else if (controller == 101 && value == 0) {
        // The pitch bend sensitivity group, written out with explicit statuses.
        const uint8_t* group = peek(8);
        // Behind B0 65 00 the bytes 00 B0 64 00 00 B0 06 02 match: two zero deltas, controller 100
        // with 0, controller 6 with 2. They become pitchBendRange(0, 2). With running status or a
        // delta other than zero nothing is skipped, and the controllers arrive one by one.
        if (group && group[0] == 0 && group[1] == status && group[2] == 100 && group[3] == 0 &&
            group[4] == 0 && group[5] == status && group[6] == 6) {
            const int semitones = group[7];
            // The skipped deltas are zero, so the clock needs no correction. The fast loop notices
            // the moved position after the callback.
            position_ += 8;
            pitchBendRange(channel, semitones);
        } else {
            highRpn(channel, value);
        }
    } else {
        dispatchController(channel, controller, value);
    }
}

// Controllers with an entry in the table go to their own callback, the others to control. The mask
// keeps the index within 0 to 255.
void MidiReader::dispatchController(int channel, int controller, int value) {
    if (const auto callback = channel_messages::kControllerCallbacks[controller & 0xFF])
        return (this->*callback)(channel, value);
    control(channel, controller, value);
}

bool MidiReader::readSysex(int32_t trackEnd) {
    // The body may not reach beyond the track. A position already at the end gives 0 instead of a
    // negative number turned into a huge one.
    const uint32_t limit = position_ < trackEnd ? uint32_t(trackEnd - position_) : 0;
    const uint32_t length = sysexLength(limit);
    if (length == 0) {
        error("end of sysex not found");
        return false;
    }
    const int32_t bodyOffset = position_;
    // A body this large is not put in memory: the callback gets its offset and length in the file.
    // The position is moved first, so reading goes on behind the body whether or not the callback
    // reads it.
    if (length >= available(bodyOffset)) {
        position_ = clampedEnd(bodyOffset, length);
        if (options_ & OPT_RAW_SYSTEM)
            rawEventInFile(0xF0, stream_, bodyOffset, length);
        else
            sysexInFile(stream_, bodyOffset, length);
        return true;
    }
    const uint8_t* body = readBytes(length);
    if (!body) return false;
    // The order decides: raw wins, then plain delivery without looking for reset messages, and
    // only then the search for them.
    if (options_ & OPT_RAW_SYSTEM)
        rawEvent(0xF0, length, body);
    else if (options_ & OPT_PLAIN_SYSEX)
        sysex(length, body);
    else
        dispatchSysex(length, body);
    return true;
}

void MidiReader::dispatchSysex(uint32_t length, const uint8_t* body) {
    using Callback = void (MidiReader::*)();
    // The index is also the ResetMessage value, so the entries must keep the order of that
    // enumeration. A call through a pointer to a virtual member still reaches the override of a
    // derived class.
    static constexpr Callback kResetCallbacks[kResetMessageCount] = {
        &MidiReader::gmReset, &MidiReader::gsReset, &MidiReader::gsExit, &MidiReader::xgReset};
    for (int i = 0; i < kResetMessageCount; ++i)
        if (isResetMessage(ResetMessage(i), {body, length})) return (this->*kResetCallbacks[i])();
    sysex(length, body);
}

// The first switch reads the data bytes and turns away statuses that are not handled; the second
// serves those without data. Between them one test covers the raw option for all of these.
bool MidiReader::readSystemCommon(int status) {
    const bool raw = options_ & OPT_RAW_SYSTEM;
    switch (status) {
        case 0xF2: {
            // The low seven bits come first: 10 02 gives 16 + 128 * 2 = 272.
            const uint8_t* data = readBytes(2);
            if (!data) return false;
            if (raw)
                rawEvent(status, 2, data);
            else
                songPosition(data[0] + 128 * data[1]);
            return true;
        }
        case 0xF3: {
            const uint8_t* data = readBytes(1);
            if (!data) return false;
            if (raw)
                rawEvent(status, 1, data);
            else
                songSelect(data[0]);
            return true;
        }
        case 0xF6:
        case 0xF8:
        case 0xFA:
        case 0xFB:
        case 0xFC:
        case 0xFE:
            break;
        default:
            errorf("unexpected command byte %02X", status);
            return false;
    }
    if (raw) {
        rawEvent(status, 0, nullptr);
        return true;
    }
    switch (status) {
        case 0xF6:
            tuneRequest();
            break;
        case 0xF8:
            timingClock();
            break;
        case 0xFA:
            startSong();
            break;
        case 0xFB:
            continueSong();
            break;
        case 0xFC:
            stopSong();
            break;
        // Only 0xFE can get here, since the first switch has let no other status through.
        default:
            activeSensing();
            break;
    }
    return true;
}

bool MidiReader::readMeta(int32_t trackEnd) {
    const int32_t typeOffset = position_;
    const uint8_t* typeByte = readBytes(1);
    if (!typeByte) return false;
    const int type = *typeByte;
    // On a truncated length readVarLen sets abort_, which is the only sign of failure, as its
    // value may look like any other.
    const uint32_t length = readVarLen();
    if (abort_) return false;
    const int32_t dataOffset = position_;
    if (int64_t(dataOffset) + length > fileSize_) {
        // A truncated meta event: nothing of it can be handed on.
        reportEndOfFile();
        return false;
    }
    // Moved before any callback, so the next event is found by the declared length however much of
    // the data is used. dispatchMeta also counts back from here to find the tempo bytes.
    position_ = clampedEnd(dataOffset, length);
    // Lets dataAt give a pointer that is not null for an event without data.
    static const uint8_t kNoData = 0;
    auto dataAt = [&]() -> const uint8_t* {
        const uint8_t* p = length ? window(dataOffset, length) : window(dataOffset, 0);
        return p ? p : &kNoData;
    };
    if (options_ & OPT_RAW_SYSTEM) {
        // The raw form includes the type and the length field: 51 03 07 A1 20 has a size of 5,
        // counted from the type byte.
        const uint32_t size = uint32_t(dataOffset - typeOffset) + length;
        const uint8_t* bytes = size <= available(typeOffset) ? window(typeOffset, size) : nullptr;
        if (bytes)
            rawEvent(0xFF, size, bytes);
        else
            rawEventInFile(0xFF, stream_, typeOffset, size);
        return true;
    }
    // This does not end the track by itself: the loop goes on to the end of the chunk unless the
    // callback sets stopTrack_.
    if (type == 0x2F) {
        // Counted from behind the length field: data of an end of track is garbage too.
        if (dataOffset < trackEnd)
            warningf("%ld bytes garbage at end of track %d", long(trackEnd - dataOffset),
                     int(currentTrack_));
        endOfTrack();
        return true;
    }
    // Nothing is decoded under this option, tempo included, so tempo_ keeps its value. Data that
    // does not fit below available() is described by its place in the file.
    if (options_ & OPT_GENERIC_META) {
        if (length == 0 || length < available(dataOffset))
            metaEvent(type, length, dataAt());
        else
            metaInFile(type, stream_, dataOffset, length);
        return true;
    }
    if (length > available(dataOffset) && length > 0) {
        metaInFile(type, stream_, dataOffset, length);
        return true;
    }
    dispatchMeta(type, length, dataAt(), trackEnd);
    return true;
}

// Decodes the known types. One whose length or values do not fit leaves the switch and arrives as
// a plain metaEvent, so it is not lost.
void MidiReader::dispatchMeta(int type, uint32_t length, const uint8_t* data, int32_t) {
    switch (type) {
        case 0x00:
            if (length == 2) return sequenceNumber(data[0] << 8 | data[1]);
            break;
        case 0x20:
            if (length == 1) return channelPrefix(data[0]);
            break;
        case 0x21:
            if (length == 1) return portPrefix(data[0]);
            break;
        case 0x51: {
            // The tempo is always the next three bytes, whatever the length says.
            const int32_t at = position_ - int32_t(length);
            const uint8_t* value = window(at, 3);
            if (!value) return;
            // Microseconds for a quarter note, high byte first: 07 A1 20 is 500000, or 120
            // quarters a minute.
            const uint32_t micros = uint32_t(value[0]) << 16 | uint32_t(value[1]) << 8 | value[2];
            // Under a fixed rate the event is still reported but does not touch the clock.
            // Otherwise only the field changes here; refreshClock notices the difference later and
            // first counts the earlier ticks at the old tempo.
            if (!tempoFixed_) tempo_ = micros;
            HeldMessages::noteHour(hourTicksAt(tempo_));
            return tempo(micros);
        }
        case 0x54:
            // The first byte holds two values: 61 hex splits into a rate code of 3 and hour 1.
            if (length == 5)
                return smpteOffset(data[0] >> 5, data[0] & 0x1F, data[1], data[2], data[3],
                                   data[4]);
            break;
        case 0x58:
            // The denominator is stored as a power of two, so 06 03 means 6/8. An exponent of 32
            // or more cannot be shifted in 32 bits and gives 0.
            if (length == 4)
                return timeSignature(data[0], data[1] < 32 ? 1u << data[1] : 0, data[2], data[3]);
            break;
        case 0x59:
            if (length == 2) {
                // The count is signed, with flats below zero: FD is -3, three flats.
                const int sharpsFlats = int8_t(data[0]);
                if (sharpsFlats >= -7 && sharpsFlats <= 7 && data[1] <= 1)
                    return keySignature(sharpsFlats, data[1]);
            }
            break;
        default:
            if (type >= 0x01 && type <= 0x0F)
                return textEvent(type, length, type <= 7 ? kTextKinds[type] : nullptr, data);
            break;
    }
    metaEvent(type, length, data);
}

// ---- byte access -----------------------------------------------------------

int MidiReader::readByte() {
    const uint8_t* p = peekFast(1);
    // Running out of bytes gives -1 here, without a message and without setting abort_, unlike
    // readBytes.
    if (!p) return -1;
    ++position_;
    return *p;
}

// Returns the next n bytes and moves behind them, or null with the position unchanged. Only the
// end of the file sets abort_; a missing buffer and an oversized request are just reported, so
// callers must test the pointer.
const uint8_t* MidiReader::readBytes(uint32_t n) {
    if (!buffer_) {
        error("out of memory");
        return nullptr;
    }
    if (n > bufferSize_) {
        warning("midi event larger than internal bufsize ignored");
        return nullptr;
    }
    const uint8_t* p = peekFast(n);
    if (!p) {
        reportEndOfFile();
        return nullptr;
    }
    position_ += int32_t(n);
    return p;
}

void MidiReader::reportEndOfFile() {
    error("unexpected end of file");
    // stopTrack_ ends the event loops, and abort_ makes the methods above them return false.
    stopTrack_ = abort_ = true;
}

// High byte first, so 01 E0 is 480. A failed read also gives 0, which the caller cannot tell from
// a real zero by the value.
uint32_t MidiReader::read16() {
    const uint8_t* p = readBytes(2);
    return p ? uint32_t(p[0]) << 8 | p[1] : 0;
}

uint32_t MidiReader::read24() {
    const uint8_t* p = readBytes(3);
    return p ? uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2] : 0;
}

uint32_t MidiReader::read32() {
    const uint8_t* p = readBytes(4);
    return p ? uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3] : 0;
}

// Seven bits a byte, with the high bit set on all but the last: 81 48 is 128 + 72 = 200, and
// lengthByteCount_ becomes 2. The first branch avoids a window request when the longest quantity
// is already in view.
uint32_t MidiReader::readVarLen() {
    const VarLen quantity = inWindow(position_, kMaxVarLenBytes)
                                ? decodeVarLen({windowAt(position_), kMaxVarLenBytes})
                                : decodeVarLen(bytesAtPosition(kMaxVarLenBytes));
    position_ += int32_t(quantity.length);
    lengthByteCount_ = uint8_t(quantity.length);
    if (quantity.needsMore()) [[unlikely]] {
        // The file ends inside the quantity: told for the missing byte, as
        // readBytes tells it, and once more for the quantity.
        if (buffer_)
            reportEndOfFile();
        else
            error("out of memory");
        error("unexpected end of file");
    }
    return quantity.value;
}

// Near the end of the file the span is shorter than asked for, or empty. That is how decodeVarLen
// can tell that bytes are missing.
std::span<const uint8_t> MidiReader::bytesAtPosition(uint32_t most) {
    const uint32_t size = std::min(most, available(position_));
    const uint8_t* bytes = size ? window(position_, size) : nullptr;
    return bytes ? std::span<const uint8_t>(bytes, size) : std::span<const uint8_t>();
}

void MidiReader::skip(uint32_t n) {
    // A skip that would pass the end of the file is ignored as a whole, not cut short.
    if (int64_t(position_) + n <= fileSize_) position_ += int32_t(n);
}

// ---- scanning helpers ------------------------------------------------------

uint32_t MidiReader::scanForSysexEnd(uint32_t limit) {
    int32_t offset = position_;
    const int64_t end = int64_t(position_) + limit;
    while (offset < end) {
        const uint32_t chunk = uint32_t(std::min<int64_t>(available(offset), end - offset));
        const uint8_t* p = chunk ? window(offset, chunk) : nullptr;
        if (!p) return 0;
        const void* f7 = std::memchr(p, 0xF7, chunk);
        // The length includes the F7: from position 100 with F7 at 105 the result is 6. That
        // leaves 0 free to mean that none was found.
        if (f7) return uint32_t(offset + (static_cast<const uint8_t*>(f7) - p) - position_ + 1);
        offset += int32_t(chunk);
    }
    return 0;
}

uint32_t MidiReader::sysexLength(uint32_t limit) {
    // The declared length is trusted only when the body it describes ends in F7.
    const uint32_t visible = std::min({limit, available(position_), 4u});
    const uint8_t* p = visible ? window(position_, visible) : nullptr;
    if (p) {
        const VarLen declared = decodeVarLen({p, visible});
        const uint64_t extent = uint64_t(declared.length) + declared.value;
        // For 05 7E 7F 09 01 F7 the field takes one byte and declares five, so the extent is 6.
        // The sixth byte is F7, so the position moves by one and 5 is returned.
        if (declared.value > 0 && extent <= limit) {
            const uint8_t* last = window(int32_t(position_ + extent - 1), 1);
            if (last && *last == 0xF7) {
                position_ += int32_t(declared.length);
                lengthByteCount_ = uint8_t(declared.length);
                return declared.value;
            }
        }
    }
    // The position has not moved in this case, so the bytes that looked like a length belong to
    // the body.
    return scanForSysexEnd(limit);
}

int32_t MidiReader::guessChannel(uint32_t length) {
    if (options_ & OPT_SKIP_EVENTS) return kNoChannel;
    // Only what is available counts, so for a long track the answer covers its beginning: a second
    // channel further on goes unseen.
    const uint32_t size = std::min(length, available(position_));
    const uint8_t* b = size ? window(position_, size) : nullptr;
    if (!b) return kNoChannel;
    int32_t channel = kNoChannel;
    int running = -1;
    uint32_t i = 0;
    while (i < size) {
        // Most events: a one-byte delta time and a channel message.
        for (; i + 4 <= size && b[i] < 0x80;) {
            uint32_t status = b[i + 1];
            uint32_t statusLength = 1;
            if (status < 0x80) {
                status = uint32_t(running);  // none (-1) is no channel status either
                statusLength = 0;
            }
            // One unsigned compare accepts 0x80 to 0xEF. F0 and above give 0x70 or more, and a
            // missing running status wraps to a huge number. The index has not moved, so the
            // general code below starts again at the delta time.
            if (status - 0x80 >= 0x70) break;
            const int ch = int(status & 0x0F);
            if (channel != ch) {
                if (channel != kNoChannel) return kMultiChannel;
                channel = ch;
            }
            running = int(status);
            // Delta, status and data: 00 90 3C 40 moves on by 1 + 1 + 2 bytes, and by one less
            // with running status.
            i += 1 + statusLength + channelDataLength(status);
        }
        if (i >= size) break;
        while (i < size && (b[i] & 0x80)) ++i;  // delta time
        if (++i >= size) break;
        int status = b[i];
        if (status < 0x80) {
            if (running < 0) break;
            status = running;
        } else {
            ++i;
        }
        if (status < 0xF0) {
            running = status;
            const int ch = status & 0x0F;
            if (channel == kNoChannel) channel = ch;
            if (channel != ch) return kMultiChannel;
            i += channelDataLength(uint32_t(status));
        } else if (status == 0xFF) {
            // The index stands on the meta type here, so the length field begins one byte further
            // on.
            const VarLen dataLength =
                i + 1 < size ? decodeVarLen({b + i + 1, size - i - 1}) : VarLen{};
            i += 1 + dataLength.length + dataLength.value;
        } else if (status == 0xF0 || status == 0xF7) {
            const VarLen declared = decodeVarLen({b + i, size - i});
            // The same rule as in sysexLength: the declared length holds only when its last byte
            // is F7, otherwise the next F7 ends the message.
            const uint64_t last = uint64_t(i) + declared.length + declared.value - 1;
            if (declared.value > 0 && last < size && b[last] == 0xF7) {
                i = uint32_t(last + 1);
            } else {
                const void* f7 = std::memchr(b + i, 0xF7, size - i);
                if (!f7) break;
                i = uint32_t(static_cast<const uint8_t*>(f7) - b) + 1;
            }
        } else if (status == 0xF2) {
            i += 2;
        } else if (status == 0xF3) {
            i += 1;
        } else if (status == 0xF1 || status == 0xF4 || status == 0xF5 || status == 0xF9 ||
                   status == 0xFD) {
            // readSystemCommon refuses these statuses too, so the scan ends with the channel found
            // so far.
            break;
        }
    }
    return channel;
}

// Finds track n, counted from 1, by going from chunk to chunk without any callback, and leaves the
// position on its chunk header, where readTrack expects to begin. Gives -1 on failure, when
// format_, numTracks_ and the position may already have changed.
int32_t MidiReader::seekTrack(int32_t n) {
    if (n <= 0 || !findHeader()) return -1;
    const uint8_t* h = window(position_, 14);
    if (!h) return -1;
    const uint32_t length = uint32_t(h[4]) << 24 | uint32_t(h[5]) << 16 | h[6] << 8 | h[7];
    format_ = uint32_t(h[8]) << 8 | h[9];
    numTracks_ = h[10] << 8 | h[11];
    setDivision(h[12] << 8 | h[13]);
    if (numTracks_ < n) return -1;
    // With a header of length 6 at offset 0 the first track is at 14; if that one has 100 bytes,
    // the second is at 14 + 8 + 100 = 122. In 64 bits, large lengths cannot wrap back into the
    // file.
    int64_t offset = int64_t(position_) + 8 + length;
    for (int32_t track = 1; track < n; ++track) {
        const uint8_t* c = offset <= INT32_MAX ? window(int32_t(offset), 8) : nullptr;
        if (!c || std::memcmp(c, "MTrk", 4) != 0) return -1;
        offset += 8 + (uint32_t(c[4]) << 24 | uint32_t(c[5]) << 16 | c[6] << 8 | c[7]);
    }
    // The last offset has not been through the loop's range test, so it is tested before the cast.
    if (offset > INT32_MAX) return -1;
    currentTrack_ = n;
    position_ = int32_t(offset);
    return position_;
}

// ---- time conversions ------------------------------------------------------

void MidiReader::setDivision(int32_t division) {
    const ClockRate rate = clockRateOf(division);
    division_ = division;
    clockDivision_ = int32_t(rate.ticks);
    division1000_ = clockDivision_ * 1000;
    tempo_ = rate.micros;
    tempoFixed_ = rate.fixed;
    HeldMessages::noteHour(hourTicksAt(tempo_));
}

// The first delta that makes a pause of an hour or more: the clock counts
// whole milliseconds of tempo / (division * 1000) a tick.
uint32_t MidiReader::hourTicksAt(uint32_t tempo) const {
    const uint32_t unit = uint32_t(division1000_);
    const uint64_t whole = unit ? tempo / unit : 0;
    // Only whole milliseconds a tick count, and the seconds are rounded up: with 3 ms a tick it is
    // 1000 * 1200 ticks. Below one millisecond a tick just the cap of 16777216 holds, which is
    // also the limit in readTrackEvents.
    const uint64_t hour = whole ? 1000 * ((3600 + whole - 1) / whole) : UINT64_MAX;
    return hour < 16777216 ? uint32_t(hour) : 16777216;
}

// The track's millisecond clock is brought up to the track time only when
// somebody asks for it; passTicks counts ticks as long as the tempo stays.
void MidiReader::passTicksSlowly(uint32_t delta) {
    foldTicks();
    trackTime_ += delta;
    // The base moves past the delta, because advanceClock adds it directly; otherwise the next
    // foldTicks would count it twice.
    clockBaseTick_ = trackTime_;
    advanceClock(delta, msAtBase_, remainderAtBase_);
}

// Const although it moves the base, so that const methods can ask for the time. Folding does not
// change the time, only how it is stored.
void MidiReader::foldTicks() const {
    const uint32_t ticks = trackTime_ - clockBaseTick_;
    clockBaseTick_ = trackTime_;
    // Ticks are only ever counted under a filled cache.
    if (ticks != 0 && clockUnit_ != 0) addAtClockRate(ticks, msAtBase_, remainderAtBase_);
}

void MidiReader::refreshClock() {
    // The unit must not be zero here; advanceClock sees to that by returning early without a
    // division.
    const uint32_t unit = uint32_t(division1000_);
    if (tempo_ == clockTempo_ && unit == clockUnit_) return;
    foldTicks();  // the ticks counted so far belong to the old tempo
    clockTempo_ = tempo_;
    clockUnit_ = unit;
    // At 480 ticks a quarter and a tempo of 500000 the unit is 480000: one whole millisecond a
    // tick and a fraction of 20000. After 24 ticks the fractions make one more, 25 ms in all.
    clockWhole_ = tempo_ / unit;
    clockFraction_ = tempo_ % unit;
    clockHourTicks_ = hourTicksAt(tempo_);
}

// Whole milliseconds and the fraction carried out of them; the same as adding
// tick by tick, in 64 bits so that nothing overflows.
void MidiReader::addAtClockRate(uint32_t ticks, uint32_t& ms, uint32_t& remainder) const {
    ms += ticks * clockWhole_;
    if (clockFraction_ == 0) return;
    const uint64_t unit = clockUnit_;
    const uint64_t fraction = remainder + uint64_t(clockFraction_) * ticks;
    // Long deltas are rare enough for a real division. Either way the remainder ends up below the
    // unit, which the next call relies on.
    if (fraction >= 4 * unit) {
        ms += uint32_t(fraction / unit);
        remainder = uint32_t(fraction % unit);
        return;
    }
    // Up to three carries, counted without branches: whether one happens is
    // as good as random, and a mispredicted branch costs more than this.
    const uint32_t carries = (fraction >= unit) + (fraction >= 2 * unit) + (fraction >= 3 * unit);
    // With a unit of 480000, a remainder of 460000 and one tick of 20000 reach exactly one unit:
    // one carry, and a remainder of 0.
    ms += carries;
    remainder = uint32_t(fraction - carries * unit);
}

void MidiReader::advanceClock(uint32_t delta, uint32_t& ms, uint32_t& remainder) {
    if (delta == 0 || clockDivision_ == 0) return;
    refreshClock();
    // Tested after refreshClock, because the limit belongs to the current tempo.
    if (delta >= clockHourTicks_) {
        largePause(delta);
        stopTrack_ = true;
        ms = delta * clockWhole_;
        remainder = 0;
        return;
    }
    addAtClockRate(delta, ms, remainder);
}

uint32_t MidiReader::ticksAtMs(uint32_t ms, uint32_t remainder) const {
    if (clockDivision_ == 0 || tempo_ == 0) return trackTime_;
    // Works in units of 1 / division1000_ ms, of which a tick lasts tempo_. At 480 ticks a quarter
    // and 500000, a time 25 ms ahead is 25 * 480000 / 500000 = 24 ticks away. The current tempo is
    // used for the whole distance, in both directions.
    const int64_t units = (int64_t(ms) - trackTimeMs()) * division1000_ +
                          (int64_t(remainder) - int64_t(msRemainder()));
    const uint64_t ticks = uint64_t(units < 0 ? -units : units) / tempo_;
    return units < 0 ? trackTime_ - uint32_t(ticks) : trackTime_ + uint32_t(ticks);
}

uint32_t MidiReader::ticksToMicros(uint32_t ticks, uint32_t tempo) const {
    if (clockDivision_ == 0) return 0;
    // The larger factor is divided before multiplying, which keeps the product small at the cost
    // of a fraction: 96 ticks at 500000 and 480 give 96 * 1041 = 99936.
    return std::min(ticks, tempo) * (std::max(ticks, tempo) / uint32_t(clockDivision_));
}

uint32_t MidiReader::microsToTicks(uint32_t micros, uint32_t tempo) const {
    uint32_t division = uint32_t(clockDivision_);
    // Halves the tempo together with the division or the time, which keeps the quotient and
    // shrinks the product. For 50000 µs at 500000 and 480 it ends with 15 and 15625, and 50000 *
    // 15 / 15625 is 48 ticks.
    while (tempo != 0 && tempo % 2 == 0) {
        if (division % 2 == 0)
            division /= 2;
        else if (micros % 2 == 0)
            micros /= 2;
        else
            break;
        tempo /= 2;
    }
    if (tempo == 0) return 0;
    // Short times are multiplied first for precision; longer ones are divided first to keep the
    // product small, so they count in whole quarters.
    return micros < 65536 ? micros * division / tempo : (micros / tempo) * division;
}

// ---- callback defaults -----------------------------------------------------

void MidiReader::header(uint32_t, int32_t, int32_t) {}
// The defaults do nothing, so a derived class overrides only what it wants to hear of.
void MidiReader::trackStart(int32_t, uint32_t, int32_t) {}
void MidiReader::trackEnd(int32_t) {}
void MidiReader::deltaTime(uint32_t) {}
void MidiReader::rawEventInFile(int, FILE*, int32_t, uint32_t) {}
void MidiReader::rawEvent(int, uint32_t, const uint8_t*) {}
void MidiReader::metaInFile(int, FILE*, int32_t, uint32_t) {}
void MidiReader::metaEvent(int, uint32_t, const uint8_t*) {}
void MidiReader::textEvent(int, uint32_t, const char*, const uint8_t*) {}
void MidiReader::endOfTrack() {}
void MidiReader::channelPrefix(int) {}
void MidiReader::portPrefix(int) {}
void MidiReader::sequenceNumber(int) {}
void MidiReader::smpteOffset(int, int, int, int, int, int) {}
void MidiReader::timeSignature(int, uint32_t, int, int) {}
void MidiReader::tempo(uint32_t) {}
void MidiReader::keySignature(int, int) {}
void MidiReader::program(int, int) {}
void MidiReader::control(int, int, int) {}
// Like the named controllers below, this falls back to control with its number, so a class that
// overrides only control still gets them all.
void MidiReader::hbank(int channel, int value) {
    control(channel, 0, value);
}
void MidiReader::wheel(int channel, int value) {
    control(channel, 1, value);
}
void MidiReader::breath(int channel, int value) {
    control(channel, 2, value);
}
void MidiReader::foot(int channel, int value) {
    control(channel, 4, value);
}
void MidiReader::portamentoTime(int channel, int value) {
    control(channel, 5, value);
}
void MidiReader::dataEntry(int channel, int value) {
    control(channel, 6, value);
}
void MidiReader::volume(int channel, int value) {
    control(channel, 7, value);
}
void MidiReader::balance(int channel, int value) {
    control(channel, 10, value);
}
void MidiReader::expression(int channel, int value) {
    control(channel, 11, value);
}
void MidiReader::lbank(int channel, int value) {
    control(channel, 32, value);
}
void MidiReader::hold(int channel, int value) {
    control(channel, 64, value);
}
void MidiReader::reverb(int channel, int value) {
    control(channel, 91, value);
}
void MidiReader::chorus(int channel, int value) {
    control(channel, 93, value);
}
void MidiReader::dataInc(int channel, int value) {
    control(channel, 96, value);
}
void MidiReader::dataDec(int channel, int value) {
    control(channel, 97, value);
}
void MidiReader::lowRpn(int channel, int value) {
    control(channel, 100, value);
}
void MidiReader::highRpn(int channel, int value) {
    control(channel, 101, value);
}
// Plays the group back as the separate events that controlChange skipped, with their zero deltas
// between them, so a class without an override sees the sequence of the file.
void MidiReader::pitchBendRange(int channel, int semitones) {
    highRpn(channel, 0);
    deltaTime(0);
    lowRpn(channel, 0);
    deltaTime(0);
    dataEntry(channel, semitones);
}
void MidiReader::noteOn(int, int, int) {}
void MidiReader::noteOff(int, int, int) {}
void MidiReader::pitchBend(int, int) {}
void MidiReader::polyAftertouch(int, int, int) {}
void MidiReader::aftertouch(int, int) {}
void MidiReader::songPosition(int) {}
void MidiReader::songSelect(int) {}
void MidiReader::tuneRequest() {}
void MidiReader::timingClock() {}
void MidiReader::startSong() {}
void MidiReader::continueSong() {}
void MidiReader::stopSong() {}
void MidiReader::activeSensing() {}
void MidiReader::sysexInFile(FILE*, int32_t, uint32_t) {}
void MidiReader::sysex(uint32_t, const uint8_t*) {}
void MidiReader::xgReset() {}
void MidiReader::gmReset() {}
void MidiReader::gsReset() {}
void MidiReader::gsExit() {}
void MidiReader::endOfFile() {}
// Both callers set stopTrack_ after this returns, so an override can change the message but cannot
// keep the track going.
void MidiReader::largePause(uint32_t) {
    warning("Unrealistic large pause found");
}
void MidiReader::progress(int) {}
// Looks ahead without moving the position. The result can be null, which controlChange tests
// before it compares the group.
const uint8_t* MidiReader::peek(uint32_t n) {
    return window(position_, n);
}
