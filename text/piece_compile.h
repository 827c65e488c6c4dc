// A piece of a text compiled alone, as the one compile of the whole text
// would compile it there, its output in memory: the head (filters and
// header), a track, or a part of a track cut at a line between statements.
// Nothing is told: messages are counted, percentages kept.
#pragma once

#include <cstddef>
#include <memory>
#include <string_view>
#include <vector>

#include "text/memory_file.h"
#include "text/midi_generator.h"

namespace textform {

enum class PieceKind { Head, Track, TrackOpening, TrackMiddle, TrackClosing };

struct CompiledPiece {
    size_t from = 0, to = 0;  // of the whole text
    MemoryFile bytes;
    std::unique_ptr<MidiGenerator> generator;
    std::vector<int> percents;
    // Compiled to its end without a word to tell and without a copy, whose
    // limit counts the bytes before it.
    bool whole = false;
    bool changedLaterTracks = false;
    bool readPosition = false;
};

// Compiles text[piece.from, piece.to) after the generator before (none for
// the head); the part of a track after its opening goes on on the channel.
// The head's output stays open for the count of the tracks.
void compilePiece(std::string_view text, CompiledPiece& piece, PieceKind kind,
                  const MidiGenerator* before, int channel = kNone);

// The channel of the track whose line starts at from; none without one.
int trackChannelAt(std::string_view text, size_t from);

}  // namespace textform
