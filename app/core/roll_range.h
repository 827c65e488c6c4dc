// The part of a song a picture shows, given as the fade and cut tools take
// times: seconds ("12.5", as the cut tool), or "mm:ss[.microseconds]", "#u"
// in ticks and "#b" in quarter notes (as the fade tool).
#pragma once

#include <cstdio>
#include <optional>

#include "app/core/roll_model.h"

namespace app {

// The tick of the song at that time; none, after the message on the stream,
// for a text of none of the forms.
std::optional<double> rollTimeTick(const RollModel& model, const char* text, FILE* messages);

}  // namespace app
