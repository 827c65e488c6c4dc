// The events of a part of a track read on a thread, as the tool's one
// reading hands them over: kept by channel in blocks that stay where they
// are, from memory reserved for the part.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "smf/reserved_memory.h"

namespace sqsplit {

// A channel event as the reading handed it over: which call, its values.
struct ChannelEvent {
    enum Kind : uint8_t {
        NoteOn,
        NoteOff,
        PolyAftertouch,
        Control,
        Program,
        Aftertouch,
        PitchBend
    };
    uint32_t tick;
    Kind kind;
    uint8_t first;    // note, controller, program or pressure
    uint16_t second;  // velocity, pressure, value; a pitch bend's whole value
};

// A meta, system-exclusive or system event: it belongs to the tempo track.
struct SystemEvent {
    enum Kind : uint8_t {
        Meta,
        MetaInFile,  // a body the one reading hands over in the file
        Sysex,
        SysexInFile,
        SongPosition,
        SongSelect,
        Tune,
        Clock,
        Start,
        Continue,
        Stop,
        Active
    };
    uint32_t tick;
    Kind kind;
    uint8_t type;     // of a meta event
    uint32_t value;   // song position or select; a body's offset in the song
    uint32_t length;  // of a body
};

// Memory for a part's blocks of events, taken in order from memory reserved
// for all that a part's bytes may hold.
class BlockMemory {
public:
    explicit BlockMemory(size_t bytes) : memory_(bytes) {}
    // The next bytes, or null when they are all taken.
    void* take(size_t bytes) {
        if (memory_.size() - used_ < bytes) return nullptr;
        used_ += bytes;
        return memory_.data() + used_ - bytes;
    }

private:
    ReservedMemory memory_;
    size_t used_ = 0;
};

// A part's events of one channel, in blocks that stay where they are: they
// are not copied as they grow.
class EventBlocks {
public:
    static constexpr size_t kBlockEvents = 4096;

    void push(const ChannelEvent& event, BlockMemory& memory) {
        if (used_ == kBlockEvents) addBlock(memory);
        blocks_.back()[used_++] = event;
    }
    size_t size() const {
        return blocks_.empty() ? 0 : (blocks_.size() - 1) * kBlockEvents + used_;
    }
    // Each event from the first one on, in order.
    template <class Visit>
    void visitFrom(size_t first, Visit visit) const {
        for (size_t block = first / kBlockEvents; block < blocks_.size(); ++block) {
            const size_t end = block + 1 == blocks_.size() ? used_ : kBlockEvents;
            for (size_t i = block == first / kBlockEvents ? first % kBlockEvents : 0; i < end; ++i)
                visit(blocks_[block][i]);
        }
    }

private:
    void addBlock(BlockMemory& memory) {
        auto* block = static_cast<ChannelEvent*>(memory.take(kBlockEvents * sizeof(ChannelEvent)));
        if (!block) {
            owned_.push_back(std::make_unique_for_overwrite<ChannelEvent[]>(kBlockEvents));
            block = owned_.back().get();
        }
        blocks_.push_back(block);
        used_ = 0;
    }
    std::vector<ChannelEvent*> blocks_;
    std::vector<std::unique_ptr<ChannelEvent[]>> owned_;  // beyond the memory reserved
    size_t used_ = kBlockEvents;
};

// Every channel event takes two bytes at least; every channel may leave a
// block partly used.
inline size_t mostBlockBytes(int32_t partBytes) {
    const size_t events = size_t(std::max(partBytes, 0)) / 2 + 16 * EventBlocks::kBlockEvents;
    return events * sizeof(ChannelEvent);
}

}  // namespace sqsplit
