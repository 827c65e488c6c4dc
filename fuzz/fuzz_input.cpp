/*
 * Creates one temporary folder per process on first use, writes each input over the last one
 * there, and has an exit handler remove the folder; a folder or input file that cannot be created
 * aborts the process.
 */
#include "fuzz/fuzz_input.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace {

void removeFuzzFolder() {
    std::error_code ignored;
    // The overload with an error code keeps a failed removal from throwing during exit.
    std::filesystem::remove_all(fuzzFolder(), ignored);
}

}  // namespace

const std::string& fuzzFolder() {
    // Never destroyed: the exit handler that removes the folder still needs it.
    static const std::string* const folder = [] {
        std::string pattern =
            std::filesystem::temp_directory_path().string() + "/velutto-fuzz-XXXXXX";
        if (!::mkdtemp(pattern.data())) std::abort();
        std::atexit(removeFuzzFolder);  // thousands of runs must not leave thousands of folders
        // mkdtemp has replaced the X's in place, so pattern now holds the real folder name.
        return new std::string(pattern);
    }();
    return *folder;
}

std::string writeFuzzInput(const uint8_t* data, size_t size) {
    const std::string path = fuzzFolder() + "/input.mid";
    FILE* out = std::fopen(path.c_str(), "wb");
    if (!out) std::abort();
    if (size) std::fwrite(data, 1, size, out);
    std::fclose(out);
    return path;
}

std::string fileContents(const std::string& path) {
    std::string bytes;
    if (FILE* file = std::fopen(path.c_str(), "rb")) {
        char piece[4096];
        size_t got = 0;
        while ((got = std::fread(piece, 1, sizeof piece, file)) > 0) bytes.append(piece, got);
        std::fclose(file);
    }
    return bytes;
}
