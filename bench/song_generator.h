// Writes a large format 1 song for benchmarks and demonstrations: 16 tracks
// of notes, controllers and pitch bends, and a few long system-exclusive events.
#pragma once

#include <cstdint>
#include <string>

struct GeneratedSong {
    uint64_t bytes = 0;
    uint64_t events = 0;
};

GeneratedSong generateSong(const std::string& path, uint64_t targetBytes, uint32_t seed = 1);
