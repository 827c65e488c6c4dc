/*
 * Reads one part of a track into a SplitPart. The reader's callbacks append channel events to the
 * part's blocks for their channel and all others to one system list, each stamped with the track
 * time. readPart reserves the memory, reads from part.from towards part.stop and can note the
 * reading's state at the first delta times. readPartOn then continues from part.reached into the
 * same lists, so it must follow a readPart that succeeded.
 */
#include "tools/split_part.h"

#include <new>

#include "smf/held_messages.h"

namespace sqsplit {
namespace {

// The places a part notes where the reading of the part before may join it.
constexpr size_t kJoinPlaces = 512;

// Reads a part of the track as the tool's one reading reads it, with its
// options, and notes each event where that reading would write it.
class PartReader : public MidiReader {
public:
    // A reading that notes places notes the first ones it passes.
    PartReader(std::span<const uint8_t> song, SplitPart& part, const HeldMessages& held,
               bool notePlaces)
        : MidiReader(song, kReadWhole),
          part_(part),
          held_(held),
          bytes_(song.data()),
          placesToNote_(notePlaces ? kJoinPlaces : 0) {
        setOptions(kSplitOptions);
    }

    void deltaTime(uint32_t) override {
        // With placesToNote_ at 0 this holds from the first call on, so no place is noted.
        if (part_.joinPlaces.size() >= placesToNote_) return;
        JoinPlace& join = part_.joinPlaces.emplace_back();
        // The delta time has been read by now, so its bytes are taken off again: with a delta of 2
        // bytes and position 502, the place is 500.
        join.place = {position() - lengthByteCount(), runningStatus(), trackTime()};
        // The counts serve as indexes: visitFrom with a channel's count visits just the events
        // noted after this place.
        for (size_t channel = 0; channel < 16; ++channel)
            join.channelEvents[channel] = uint32_t(part_.channels[channel].size());
        join.systemEvents = uint32_t(part_.system.size());
        join.messages = held_.messages();
    }

    void program(int channel, int value) override {
        note(channel, ChannelEvent::Program, value, 0);
    }
    void control(int channel, int controller, int value) override {
        note(channel, ChannelEvent::Control, controller, value);
    }
    void noteOn(int channel, int key, int velocity) override {
        note(channel, ChannelEvent::NoteOn, key, velocity);
    }
    void noteOff(int channel, int key, int velocity) override {
        note(channel, ChannelEvent::NoteOff, key, velocity);
    }
    void pitchBend(int channel, int value) override {
        note(channel, ChannelEvent::PitchBend, 0, value);
    }
    void polyAftertouch(int channel, int key, int pressure) override {
        note(channel, ChannelEvent::PolyAftertouch, key, pressure);
    }
    void aftertouch(int channel, int pressure) override {
        note(channel, ChannelEvent::Aftertouch, pressure, 0);
    }

    void metaEvent(int type, uint32_t length, const uint8_t* data) override {
        // An empty body gets offset 0 and its data pointer is left unused.
        body(SystemEvent::Meta, type, length ? uint32_t(data - bytes_) : 0, length);
    }
    void metaInFile(int type, FILE*, int32_t offset, uint32_t length) override {
        body(SystemEvent::Meta, type, uint32_t(offset), length);
    }
    void sysex(uint32_t length, const uint8_t* data) override {
        body(SystemEvent::Sysex, 0, uint32_t(data - bytes_), length);
    }
    void sysexInFile(FILE*, int32_t offset, uint32_t length) override {
        body(SystemEvent::Sysex, 0, uint32_t(offset), length);
    }
    void songPosition(int value) override { system(SystemEvent::SongPosition, uint32_t(value)); }
    void songSelect(int song) override { system(SystemEvent::SongSelect, uint32_t(song)); }
    void tuneRequest() override { system(SystemEvent::Tune, 0); }
    void timingClock() override { system(SystemEvent::Clock, 0); }
    void startSong() override { system(SystemEvent::Start, 0); }
    void continueSong() override { system(SystemEvent::Continue, 0); }
    void stopSong() override { system(SystemEvent::Stop, 0); }
    void activeSensing() override { system(SystemEvent::Active, 0); }

private:
    void note(int channel, ChannelEvent::Kind kind, int first, int second) {
        // The mask keeps the index within the 16 channels. part_.memory must be set before the
        // first event arrives.
        part_.channels[size_t(channel & 0x0F)].push(
            {trackTime(), kind, uint8_t(first), uint16_t(second)}, *part_.memory);
    }
    void system(SystemEvent::Kind kind, uint32_t value) {
        part_.system.push_back({trackTime(), kind, 0, value, 0});
    }
    // A body too long for the window of the one reading is handed over in
    // the file there, and copied as it stands.
    void body(SystemEvent::Kind kind, int type, uint32_t offset, uint32_t length) {
        // The kind follows from offset and length alone, whichever callback brought the body. With
        // 100 bytes left in the file and a larger window, a body of 100 bytes becomes an InFile
        // kind and one of 99 does not.
        const int64_t inWindow = std::min<int64_t>(fileSize() - int64_t(offset), kWindowSize);
        if (length > 0 && length >= inWindow)
            kind = kind == SystemEvent::Meta ? SystemEvent::MetaInFile : SystemEvent::SysexInFile;
        part_.system.push_back({trackTime(), kind, uint8_t(type), offset, length});
    }

    SplitPart& part_;
    const HeldMessages& held_;
    const uint8_t* bytes_;
    size_t placesToNote_;
};

}  // namespace

void readPart(std::span<const uint8_t> song, SplitPart& part, int32_t end, bool notePlaces) {
    HeldMessages held;
    try {
        // A part of 100000 bytes reserves room for 50000 + 65536 events; blocks beyond that come
        // from the heap.
        part.memory = std::make_unique<BlockMemory>(mostBlockBytes(part.stop - part.from.position));
        PartReader reader(song, part, held, notePlaces);
        if (!reader.readHeader()) return;
        reader.setCurrentTrack(1);
        part.read = reader.readTrackPart(part.from, part.stop, end) && !reader.aborted();
        part.reached = reader.place();
        part.messages = held.messages();
    } catch (const std::bad_alloc&) {
        // Events noted before memory ran out stay in the part, so part.read must be checked before
        // they are used.
        part.read = false;
    }
}

bool readPartOn(std::span<const uint8_t> song, SplitPart& part, int32_t stop, int32_t end) {
    if (!part.read) return false;
    // The part already reaches stop, so nothing is read and its events stay as they are.
    if (part.reached.position >= stop) return true;
    HeldMessages held;
    PartReader reader(song, part, held, false);
    if (!reader.readHeader()) return part.read = false;
    reader.setCurrentTrack(1);
    // Going on counts only if it raised no held message and moved the position forward.
    const bool read = reader.readTrackPart(part.reached, stop, end) && !reader.aborted() &&
                      held.messages() == 0 && reader.place().position > part.reached.position;
    part.reached = reader.place();
    return part.read = read;
}

}  // namespace sqsplit
