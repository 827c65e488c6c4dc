// The piano roll's picture as SVG, written directly: the rows, the grid, the
// ruler, the syllables, the legend, and every note as a rect of class note
// with its track, channel, key and velocity as data- attributes.
#pragma once

#include <cstdio>
#include <string>

#include "app/core/roll_scene.h"

namespace cli {

// The width of a text as the SVG's font draws it, near enough to lay out by.
double svgTextWidth(const std::string& utf8);

std::string rollSvg(const app::RollModel& model, const app::RollGeometry& geometry,
                    const app::RollState& state);
// The same picture written to a file as it is made; false when a write failed.
bool writeRollSvg(const app::RollModel& model, const app::RollGeometry& geometry,
                  const app::RollState& state, std::FILE* file);

}  // namespace cli
