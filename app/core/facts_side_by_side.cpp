/*
 * Reads a song's tracks in several shares at once and merges them into the facts of the whole
 * song. A share can note times only in ticks, because the tempo changes that turn them into
 * milliseconds may lie in another share's tracks. combine therefore first gathers and sorts all
 * tempos, then replays one clock over them to fill in the times. Any doubt or failure on the way
 * gives no result instead of partial facts.
 */
#include "app/core/facts_side_by_side.h"

#include <algorithm>
#include <exception>
#include <memory>
#include <vector>

#include "app/core/replayed_clock.h"
#include "app/core/track_range_reader.h"

namespace app {

namespace {

struct TimedText {
    uint32_t tick = 0;
    SongText text;
};

// What one share tells of its tracks, the times in ticks.
class FactsShare : public TrackRangeReader {
public:
    explicit FactsShare(const char* path) : TrackRangeReader(path) {}
    FactsShare(FactsShare& first, SameSong) : TrackRangeReader(first, SameSong{}) {}

    void error(const char*) override { setAbort(); }
    void warning(const char*) override {}
    void header(uint32_t format, int32_t tracks, int32_t division) override {
        facts.format = int32_t(format);
        facts.tracks = tracks;
        facts.resolution = division;
        facts.fileSize = fileSize();
    }
    void textEvent(int type, uint32_t length, const char*, const uint8_t* data) override {
        texts.push_back(
            {trackTime(),
             {type, currentTrack(), 0, std::string(reinterpret_cast<const char*>(data), length)}});
    }
    void tempo(uint32_t micros) override {
        tempos.push_back({trackTime(), currentTrack(), micros});
    }
    void noteOn(int, int, int) override { noteAt(trackTime()); }
    void noteOff(int, int, int) override { noteAt(trackTime()); }

    // The share's reading, false when it failed or memory ran out.
    bool read(TrackShare share) {
        try {
            return readShare(share);
        } catch (const std::exception&) {
            // The exception becomes a plain failure of this share, and readInShares then gives up
            // the whole attempt.
            return false;
        }
    }

