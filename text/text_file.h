// A text file as the compiler reads it, in text mode: a carriage return
// before a line feed disappears. The file is mapped where it can be and has
// no such returns; otherwise its text is read into memory. Either way a zero
// byte follows the text, and the text stays in place when the object moves.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

class TextFile {
public:
    // Threads enough for a search through a text in memory: more cost more
    // to start than they save.
    static constexpr int kSearchThreads = 8;

    TextFile() = default;
    explicit TextFile(std::string_view text);  // a copy of a text in memory
    ~TextFile();
    TextFile(TextFile&& other) noexcept;
    TextFile& operator=(TextFile&& other) noexcept;
    TextFile(const TextFile&) = delete;
    TextFile& operator=(const TextFile&) = delete;

    // False when the file cannot be opened; errnoValue then says why. With
    // more threads, a large file's pages come in as they search it side by
    // side, instead of one thread bringing them all in first.
    bool open(const std::string& name, int& errnoValue, int threads = 1);
    std::string_view text() const { return text_; }

private:
    void unmap();
    void keep(std::string text);

    std::unique_ptr<char[]> copy_;
    void* map_ = nullptr;
    size_t mapSize_ = 0;
    std::string_view text_;
};
