// One track written into memory, for a tool that makes several output tracks
// in one reading of its source and puts them into its output in their order
// afterwards. Events are written at a tick of the song; the delta times
// follow from the ticks as a writer given every delta on the way would have
// written them.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <span>

#include "smf/midi_writer.h"
#include "smf/reserved_memory.h"

class TrackBuffer {
public:
    TrackBuffer();
    // A track of at most so many bytes, in memory reserved for them, of
    // which only what is written is touched: it does not grow by copies.
    // A longer track is not finished.
    explicit TrackBuffer(size_t most);
    ~TrackBuffer();
    TrackBuffer(const TrackBuffer&) = delete;
    TrackBuffer& operator=(const TrackBuffer&) = delete;

    bool isOpen() const { return writer_ != nullptr; }
    // The writer with the time moved on to tick, for the next event.
    MidiWriter& at(uint32_t tick) {
        writer_->addDelta(tick - tick_);
        tick_ = tick;
        return *writer_;
    }
    // Ends the track at tick; the chunk is then complete.
    void finish(uint32_t tick);
    // Whether the track was ended and its chunk is there.
    bool finished() const { return chunkSize_ > 0; }
    // The track chunk, "MTrk", its length and its events, once finished.
    std::span<const uint8_t> chunk() const;
    // The bytes held so far.
    uint64_t size() const { return writer_ ? uint64_t(writer_->fileSize()) : chunkSize_; }

private:
    void startWriting();

    std::unique_ptr<ReservedMemory> reserved_;  // of a track of a known most
    FILE* stream_ = nullptr;
    char* bytes_ = nullptr;
    size_t byteCount_ = 0;
    uint64_t chunkSize_ = 0;
    std::unique_ptr<MidiWriter> writer_;
    uint32_t tick_ = 0;
};
