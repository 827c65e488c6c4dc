/*
 * Cuts the bytes of a format 0 song's one track into ranges, reads them side by side and joins the
 * results into what one reading from the start would give. The steps run in a fixed order: parts
 * are read, then joined, then written out by channel, and a false from one of them ends the whole
 * attempt. Joining gives each part its shift and the counts of events to skip, and both the
 * channel tracks and the tempo track are written from these. The tempo events and channel chunks
 * are there to be fetched once read() has returned true.
 */
#include "tools/split_pieces.h"

#include <algorithm>
#include <atomic>
#include <new>

#include "smf/held_messages.h"
#include "smf/side_by_side.h"
#include "smf/track_cutter.h"
#include "tools/frame/tool_frame.h"
#include "tools/frame/tracks_apart.h"

namespace sqsplit {
namespace {

// The time is left out: each part counts ticks from its own start, so the same byte has different
// times in two parts.
bool samePlace(const MidiReader::TrackPlace& a, const MidiReader::TrackPlace& b) {
    return a.position == b.position && a.runningStatus == b.runningStatus;
}

}  // namespace

SplitPieces::SplitPieces() = default;
SplitPieces::~SplitPieces() = default;

bool SplitPieces::read(const char* source, int32_t largestSource) {
    try {
        song_ = std::make_unique<MidiReader>(source, nullptr, MidiFileBuffer::kReadWhole);
        const int32_t size = song_->isOpen() ? song_->fileSize() : 0;
        if (!tool::worthThreads(size) || size > largestSource) return false;
        const uint8_t* bytes = song_->window(0, uint32_t(size));
        if (!bytes) return false;
        // Only a view: song_ must stay open as long as the parts are used, since system events
        // hold offsets into these bytes.
        bytes_ = {bytes, size_t(size)};
        // A format 0 song of one track has no warning of its header to tell.
        tool::TrackStarts starts(bytes_);
        if (!starts.readFile() || starts.failed || starts.format() != 0 ||
            starts.numTracks() != 1 || starts.chunks.size() != 1)
            return false;
        // The 8 bytes skipped are the chunk's type and length.
        const int32_t start = starts.chunks[0].start + 8;
        // Added in 64 bits and capped, so that a huge length in the chunk header cannot overflow
        // the position.
        const auto end =
            int32_t(std::min<int64_t>(int64_t(start) + starts.chunks[0].length, INT32_MAX));
        // joinParts sets endTime_, which writeChannelTracks needs to end every track.
        return readParts(start, end) && joinParts(end) && writeChannelTracks();
    } catch (const std::bad_alloc&) {
        return false;
    }
}

// The parts after the first begin at a likely place behind their start.
bool SplitPieces::readParts(int32_t start, int32_t end) {
    const int count = tool::readingThreads();
    for (int i = 0; i < count; ++i) {
        auto part = std::make_unique<SplitPart>();
        // Neighbours share their border: with start 22, end 1022 and 4 parts, they begin at 22,
        // 272, 522 and 772, and each stops where the next begins. The product needs 64 bits for a
        // long track.
        const int32_t first = start + int32_t(int64_t(end - start) * i / count);
        part->from = i == 0 ? MidiReader::TrackPlace{start, -1, 0} : MidiReader::TrackPlace{first};
        part->stop = start + int32_t(int64_t(end - start) * (i + 1) / count);
        parts_.push_back(std::move(part));
    }
    runSideBySide(count, [&](int i) {
        SplitPart& part = *parts_[size_t(i)];
        // The even cut may fall inside an event, so the start is moved here, within the task. It
        // is still a guess, which joinPart checks against the reading of the part before.
        if (i > 0) part.from = likelyTrackPlace(bytes_, part.from.position, part.stop, end);
        readPart(bytes_, part, end, i > 0);
    });
    // No part before the first could read its bytes again, so its failure or message ends the
    // attempt. Later parts may fail here; joinParts then passes over them.
    const SplitPart& first = *parts_.front();
    return first.read && first.messages == 0;
}

// Each part's reading goes on to the first place the next one passed in the
// same running status: from there on the next one read what it would have.
// A next part it does not meet there, it reads itself, and so the end.
bool SplitPieces::joinParts(int32_t end) {
    // The last part that belongs to the chain. When a part is dropped this stays where it is, so
    // part 0 may go on through part 1's bytes and then try to meet part 2.
    SplitPart* part = parts_.front().get();
    for (size_t i = 1; i < parts_.size(); ++i) {
        SplitPart& next = *parts_[i];
        if (joinPart(*part, next, end)) {
            part = &next;
        } else {
            // Not meeting the next part is no failure, but a reading that broke off on the way
            // cannot go on. drop() also replaces the skip counts that joinPart may already have
            // set.
            if (!part->read) return false;
            next.drop();
        }
    }
    if (!readPartOn(bytes_, *part, end, end)) return false;
    endTime_ = part->reached.time + part->shift;
    return true;
}

bool SplitPieces::joinPart(SplitPart& part, SplitPart& next, int32_t end) {
    if (!next.read || next.joinPlaces.empty()) return false;
    const auto& places = next.joinPlaces;
    if (!readPartOn(bytes_, part, places.front().place.position, end)) return false;
    for (;;) {
        // The search needs the noted places in rising order of position. With places at 498, 503
        // and 507 and this part at 500, it finds 503; they differ, so the part reads one more
        // event and looks again.
        const auto at = std::lower_bound(
            places.begin(), places.end(), part.reached.position,
            [](const JoinPlace& join, int32_t position) { return join.place.position < position; });
        // Behind the last noted place no meeting can be found any more.
        if (at == places.end()) return false;
        if (samePlace(at->place, part.reached)) {
            // Events the next part found before the meeting place are skipped, as this part has
            // read those bytes itself.
            std::copy(at->channelEvents.begin(), at->channelEvents.end(), next.firstEvents.begin());
            next.firstSystemEvent = at->systemEvents;
            // Both times mean the same moment. With a shift of 1000, 480 ticks reached here and 30
            // noted there, the next part's shift is 1450, and its event at tick 50 falls on song
            // tick 1500.
            next.shift = part.shift + part.reached.time - at->place.time;
            // What the next part told behind the place, this reading would tell.
            return next.messages == at->messages;
        }
        // One byte further as the stop makes the part read at least one more event, so the loop
        // always moves on.
        if (!readPartOn(bytes_, part, part.reached.position + 1, end)) return false;
    }
}

bool SplitPieces::writeChannelTracks() {
    std::vector<int> used;
    for (int channel = 0; channel < 16; ++channel)
        if (std::any_of(parts_.begin(), parts_.end(),
                        [channel](const auto& part) { return part->eventsOf(channel) > 0; }))
            used.push_back(channel);
    std::atomic<bool> whole{true};
    // The tasks share the parts for reading only, and each fills its own slot of channelTracks_,
    // so they need no lock.
    runSideBySide(int(used.size()), [&](int i) {
        try {
            writeChannelTrack(used[size_t(i)]);
        } catch (const std::bad_alloc&) {
            // Caught within the task and handed on as a flag, to be looked at when all tasks are
            // done.
            whole = false;
        }
    });
    if (!whole) return false;
    // writeChannelTrack returns without a word when its buffer does not open, which shows only
    // here as an empty slot.
    return std::all_of(used.begin(), used.end(), [this](int channel) {
        return channelTracks_[size_t(channel)] && channelTracks_[size_t(channel)]->finished();
    });
}

namespace {

void writeChannelEvent(MidiWriter& writer, int channel, const ChannelEvent& event) {
    switch (event.kind) {
        case ChannelEvent::NoteOn:
            return writer.noteOn(channel, event.first, event.second);
        case ChannelEvent::NoteOff:
            return writer.noteOff(channel, event.first, event.second);
        case ChannelEvent::PolyAftertouch:
            return writer.polyAftertouch(channel, event.first, event.second);
        case ChannelEvent::Control:
            return writer.control(channel, event.first, event.second);
        case ChannelEvent::Program:
            return writer.program(channel, event.first);
        case ChannelEvent::Aftertouch:
            return writer.aftertouch(channel, event.first);
        case ChannelEvent::PitchBend:
            return writer.pitchBend(channel, event.second);
    }
}

}  // namespace

// The calls the one reading makes on the channel's track, in its order.
void SplitPieces::writeChannelTrack(int channel) {
    size_t events = 0;
    for (const auto& part : parts_) events += part->eventsOf(channel);
    // The longest delta time and three bytes an event, and the end of the track.
    auto track = std::make_unique<TrackBuffer>(events * 7 + 64);
    if (!track->isOpen()) return;
    // The parts in order, each from its first event not skipped, give the channel's events in song
    // order; a dropped part adds none.
    for (const auto& part : parts_) {
        const uint32_t shift = part->shift;
        part->channels[size_t(channel)].visitFrom(
            part->firstEvents[size_t(channel)], [&](const ChannelEvent& event) {
                writeChannelEvent(track->at(event.tick + shift), channel, event);
            });
    }
    // Every channel's track ends at the song's end, however early its last event was.
    track->finish(endTime_);
    channelTracks_[size_t(channel)] = std::move(track);
}

std::span<const uint8_t> SplitPieces::channelTrack(int channel) const {
    const auto& track = channelTracks_[size_t(channel & 0x0F)];
    return track ? track->chunk() : std::span<const uint8_t>();
}

namespace {

// The one reading hands every delta on, none of a large pause: a sum of
// them goes on in steps the writer takes without a word.
void passTicks(MidiWriter& writer, uint32_t ticks) {
    constexpr uint32_t kLongestStep = 16777215;
    // 40000000 ticks go out as 16777215, 16777215 and 6445570.
    for (; ticks > kLongestStep; ticks -= kLongestStep) writer.addDelta(kLongestStep);
    writer.addDelta(ticks);
}

void writeSystemEvent(MidiWriter& writer, const SystemEvent& event, const uint8_t* bytes,
                      FILE* stream) {
    // What value holds depends on the kind: an offset into the song for meta and sysex events, in
    // memory or in the stream, but the number itself for song position and song select.
    switch (event.kind) {
        case SystemEvent::Meta:
            return writer.meta(event.type, event.length, bytes + event.value);
        case SystemEvent::MetaInFile:
            return writer.metaFromFile(event.type, stream, int32_t(event.value), event.length);
        case SystemEvent::Sysex:
            return writer.sysex(event.length, bytes + event.value);
        case SystemEvent::SysexInFile:
            return writer.sysexFromFile(stream, int32_t(event.value), event.length);
        case SystemEvent::SongPosition:
            return writer.songPosition(int(event.value));
        case SystemEvent::SongSelect:
            return writer.songSelect(int(event.value));
        case SystemEvent::Tune:
            return writer.tuneRequest();
        case SystemEvent::Clock:
            return writer.timingClock();
        case SystemEvent::Start:
            return writer.startSong();
        case SystemEvent::Continue:
            return writer.continueSong();
        case SystemEvent::Stop:
            return writer.stopSong();
        case SystemEvent::Active:
            return writer.activeSensing();
    }
}

}  // namespace

void SplitPieces::writeTempoEvents(MidiWriter& writer) const {
    uint32_t time = 0;
    for (const auto& part : parts_) {
        for (size_t i = part->firstSystemEvent; i < part->system.size(); ++i) {
            const SystemEvent& event = part->system[i];
            const uint32_t tick = event.tick + part->shift;
            // The difference of absolute ticks also spans the channel events in between, which are
            // not written here.
            passTicks(writer, tick - time);
            time = tick;
            writeSystemEvent(writer, event, bytes_.data(), song_->stream());
        }
    }
    // The rest up to the end, so that this track is as long as the channel tracks.
    passTicks(writer, endTime_ - time);
    writer.endTrack();
}

}  // namespace sqsplit
