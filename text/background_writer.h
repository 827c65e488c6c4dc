// Writes blocks of text to a stream on a thread of its own, so that the
// formatting of the next block and the system's copying of the last one
// overlap. Only a few blocks wait at a time, whatever the size of the text.
#pragma once

#include <condition_variable>
#include <cstdio>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "text/text_blocks.h"

class BackgroundWriter {
public:
    static constexpr size_t kMaxWaiting = 2;

    // Written blocks go back to blocks.
    BackgroundWriter(FILE* stream, std::shared_ptr<TextBlocks> blocks);
    // Writes what waits, then ends the thread.
    ~BackgroundWriter();
    BackgroundWriter(const BackgroundWriter&) = delete;
    BackgroundWriter& operator=(const BackgroundWriter&) = delete;

    // Hands over the first n characters of a block and gives back a block of
    // at least the same size to fill next; waits while too many wait.
    TextBuffer handOver(TextBuffer block, size_t n);
    // Hands over a block that is not to come back.
    void give(TextBuffer block, size_t n);
    // Returns once everything handed over is in the stream.
    void drain();

private:
    struct Block {
        TextBuffer text;
        size_t length;
    };
    void enqueue(TextBuffer block, size_t n);
    void run();

    FILE* stream_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Block> waiting_;
    std::shared_ptr<TextBlocks> blocks_;
    bool writing_ = false;
    bool stopping_ = false;
    std::thread thread_;
};
