/*
 * Builds the data behind the piano roll from a song's notes and a document's texts. The
 * constructor puts the notes in lane order, indexes them, finds the last tick, gathers the tracks
 * and then fills in names, syllables and markers. Note indices and the index's lanes refer to that
 * order, so the notes must not move afterwards. showTexts clears what it fills and can run again
 * without touching the notes.
 */
#include "app/core/roll_model.h"

#include <algorithm>

namespace app {

namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

std::string trimmed(const std::string& text) {
    size_t begin = 0, end = text.size();
    while (begin < end && isBlank(text[begin])) ++begin;
    while (end > begin && isBlank(text[end - 1])) --end;
    return text.substr(begin, end - begin);
}

const std::string& blockOf(const SongFacts& facts, int32_t kind) {
    switch (kind) {
        case kTextKindText:
            return facts.textBlock;
        case kTextKindMarker:
            return facts.markerBlock;
        default:
            return facts.lyricsBlock;
    }
}

// The document's texts are decoded in the song's own encoding already: the
// roll shows them as the information text does.
std::string itemText(const Document& document, const TextItem& item) {
    const std::string& block = blockOf(document.facts(), item.kind);
    // substr throws for a start beyond the end, so that is ruled out first; a length that runs
    // past the end is merely cut.
    if (item.offset < 0 || size_t(item.offset) > block.size() || item.length <= 0) return "";
    return trimmed(block.substr(size_t(item.offset), size_t(item.length)));
}

}  // namespace

// The clock and the meters read the member song_, not the parameter already moved from, so song_
// has to be declared before them.
RollModel::RollModel(RollSong song, const Document& document)
    : song_(std::move(song)), clock_(song_), meters_(song_.meters, song_.division) {
    RollIndex::orderByLane(song_.notes);
    index_ = RollIndex(song_.notes);
    // The maximum is taken in 64 bits, because a note starting at the last 32-bit tick ends one
    // beyond it, and is then capped.
    lastTick_ = song_.endTick;
    // A note of no length at the very end still has its tick in the picture.
    for (const RollNote& note : song_.notes)
        lastTick_ = uint32_t(std::min<uint64_t>(
            std::max<uint64_t>(lastTick_, RollIndex::soundingEnd(note)), UINT32_MAX));
    collectTracks();
    showTexts(document);
}

void RollModel::showTexts(const Document& document) {
    for (RollTrack& track : tracks_) track.name = trimmed(document.trackTitle(track.number));
    syllables_.clear();
    markers_.clear();
    collectTexts(document);
}

// trackSlot_ maps a track number to its place in tracks_, with -1 for a track without notes, which
// gets no entry.
void RollModel::collectTracks() {
    for (const RollNote& note : song_.notes) {
        if (size_t(note.track) >= trackSlot_.size()) trackSlot_.resize(size_t(note.track) + 1, -1);
        int32_t& slot = trackSlot_[size_t(note.track)];
        if (slot < 0) {
            slot = int32_t(tracks_.size());
            tracks_.push_back({note.track, "", 0, 0, 0});
        }
        RollTrack& track = tracks_[size_t(slot)];
        track.channels |= uint16_t(1u << note.channel);
        ++track.notes;
    }
    // Colours follow the order of the tracks in the file, not of their first notes.
    std::sort(tracks_.begin(), tracks_.end(),
              [](const RollTrack& a, const RollTrack& b) { return a.number < b.number; });
    // Sorting has made the slots stale, so they are written anew. If track 5 sounds before track
    // 2, they first hold slots 0 and 1; afterwards track 2 has slot and colour 0, track 5 has 1.
    for (size_t i = 0; i < tracks_.size(); ++i) {
        RollTrack& track = tracks_[i];
        track.colour = int(i);
        trackSlot_[size_t(track.number)] = int32_t(i);
    }
}

const RollTrack* RollModel::track(int32_t number) const {
    if (number < 0 || size_t(number) >= trackSlot_.size() || trackSlot_[size_t(number)] < 0)
        return nullptr;
    return &tracks_[size_t(trackSlot_[size_t(number)])];
}

// The binary search needs textTimes in ascending order of milliseconds; among equal times the
// first one counts.
uint32_t RollModel::tickOfText(uint32_t ms) const {
    // The tick of the text event read at that millisecond, else the clock's.
    const auto found = std::lower_bound(song_.textTimes.begin(), song_.textTimes.end(), ms,
                                        [](const TimeAnchor& a, uint32_t m) { return a.ms < m; });
    if (found != song_.textTimes.end() && found->ms == ms) return found->tick;
    // Adding 0.5 makes the truncating conversion round to the nearest tick.
    return uint32_t(std::max(0.0, clock_.tickAt(ms) + 0.5));
}

void RollModel::collectTexts(const Document& document) {
    const std::vector<TextItem>& sung = document.textItems();
    for (size_t i = 0; i < sung.size(); ++i) {
        std::string text = itemText(document, sung[i]);
        if (text.empty()) continue;
        // Keeps the item's place in textItems(), which differs from its place in syllables_ once a
        // blank item has been skipped.
        syllables_.push_back({tickOfText(sung[i].time), sung[i].time, std::move(text), int32_t(i)});
    }
    // Markers get a row of their own unless they are what is sung.
    if (!sung.empty() && sung.front().kind == kTextKindMarker) return;
    for (const TextItem& item : document.facts().items) {
        if (item.kind != kTextKindMarker) continue;
        std::string text = itemText(document, item);
        if (!text.empty()) markers_.push_back({tickOfText(item.time), item.time, std::move(text)});
    }
}

bool hasRoll(const Document& document) {
    return !document.isText() && document.valid() && !document.path().empty();
}

std::optional<RollModel> loadRollModel(const Document& document) {
    if (!hasRoll(document)) return std::nullopt;
    std::optional<RollSong> song = readRollSong(document.path());
    if (!song) return std::nullopt;
    return RollModel(std::move(*song), document);
}

// Bit 0 stands for channel 1, so a mask of 0x0201 gives "1,10".
std::string channelsText(uint16_t channels) {
    std::string text;
    for (int c = 0; c < 16; ++c) {
        if (!(channels & (1u << c))) continue;
        if (!text.empty()) text += ',';
        text += std::to_string(c + 1);
    }
    return text;
}

}  // namespace app
