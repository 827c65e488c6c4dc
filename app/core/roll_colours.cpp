#include "app/core/roll_colours.h"

#include <cstdio>

namespace app {

namespace {

// Distinct, calm colours that stay readable on the light rows.
constexpr Rgb kPalette[] = {
    {0x3b, 0x75, 0xaf},  // blue
    {0xe3, 0x7b, 0x1c},  // orange
    {0x3a, 0x92, 0x3a},  // green
    {0xc9, 0x3a, 0x3c},  // red
    {0x8a, 0x62, 0xb4},  // violet
    {0x1f, 0x9e, 0x9a},  // teal
    {0xb8, 0x8a, 0x00},  // ochre
    {0xd1, 0x5f, 0x9c},  // rose
    {0x7f, 0x5a, 0x3c},  // brown
    {0x5a, 0x6b, 0x7d},  // slate
};
constexpr int kPaletteSize = int(sizeof kPalette / sizeof kPalette[0]);

uint8_t mix(uint8_t from, uint8_t to, double share) {
    return uint8_t(from + (to - from) * share + 0.5);
}

Rgb toward(Rgb from, Rgb to, double share) {
    return {mix(from.r, to.r, share), mix(from.g, to.g, share), mix(from.b, to.b, share)};
}

}  // namespace

Rgb trackColour(int place) {
    if (place < 0) place = 0;
    const Rgb base = kPalette[place % kPaletteSize];
    // A second round of the palette darker, a third lighter, so neighbours differ.
    switch (place / kPaletteSize % 3) {
        case 1:
            return toward(base, {0, 0, 0}, 0.3);
        case 2:
            return toward(base, {255, 255, 255}, 0.3);
        default:
            return base;
    }
}

Rgb noteFill(int place, int velocity) {
    const double strength = 0.3 + 0.7 *
                                      (velocity < 0     ? 0
                                       : velocity > 127 ? 127
                                                        : velocity) /
                                      127.0;
    return toward({255, 255, 255}, trackColour(place), strength);
}

Rgb noteEdge(int place) {
    return toward(trackColour(place), {0, 0, 0}, 0.35);
}

std::string hexColour(Rgb colour) {
    char text[8];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", colour.r, colour.g, colour.b);
    return text;
}

}  // namespace app
