// TrackInfo's reading of a song's tracks in shares side by side. A share
// reads its tracks as the reading track after track would, from the offset
// that reading reaches them at; whatever would have made it print a message,
// or might have made it read otherwise, sends the song back to that reading.
#include <algorithm>
#include <cstring>
#include <exception>

#include "listing/track_info.h"

namespace {

int32_t behindChunk(int32_t offset, uint32_t length) {
    const int64_t end = int64_t(offset) + 8 + length;
    return end > INT32_MAX ? INT32_MAX : int32_t(end);
}

}  // namespace

TrackInfo::TrackInfo(const TrackInfo& whole, Share) : MidiReader(nullptr, nullptr) {
    quiet_ = true;
    if (whole.bytes_)
        openBytes(*whole.bytes_, kReadWindow);
    else
        open(whole.fileName(), nullptr, kReadWindow);
}

bool TrackInfo::locateTracks(std::vector<int32_t>& offsets) {
    int32_t offset = position();
    for (int32_t track = 0; track < numTracks(); ++track) {
        const uint8_t* head = window(offset, 8);
        if (!head || std::memcmp(head, "MTrk", 4) != 0) return false;
        offsets.push_back(offset);
        const uint32_t length =
            uint32_t(head[4]) << 24 | uint32_t(head[5]) << 16 | uint32_t(head[6]) << 8 | head[7];
        offset = behindChunk(offset, length);
    }
    return true;
}

bool TrackInfo::readShare(TrackShare share, std::span<const int32_t> offsets,
                          std::span<TrackSettings> settings, TrackInfo& whole) {
    if (!stream() || !readHeader() || heard_ || numTracks() != whole.numTracks()) return false;
    for (int32_t track = share.first; track < share.first + share.count; ++track) {
        songTempo_ = largestTempo_ = longestDelta_ = 0;
        numerator_ = mode_ = -1;
        setPosition(offsets[size_t(track)]);
        setCurrentTrack(track + 1);
        if (!readTrack(track + 1) || heard_) return false;
        settings[size_t(track)] = {songTempo_, largestTempo_, longestDelta_,
                                   numerator_, denominator_,  mode_};
        whole.tracks_[size_t(track)] = std::move(tracks_[size_t(track)]);
    }
    return true;
}

// In track order, as the reading track after track meets them.
void TrackInfo::takeSettings(std::span<const TrackSettings> settings) {
    for (const TrackSettings& track : settings) {
        if (songTempo_ == 0) songTempo_ = track.firstTempo;
        if (track.numerator >= 0) {
            numerator_ = track.numerator;
            denominator_ = track.denominator;
        }
        if (track.mode >= 0) mode_ = track.mode;
        largestTempo_ = std::max(largestTempo_, track.largestTempo);
        longestDelta_ = std::max(longestDelta_, track.longestDelta);
    }
}

// The delta time that makes the clock stop a track (a pause of an hour)
// under this tempo, or a slower one; none when the song has no clock.
uint32_t TrackInfo::stopUnderTempo(uint32_t microsPerQuarter) {
    if (clockDivision_ == 0) return UINT32_MAX;
    if (!tempoFixed_) tempo_ = std::max(tempo_, microsPerQuarter);
    uint32_t ms = 0, remainder = 0;
    advanceClock(1, ms, remainder);
    return clockHourTicks_;
}

bool TrackInfo::readInShares(int threads) {
    quiet_ = true;
    std::vector<int32_t> offsets;
    bool read = readHeader() && !heard_ && numTracks() > 1 && locateTracks(offsets);
    std::vector<TrackShare> cut;
    if (read) {
        std::vector<int64_t> lengths;
        for (size_t track = 0; track < offsets.size(); ++track)
            lengths.push_back((track + 1 < offsets.size() ? offsets[track + 1] : fileSize()) -
                              int64_t(offsets[track]));
        cut = shareTracks(lengths, threads);
        read = cut.size() > 1;
    }
    std::vector<TrackSettings> settings(offsets.size());
    std::vector<char> done(cut.size(), 0);
    if (read) {
        runSideBySide(int(cut.size()), [&](int index) {
            try {
                TrackInfo share(*this, Share{});
                done[size_t(index)] = share.readShare(cut[size_t(index)], offsets, settings, *this);
            } catch (const std::exception&) {
            }
        });
        read = std::count(done.begin(), done.end(), 0) == 0;
    }
    quiet_ = false;
    if (read) takeSettings(settings);
    // The clock of the reading track after track runs on from track to
    // track; under no tempo of the song may it have stopped one.
    if (read && longestDelta_ < stopUnderTempo(largestTempo_)) return true;
    forgetShares();
    return false;
}

void TrackInfo::forgetShares() {
    songTempo_ = largestTempo_ = longestDelta_ = 0;
    numerator_ = denominator_ = mode_ = 0;
    notesSeen_ = heard_ = false;
    tracks_.clear();
    setAbort(false);
    setPosition(0);
}
