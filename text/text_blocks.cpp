/*
 * Keeps a bounded pool of text buffers behind one mutex. put adds a block unless the count or byte
 * limit forbids it, take removes the best match, and both keep keptBytes_ equal to the sum of the
 * kept sizes.
 */
#include "text/text_blocks.h"

#include <algorithm>

void TextBlocks::put(TextBuffer block) {
    std::lock_guard lock(mutex_);
    if (kept_.size() >= kMaxBlocks || keptBytes_ + block.size() > kMaxBytes) return;
    keptBytes_ += block.size();
    kept_.push_back(std::move(block));
}

TextBuffer TextBlocks::take(size_t size) {
    TextBuffer block;
    {
        std::lock_guard lock(mutex_);
        // The smallest that is large enough, else the largest.
        auto best = kept_.end();
        // With blocks of 10, 40 and 20, a request for 15 moves from 10 to 40 to 20; one for 50
        // stops at 40, which is then replaced by a new block.
        for (auto it = kept_.begin(); it != kept_.end(); ++it) {
            const bool fits = it->size() >= size;
            if (best == kept_.end() ||
                (fits && (best->size() < size || it->size() < best->size())) ||
                (!fits && best->size() < size && it->size() > best->size()))
                best = it;
        }
        if (best != kept_.end()) {
            keptBytes_ -= best->size();
            block = std::move(*best);
            kept_.erase(best);
        }
    }
    if (block.size() < size) block = TextBuffer(size);  // nothing in it to keep
    return block;
}
