#include "app/core/roll_song.h"

#include "events/event_collector.h"

namespace app {

namespace {

// Notes, time signatures, tempo changes and texts, handed over in song order.
class RollReader : public EventCollector {
public:
    explicit RollReader(const char* path) : EventCollector(path, kKinds) {}
    explicit RollReader(std::span<const uint8_t> bytes) : EventCollector(bytes, kKinds) {}

    RollSong song;

    void error(const char*) override { setAbort(); }
    void warning(const char*) override {}
    void unmatchedNoteOff() override {}
    void openNotesAtEnd() override {}
    // Kinds the roll does not collect, passed by without asking the filter.
    void control(int, int, int) override {}
    void pitchBend(int, int) override {}
    void program(int, int) override {}
    void aftertouch(int, int) override {}
    void polyAftertouch(int, int, int) override {}
    void keySignature(int, int) override {}

    void header(uint32_t format, int32_t tracks, int32_t division) override {
        song.division = division;
        song.anchors.push_back({0, 0});
        // A note takes six bytes at the least and rarely comes alone: room for
        // most songs' notes at once, so that the list does not move while it grows.
        song.notes.reserve(size_t(std::max(0, fileSize())) / 16);
        EventCollector::header(format, tracks, division);
    }

    void handleEvent(Event* event) override {
        switch (event->kind()) {
            case 'N':
                addNote(static_cast<const NoteEvent&>(*event));
                break;
            case 'B': {
                const auto& bar = static_cast<const BarEvent&>(*event);
                song.meters.push_back({bar.startTick, bar.numerator, bar.denominator});
                break;
            }
            case 'T':
                addAnchor({event->startTick, event->startMs});
                break;
            case 't':
                song.textTimes.push_back({event->startTick, event->startMs});
                break;
        }
    }

    void endOfFile() override {
        EventCollector::endOfFile();
        song.endTick = trackTime();
        song.endMs = trackTimeMs();
        addAnchor({song.endTick, song.endMs});
        // The reader's own conversion at the last tempo, so that a song timed
        // in frames is measured as it plays.
        song.ticksPerMinuteAtEnd = ticksAtMs(song.endMs + 60000, msRemainder()) - song.endTick;
    }

private:
    static constexpr const char* kKinds = "NBTt";

    void addNote(const NoteEvent& note) {
        if (note.note > 127) return;  // a damaged byte, which the reader warned of
        RollNote roll;
        roll.startTick = note.startTick;
        roll.endTick = std::max(note.stopTick, note.startTick);
        roll.track = note.track;
        roll.channel = uint8_t(note.channel - 1);
        roll.key = note.note;
        roll.velocity = note.velocity;
        song.notes.push_back(roll);
    }

    // One anchor per tick: a later tempo at the same tick changes nothing before it.
    void addAnchor(TimeAnchor anchor) {
        if (!song.anchors.empty() && song.anchors.back().tick == anchor.tick) return;
        song.anchors.push_back(anchor);
    }
};

std::optional<RollSong> readWith(RollReader& reader) {
    if (!reader.isOpen() || !reader.readFile()) return std::nullopt;
    return std::move(reader.song);
}

}  // namespace

std::optional<RollSong> readRollSong(const std::string& path) {
    RollReader reader(path.c_str());
    return readWith(reader);
}

std::optional<RollSong> readRollSong(std::span<const uint8_t> bytes) {
    RollReader reader(bytes);
    return readWith(reader);
}

}  // namespace app
