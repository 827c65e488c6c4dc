#include "analysis/chord_guess.h"

namespace {

struct Shape {
    const char* suffix;
    int intervals[3];
};

// The order decides ties: minor before major.
constexpr Shape kShapes[] = {{"m", {0, 3, 7}}, {"", {0, 4, 7}}};

constexpr const char* kRootNames[12] = {"C",  "C#", "D",  "D#", "E",  "F",
                                        "F#", "G",  "G#", "A",  "A#", "B"};

// The sum of the counts of the shape's notes; 0 when one of them is missing.
uint64_t score(const PitchCounts& counts, const Shape& shape, int root) {
    uint64_t sum = 0;
    for (int interval : shape.intervals) {
        const uint32_t count = counts[size_t((root + interval) % 12)];
        if (count == 0) return 0;
        sum += count;
    }
    return sum;
}

}  // namespace

Chord guessChord(const PitchCounts& counts) {
    Chord best;
    uint64_t bestScore = 0;
    for (size_t shape = 0; shape < std::size(kShapes); ++shape) {
        for (int root = 0; root < 12; ++root) {
            const uint64_t s = score(counts, kShapes[shape], root);
            if (s == 0) continue;
            // On equal scores the root that sounds more often wins.
            const bool better = s > bestScore || (s == bestScore &&
                                                  counts[size_t(root)] > counts[size_t(best.root)]);
            if (!better) continue;
            bestScore = s;
            best.root = int8_t(root);
            best.shape = uint8_t(shape);
        }
    }
    return best;
}

const char* rootName(int pitchClass) {
    return kRootNames[((pitchClass % 12) + 12) % 12];
}

std::string chordName(const Chord& chord) {
    if (chord.root == kUnknownRoot) return "?";
    return std::string(rootName(chord.root)) + kShapes[chord.shape % 2].suffix;
}

std::string chordText(const Chord& chord) {
    return "[" + chordName(chord) + "]";
}
