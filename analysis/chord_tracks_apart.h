// The tracks of a song read for the chord guesser side by side, each by
// itself, from the memory where the song's reader holds the song.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "analysis/chord_track_reader.h"

// Every track, in track order, its chunk where the song's reader found it;
// none where a track had anything to tell or could tell the song's reading
// in song time apart from them, or without the memory or the threads.
std::optional<std::vector<ChordTrack>> readChordTracksApart(std::span<const uint8_t> song,
                                                            std::span<const int32_t> chunkStarts,
                                                            int threads);
