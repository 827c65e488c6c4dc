// Memory reserved at once for the most a piece of work may need, of which
// only what is used is ever touched: it neither moves nor grows by copies,
// and threads that fill memory of their own do not wait for one another's
// heap to grow.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

class ReservedMemory {
public:
    // No memory where the system gives none.
    explicit ReservedMemory(size_t bytes);
    ~ReservedMemory();
    ReservedMemory(const ReservedMemory&) = delete;
    ReservedMemory& operator=(const ReservedMemory&) = delete;

    bool reserved() const { return data_ != nullptr; }
    uint8_t* data() const { return data_; }
    size_t size() const { return size_; }
    // A stream that writes into the memory from its start, which its taker
    // closes before the memory goes; null where there is none. A write
    // beyond the memory fails.
    FILE* openWriting() const;

private:
    uint8_t* data_ = nullptr;
    size_t size_ = 0;
};
