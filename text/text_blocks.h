// Blocks of text kept for reuse once written: fresh memory for every block
// costs more in page faults than filling it does.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

// Characters that are written before they are read: a new buffer is not
// cleared first.
class TextBuffer {
public:
    TextBuffer() = default;
    explicit TextBuffer(size_t size) : data_(new char[size]), size_(size) {}
    TextBuffer(TextBuffer&& other) noexcept
        : data_(std::move(other.data_)), size_(std::exchange(other.size_, 0)) {}
    TextBuffer& operator=(TextBuffer&& other) noexcept {
        data_ = std::move(other.data_);
        size_ = std::exchange(other.size_, 0);
        return *this;
    }

    char* data() { return data_.get(); }
    const char* data() const { return data_.get(); }
    size_t size() const { return size_; }
    char& operator[](size_t i) { return data_[i]; }
    // Keeps the characters that fit.
    void resize(size_t size) {
        if (size == size_) return;
        std::unique_ptr<char[]> larger(new char[size]);
        if (size_) std::memcpy(larger.get(), data_.get(), std::min(size, size_));
        data_ = std::move(larger);
        size_ = size;
    }

private:
    std::unique_ptr<char[]> data_;
    size_t size_ = 0;
};

class TextBlocks {
public:
    static constexpr size_t kMaxBlocks = 16;
    static constexpr size_t kMaxBytes = size_t(48) << 20;

    // A written block, kept while there is room.
    void put(TextBuffer block);
    // A kept block of at least size characters, or a new one.
    TextBuffer take(size_t size);

private:
    std::mutex mutex_;
    std::vector<TextBuffer> kept_;
    size_t keptBytes_ = 0;
};
