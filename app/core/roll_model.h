// Everything the piano roll shows of one song, built once when its window
// opens: the notes indexed by time, the clock, the measures, the tracks that
// play, and the syllables and markers as the information text shows them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/core/document.h"
#include "app/core/roll_index.h"
#include "app/core/roll_song.h"
#include "app/core/roll_time.h"

namespace app {

struct RollTrack {
    int32_t number = 0;     // 1-based
    std::string name;       // as the document shows it, UTF-8
    uint16_t channels = 0;  // bit c for channel index c
    uint32_t notes = 0;
    int colour = 0;  // the track's place among those that play
};

// A syllable or marker at its time along the top.
struct RollTextMark {
    uint32_t tick = 0;
    uint32_t ms = 0;
    std::string text;   // UTF-8, without line ends and surrounding blanks
    int32_t item = -1;  // its index among the document's text items; -1 for a marker
};

class RollModel {
public:
    RollModel(RollSong song, const Document& document);

    // Takes the track names, syllables and markers anew from the document,
    // as it shows its texts now (another encoding, say).
    void showTexts(const Document& document);

    const RollSong& song() const { return song_; }
    // Lane after lane, as the index has them.
    const std::vector<RollNote>& notes() const { return song_.notes; }
    const SongClock& clock() const { return clock_; }
    const MeterMap& meters() const { return meters_; }
    const RollIndex& index() const { return index_; }
    // The tracks that have notes, by number.
    const std::vector<RollTrack>& tracks() const { return tracks_; }
    const RollTrack* track(int32_t number) const;
    // The syllables the information text highlights, and the markers beside them.
    const std::vector<RollTextMark>& syllables() const { return syllables_; }
    const std::vector<RollTextMark>& markers() const { return markers_; }
    // The end of the song or of its last note, whichever is later.
    uint32_t lastTick() const { return lastTick_; }

private:
    void collectTracks();
    void collectTexts(const Document& document);
    uint32_t tickOfText(uint32_t ms) const;

    RollSong song_;
    SongClock clock_;
    MeterMap meters_;
    RollIndex index_;
    std::vector<RollTrack> tracks_;
    std::vector<int32_t> trackSlot_;  // by track number: index into tracks_, -1 for none
    std::vector<RollTextMark> syllables_;
    std::vector<RollTextMark> markers_;
    uint32_t lastTick_ = 0;
};

// Reads the document's song; none for a text document or a song that cannot be read.
std::optional<RollModel> loadRollModel(const Document& document);
// Whether the document has a song to show, without reading it.
bool hasRoll(const Document& document);

// "1", "1,2" or "10": the channels of a track as the information text numbers them.
std::string channelsText(uint16_t channels);

}  // namespace app