    // combine takes these from the first share only.
    SongFacts facts;  // the header's facts
    std::vector<TimedText> texts;
    std::vector<TempoEvent> tempos;
    // Tells a last note at tick 0 from a song without notes.
    bool noteSeen = false;
    uint32_t lastNoteTick = 0;

private:
    void noteAt(uint32_t tick) {
        noteSeen = true;
        lastNoteTick = tick;
    }
};

using Shares = std::vector<FactsShare*>;

// Song order: by tick, at a tick by track, a track's texts as they come.
// Each share's texts are in that order, and a track is in one share.
std::vector<TimedText> textsInSongOrder(const Shares& shares) {
    std::vector<TimedText> all;
    for (const FactsShare* share : shares)
        all.insert(all.end(), share->texts.begin(), share->texts.end());
    // Must be stable: texts of one track at one tick compare equal and keep their order. Tick 10
    // track 3, tick 10 track 1, tick 5 track 3 become 5/3, 10/1, 10/3.
    std::stable_sort(all.begin(), all.end(), [&](const TimedText& a, const TimedText& b) {
        return a.tick != b.tick ? a.tick < b.tick : a.text.track < b.text.track;
    });
    return all;
}

// Where the clock is asked for a time: a text's, the last note's, the end's.
struct ClockQuestion {
    uint32_t tick = 0;
    // Where the answer is written. What it points into must not move or grow until the clock has
    // answered.
    uint32_t* ms = nullptr;
};

// False when the song's clock might have stopped at a pause.
bool answerInOrder(std::vector<ClockQuestion>& questions, std::vector<TempoEvent> tempos,
                   int32_t division, uint32_t longestGap) {
    // The clock is asked at rising ticks, whatever order the questions came in; the pointers bring
    // each answer to its place.
    std::stable_sort(
        questions.begin(), questions.end(),
        [](const ClockQuestion& a, const ClockQuestion& b) { return a.tick < b.tick; });
    ReplayedClock clock(division, std::move(tempos));
    for (const ClockQuestion& question : questions) *question.ms = clock.msAt(question.tick);
    // The times are already written by now; on false combine throws them away with the facts.
    return longestGap < clock.shortestStop();
}

// Expects the tempos in song order and takes the first that is not zero. The value is microseconds
// per quarter note: 500000 gives 120, and 700000 gives 85.7, cut to 85. Without a tempo the MIDI
// default of 120 holds.
int32_t initialTempo(const std::vector<TempoEvent>& tempos) {
    // A zero tempo would divide by zero; the next real one counts instead.
    for (const TempoEvent& tempo : tempos)
        if (tempo.micros != 0) return int32_t(60000000.0 / tempo.micros);
    return 120;
}

std::optional<SongFacts> combine(const Shares& shares) {
    SongFacts facts = shares.front()->facts;
    std::vector<TimedText> texts = textsInSongOrder(shares);
    std::vector<TempoEvent> tempos;
    for (const auto& share : shares)
        tempos.insert(tempos.end(), share->tempos.begin(), share->tempos.end());
    sortInSongOrder(tempos);
    uint32_t longestGap = 0;
    bool noteSeen = false;
    uint32_t lastNoteTick = 0;
    for (const auto& share : shares) {
        longestGap = std::max(longestGap, share->longestGap());
        // The song ends where its longest share ends.
        facts.songLengthTicks = std::max(facts.songLengthTicks, share->trackTime());
        noteSeen = noteSeen || share->noteSeen;
        lastNoteTick = std::max(lastNoteTick, share->lastNoteTick);
    }
    std::vector<ClockQuestion> questions;
    questions.reserve(texts.size() + 2);
    // The questions point into texts, so from here on it must not grow, and its texts are moved
    // out only after the answers.
    for (TimedText& text : texts) questions.push_back({text.tick, &text.text.timeMs});
    questions.push_back({facts.songLengthTicks, &facts.songLengthMs});
    // Without a note there is no question, and lastNoteMs keeps its initial value.
    if (noteSeen) questions.push_back({lastNoteTick, &facts.lastNoteMs});
    // Must come before the next call, which moves the tempos away.
    facts.initialTempo = initialTempo(tempos);
    if (!answerInOrder(questions, std::move(tempos), facts.resolution, longestGap))
        return std::nullopt;
    facts.texts.reserve(texts.size());
    for (TimedText& text : texts) facts.texts.push_back(std::move(text.text));
    return facts;
}

std::optional<SongFacts> readInShares(const char* path, int threads) {
    auto first = std::make_unique<FactsShare>(path);
    if (!first->isOpen() || !first->prepare() || !first->holdsWholeSong()) return std::nullopt;
    const std::vector<TrackShare> cut = shareTracks(first->trackLengths(), threads);
    // A single share would gain nothing over the plain reading.
    if (cut.size() < 2) return std::nullopt;
    std::vector<std::unique_ptr<FactsShare>> others;
    Shares shares = sameSongShares(*first, cut.size(), others);
    if (shares.empty()) return std::nullopt;
    // One char for each share, not vector<bool>: that packs its flags into shared words, and
    // shares writing side by side would disturb each other.
    std::vector<char> read(cut.size(), 0);
    runSideBySide(int(cut.size()), [&](int index) {
        read[size_t(index)] = shares[size_t(index)]->read(cut[size_t(index)]);
    });
    // One failed share is enough to drop all of them.
    if (std::count(read.begin(), read.end(), 0) != 0) return std::nullopt;
    return combine(shares);
}

}  // namespace

std::optional<SongFacts> readFactsSideBySide(const char* path, int threads) {
    if (threads < 2) return std::nullopt;
    // Running out of memory while sharing or merging also ends as no result, so the caller can
    // still read the song the plain way.
    try {
        return readInShares(path, threads);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

}  // namespace app
