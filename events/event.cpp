#include "events/event.h"

#include <vector>

namespace {

// Sizes in steps of 8 bytes up to the largest event, and how many blocks of
// a size are kept: about as many as a song's waiting events.
constexpr size_t kStep = 8;
constexpr size_t kLargest = 64;
constexpr size_t kKept = 4096;

class KeptBlocks {
public:
    ~KeptBlocks() {
        for (std::vector<void*>& blocks : bySize_)
            for (void* block : blocks) ::operator delete(block);
    }
    static bool fits(size_t size) { return size <= kLargest; }
    void* take(size_t size) {
        std::vector<void*>& blocks = of(size);
        if (blocks.empty()) return nullptr;
        void* block = blocks.back();
        blocks.pop_back();
        return block;
    }
    // False when the block is not kept: it is the caller's to free.
    bool keep(void* block, size_t size) noexcept {
        std::vector<void*>& blocks = of(size);
        if (blocks.capacity() == 0) {
            try {
                blocks.reserve(kKept);
            } catch (const std::bad_alloc&) {
                return false;
            }
        }
        if (blocks.size() == blocks.capacity()) return false;
        blocks.push_back(block);
        return true;
    }

private:
    std::vector<void*>& of(size_t size) { return bySize_[(size + kStep - 1) / kStep]; }
    std::vector<void*> bySize_[kLargest / kStep + 1];
};

thread_local KeptBlocks kept;

// Blocks of a kept size are allocated with the whole step, so that any
// event of the step can take them.
size_t allocated(size_t size) {
    return KeptBlocks::fits(size) ? (size + kStep - 1) / kStep * kStep : size;
}

}  // namespace

void* Event::operator new(size_t size) {
    if (KeptBlocks::fits(size))
        if (void* block = kept.take(size)) return block;
    return ::operator new(allocated(size));
}

void* Event::operator new(size_t size, const std::nothrow_t&) noexcept {
    try {
        return Event::operator new(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

void Event::operator delete(void* memory, size_t size) noexcept {
    if (!memory) return;
    if (KeptBlocks::fits(size) && kept.keep(memory, size)) return;
    ::operator delete(memory);
}

Event::~Event() = default;
char Event::kind() const {
    return 0;
}
const char* Event::name() const {
    return nullptr;
}
bool Event::isComplete() const {
    return true;
}
bool Event::hasStart() const {
    return true;
}
bool Event::hasStop() const {
    return true;
}
