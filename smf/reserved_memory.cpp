/*
 * Holds one anonymous private mapping for the object's lifetime. A failed mapping leaves data_
 * null, which the destructor and openWriting test before using it.
 */
#include "smf/reserved_memory.h"

#include <sys/mman.h>

ReservedMemory::ReservedMemory(size_t bytes) {
    void* memory = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE,
                          MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (memory == MAP_FAILED) return;
    data_ = static_cast<uint8_t*>(memory);
    size_ = bytes;
}

ReservedMemory::~ReservedMemory() {
    if (data_) ::munmap(data_, size_);
}

FILE* ReservedMemory::openWriting() const {
    return data_ ? ::fmemopen(data_, size_, "w") : nullptr;
}
