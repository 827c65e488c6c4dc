// A track compiled in parts on several threads, joined into the bytes one
// generator writes: each part after the first began from no pause and no
// running status, so its first event takes the pause left by the part
// before and loses a status the running status makes needless. Only where
// the parts after the first depended on nothing else before them: not on
// the position, not on a setting changed before, not on a part or loop.
#pragma once

#include <optional>
#include <vector>

#include "text/ordered_output.h"
#include "text/piece_compile.h"

namespace textform {

// The bytes of the whole track chunk; none where the parts cannot be
// joined. The chunk's length is written into the first part's file.
std::optional<std::vector<OrderedOutput::Span>> joinTrackParts(std::vector<CompiledPiece>& parts,
                                                               int channel);

}  // namespace textform
