// The piano roll's colours, the same on the screen and in the picture files:
// one colour per track, paler for softer notes.
#pragma once

#include <cstdint>
#include <string>

namespace app {

struct Rgb {
    uint8_t r = 0, g = 0, b = 0;
    bool operator==(const Rgb&) const = default;
};

// The colour of the track at the given place among those that play.
Rgb trackColour(int place);
// A note's fill: its track's colour at full velocity, towards white for softer ones.
Rgb noteFill(int place, int velocity);
// The edge around a note, a shade darker than its track's colour.
Rgb noteEdge(int place);
// "#rrggbb".
std::string hexColour(Rgb colour);

// The picture around the notes.
namespace roll_colours {
constexpr Rgb kBackground{252, 251, 248};
constexpr Rgb kBlackKeyRow{241, 240, 236};
constexpr Rgb kOctaveLine{196, 192, 184};
constexpr Rgb kRowLine{232, 230, 225};
constexpr Rgb kMeasureLine{178, 174, 166};
constexpr Rgb kBeatLine{226, 223, 216};
constexpr Rgb kRuler{236, 234, 229};
constexpr Rgb kRulerText{70, 68, 64};
constexpr Rgb kGutter{244, 243, 239};
constexpr Rgb kWhiteKey{255, 255, 255};
constexpr Rgb kBlackKey{58, 58, 62};
constexpr Rgb kKeyText{90, 88, 84};
constexpr Rgb kDrumRow{247, 245, 240};
constexpr Rgb kDrumRowAlternate{240, 238, 232};
constexpr Rgb kText{40, 40, 44};
constexpr Rgb kHighlight{0, 0, 255};  // the information text's colour for the syllable sung
constexpr Rgb kCursor{214, 40, 40};
constexpr Rgb kHidden{200, 198, 194};
}  // namespace roll_colours

}  // namespace app
