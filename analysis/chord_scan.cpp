#include "analysis/chord_scan.h"

#include <new>

#include "analysis/chord_song_order.h"
#include "analysis/chord_tracks_apart.h"
#include "tools/frame/tool_frame.h"
#include "tools/frame/tracks_apart.h"

namespace {
bool isDrumChannel(int32_t channel) {
    return channel == 10 || channel == 11;
}
}  // namespace

// The header and the layout are the song's reading's own either way, and
// so are their messages.
bool ChordScan::readFile() {
    if (!prepare()) return false;
    if (!readTracksApart() && !stepThroughSong()) return false;
    return finish();
}

// The tracks read apart where the song lies whole in the reader's memory.
bool ChordScan::readTracksApart() {
    if (!tool::worthThreads(fileSize()) || chunkStarts_.size() != size_t(numTracks())) return false;
    const uint8_t* song = window(0, uint32_t(fileSize()));
    if (!song) return false;
    const int threads = tool::readingThreads();
    const std::optional<std::vector<ChordTrack>> tracks =
        readChordTracksApart({song, size_t(fileSize())}, chunkStarts_, threads);
    // The song's pages are not wanted while the tracks are merged; a reading
    // in song time after all finds them in the file again.
    passedOver(0, fileSize());
    sideBySide_ = tracks && feedInSongOrder(segments_, *tracks, threads);
    return sideBySide_;
}

bool ChordScan::stepThroughSong() {
    while (!stopTrack_ && !abort_ && step()) {
    }
    return !abort_;
}

void ChordScan::trackStart(int32_t track, uint32_t, int32_t) {
    if (track == 1) chunkStarts_.clear();
    try {
        chunkStarts_.push_back(eventStart());
    } catch (const std::bad_alloc&) {
        chunkStarts_.clear();
    }
}

void ChordScan::begin() {
    if (begun_) return;
    // A song timed in frames counts a second of its clock as a quarter note.
    segments_.begin(clockDivision());
    begun_ = true;
}

void ChordScan::header(uint32_t format, int32_t tracks, int32_t division) {
    EventCollector::header(format, tracks, division);
    passTime();
}

void ChordScan::noteOn(int channel, int note, int velocity) {
    passedTime_.reset();
    EventCollector::noteOn(channel, note, velocity);
}

void ChordScan::timeSignature(int numerator, uint32_t denominator, int clocksPerClick,
                              int thirtySecondsPerQuarter) {
    passedTime_.reset();
    EventCollector::timeSignature(numerator, denominator, clocksPerClick, thirtySecondsPerQuarter);
}

void ChordScan::handleEvent(Event* event) {
    begin();
    segments_.advanceTo(event->startTick);
    if (event->kind() == 'B') {
        const auto* bar = static_cast<const BarEvent*>(event);
        segments_.timeSignature(uint32_t(bar->numerator), uint32_t(bar->denominator));
    } else if (event->kind() == 'N' && !isDrumChannel(event->channel)) {
        const auto* note = static_cast<const NoteEvent*>(event);
        segments_.note(note->stopTick, note->note);
    }
    // The last that waited is handed over: what came after it moves on now.
    if (passedTime_ && events().count() == 1) {
        segments_.advanceTo(*passedTime_);
        passedTime_.reset();
    }
}

void ChordScan::passTime() {
    if (!events().empty()) {
        passedTime_ = trackTime();
        return;
    }
    begin();
    segments_.advanceTo(trackTime());
}
