// Blocks of text kept for reuse once written: fresh memory for every block
// costs more in page faults than filling it does.
#pragma once

#include <cstddef>
#include <mutex>
#include <vector>

class TextBlocks {
public:
    static constexpr size_t kMaxBlocks = 16;
    static constexpr size_t kMaxBytes = size_t(48) << 20;

    // A written block, kept while there is room.
    void put(std::vector<char> block);
    // A kept block of at least size characters, or a new one.
    std::vector<char> take(size_t size);

private:
    std::mutex mutex_;
    std::vector<std::vector<char>> kept_;
    size_t keptBytes_ = 0;
};
