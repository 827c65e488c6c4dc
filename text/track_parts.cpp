/*
 * Joins the separately compiled parts of one track by replacing only the first few bytes of each
 * later part. The loop carries the pause and running status left by one part into the next, adding
 * up the chunk length as it goes. The result is a list of spans that point into the parts' own
 * files, so the vector must stay alive and unresized while they are in use.
 */
#include "text/track_parts.h"

#include <cstring>

#include "smf/varlen.h"

namespace textform {

namespace {

constexpr size_t kChunkHead = 8;  // "MTrk" and the length

// Only note-off and note-on statuses count, so a part that begins with another event keeps its
// status byte.
bool isRunningStatus(int status) {
    return status >= 0x80 && status <= 0x9F;
}

std::vector<uint8_t> varLen(uint32_t value) {
    uint8_t bytes[kMaxVarLenBytes];
    const uint32_t length = encodeVarLen(value, bytes);
    return std::vector<uint8_t>(bytes, bytes + length);
}

// Whether the part may follow the ones before it as compiled.
bool standsAfterOthers(const CompiledPiece& part, int channel, bool last) {
    const MidiGenerator& generator = *part.generator;
    // A part that wrote no event is refused, since the pause before it would have no event to go
    // to. Only the last part may change what later tracks inherit, as no other part of this track
    // follows it.
    return part.whole && !part.readPosition && !generator.beganBodies() &&
           generator.firstEvent().written && generator.currentChannel() == channel &&
           (last || !part.changedLaterTracks);
}

bool writeLength(MemoryFile& file, uint64_t length) {
    if (length > UINT32_MAX) return false;
    const uint8_t bytes[4] = {uint8_t(length >> 24), uint8_t(length >> 16), uint8_t(length >> 8),
                              uint8_t(length)};
    char id[4] = {};
    return file.readAt(0, id, sizeof id) && std::memcmp(id, "MTrk", sizeof id) == 0 &&
           file.writeAt(4, bytes, sizeof bytes);
}

}  // namespace

std::optional<std::vector<OrderedOutput::Span>> joinTrackParts(std::vector<CompiledPiece>& parts,
                                                               int channel) {
    const CompiledPiece& opening = parts.front();
    if (!opening.whole || opening.changedLaterTracks || opening.bytes.size() < kChunkHead ||
        opening.generator->trackChannel() != channel ||
        opening.generator->currentChannel() != channel)
        return std::nullopt;
    std::vector<OrderedOutput::Span> spans{{{}, &opening.bytes, 0}};
    uint64_t length = opening.bytes.size() - kChunkHead;
    uint32_t pause = opening.generator->pendingPause();
    int status = opening.generator->runningStatus();
    for (size_t i = 1; i < parts.size(); ++i) {
        const CompiledPiece& part = parts[i];
        if (!standsAfterOthers(part, channel, i + 1 == parts.size())) return std::nullopt;
        const MidiGenerator::FirstEvent& first = part.generator->firstEvent();
        // With 100 ticks pending and a first pause of 60, the new prefix is 160, the bytes 81 20;
        // the part's one-byte 3C is skipped, and its status byte too if needless.
        const bool needlessStatus = isRunningStatus(first.status) && first.status == status;
        OrderedOutput::Span span{varLen(pause + first.pause), &part.bytes,
                                 varLen(first.pause).size() + (needlessStatus ? 1 : 0)};
        length += span.bytes.size() + part.bytes.size() - span.from;
        spans.push_back(std::move(span));
        pause = part.generator->pendingPause();
        status = part.generator->runningStatus();
    }
    // Done last, so a refused part leaves the opening file unchanged.
    if (!writeLength(parts.front().bytes, length)) return std::nullopt;
    return spans;
}

}  // namespace textform
