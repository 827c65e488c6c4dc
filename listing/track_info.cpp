/*
 * Reads a song in the constructor and keeps, for each track, the settings its channels start with,
 * which the print methods then list. The reader's callbacks fill the record of the current track,
 * keeping the first program, bank, volume and similar value of a channel. notesSeen_ ends that
 * collecting at the first note of a track that is not multichannel, and trackStart opens it again.
 * Printing works from the records alone.
 */
#include "listing/track_info.h"

#include <new>

#include "smf/division.h"
#include "smf/names.h"

namespace {

constexpr uint32_t kDefaultTempo = 500000;

bool isChannel(int channel) {
    return channel >= 0 && channel <= 15;
}

// channelText never fails for a guess, but a record filled by hand might hold anything.
const char* channelLabel(int channel) {
    const char* text = channelText(channel);
    return text ? text : "???";
}

const char* formatText(uint32_t format) {
    switch (format) {
        case 0:
            return "(single multichannel track)\n";
        case 1:
            return "(tempo track and channel separated tracks)\n";
        case 2:
            return "(each track is a song)\n";
        default:
            return "(unknown)\n";
    }
}

}  // namespace

// -1 stands for never set, as 0 is a real value of these settings. A track with one channel counts
// it as used even without events on it, so it is still listed.
TrackRecord::TrackRecord(int32_t offset_, int32_t length_, int32_t channel_)
    : channel(channel_), offset(offset_), length(length_) {
    for (PerChannel* values :
         {&programs, &volumes, &balances, &choruses, &reverbs, &bankMsbs, &bankLsbs})
        values->fill(-1);
    if (isChannel(channel)) used[channel] = true;
}

// The base is built before the body runs, so the reader's callbacks reach the overrides of
// TrackInfo; those of a class derived from it would not be called yet.
TrackInfo::TrackInfo(const char* fileName, int threads)
    : MidiReader(fileName, nullptr, kReadWindow) {
    readSong(threads);
}

TrackInfo::TrackInfo(std::span<const uint8_t> bytes, int threads)
    : MidiReader(bytes, kReadWindow), bytes_(bytes) {
    readSong(threads);
}

void TrackInfo::readSong(int threads) {
    // With more than one thread the shares are tried first; if they fail, the plain read takes the
    // whole song.
    if (stream()) readOk_ = (threads > 1 && readInShares(threads)) || readFile();
    // Defaults come after reading, because tempo() takes 0 as "no tempo yet" and would keep a
    // default over the song's own. They also keep printVerboseHeading from dividing by zero.
    // 500000 gives 60000000 / 500000 = 120 beats per minute.
    if (songTempo_ == 0) songTempo_ = kDefaultTempo;
    if (numerator_ == 0 || denominator_ == 0) numerator_ = denominator_ = 4;
}

TrackInfo::~TrackInfo() = default;

void TrackInfo::error(const char* message) {
    if (quiet_) {
        heard_ = true;
        return;
    }
    std::fprintf(stdout, "error: %s\n", message);
}

void TrackInfo::warning(const char* message) {
    if (quiet_) {
        heard_ = true;
        return;
    }
    MidiReader::warning(message);
}

void TrackInfo::deltaTime(uint32_t ticks) {
    if (ticks > longestDelta_) longestDelta_ = ticks;
}

// ---- collection ------------------------------------------------------------

void TrackInfo::header(uint32_t, int32_t tracks, int32_t) {
    tracks_.clear();
    try {
        // The slots are null until trackStart fills them. Without memory tracks_ stays empty, and
        // the bounds checks in trackStart, current and track then give no record.
        tracks_.resize(size_t(tracks));
    } catch (const std::bad_alloc&) {
        error("out of memory");
        numTracks_ = 0;
    }
}

void TrackInfo::trackStart(int32_t track, uint32_t length, int32_t channel) {
    notesSeen_ = false;
    if (track < 1 || size_t(track) > tracks_.size()) return;
    // The reader stands before the "MTrk" tag it has just read.
    tracks_[size_t(track) - 1] =
        std::make_unique<TrackRecord>(eventStart(), int32_t(length), channel);
}

// Null for a track number outside tracks_ or a slot not filled yet, so callers must test it.
TrackRecord* TrackInfo::current() {
    const int32_t track = currentTrack();
    if (track < 1 || size_t(track) > tracks_.size()) return nullptr;
    return tracks_[size_t(track) - 1].get();
}

void TrackInfo::textEvent(int type, uint32_t length, const char*, const uint8_t* data) {
    TrackRecord* record = current();
    if (type != 3 || !record || record->hasName()) return;
    record->setName(reinterpret_cast<const char*>(data), length);
}

// The last signature wins, while of the tempos the first nonzero one is listed.
void TrackInfo::timeSignature(int numerator, uint32_t denominator, int, int) {
    numerator_ = numerator;
    denominator_ = int32_t(denominator);
}

void TrackInfo::tempo(uint32_t microsPerQuarter) {
    if (microsPerQuarter > largestTempo_) largestTempo_ = microsPerQuarter;
    if (songTempo_ == 0) songTempo_ = microsPerQuarter;
}

void TrackInfo::markUsed(int channel) {
    TrackRecord* record = current();
    if (record && isChannel(channel)) record->used[channel] = true;
}

// values selects the table, such as volumes. Volume 100 and then 80 before the first note leave
// 100, as only a negative entry is replaced. The channel counts as used even when the value is not
// kept.
void TrackInfo::keepFirst(TrackRecord::PerChannel TrackRecord::*values, int channel, int value) {
    TrackRecord* record = current();
    if (notesSeen_ || !record || !isChannel(channel)) return;
    int32_t& kept = (record->*values)[channel];
    if (kept < 0) kept = value;
    record->used[channel] = true;
}

void TrackInfo::program(int channel, int value) {
    keepFirst(&TrackRecord::programs, channel, value);
}
void TrackInfo::hbank(int channel, int value) {
    keepFirst(&TrackRecord::bankMsbs, channel, value);
}
void TrackInfo::lbank(int channel, int value) {
    keepFirst(&TrackRecord::bankLsbs, channel, value);
}
void TrackInfo::volume(int channel, int value) {
    keepFirst(&TrackRecord::volumes, channel, value);
}
void TrackInfo::balance(int channel, int value) {
    keepFirst(&TrackRecord::balances, channel, value);
}
void TrackInfo::chorus(int channel, int value) {
    keepFirst(&TrackRecord::choruses, channel, value);
}
void TrackInfo::reverb(int channel, int value) {
    keepFirst(&TrackRecord::reverbs, channel, value);
}

void TrackInfo::control(int channel, int, int) {
    markUsed(channel);
}

void TrackInfo::noteOn(int channel, int, int) {
    // On a single-channel track the first note ends the collecting: program 5, a note, program 7
    // lists program 5.
    if (notesSeen_) return;
    markUsed(channel);
    // A track of several channels is set up channel by channel, notes between.
    if (trackChannel() != kMultiChannel) notesSeen_ = true;
}

void TrackInfo::noteOff(int channel, int, int) {
    if (!notesSeen_) markUsed(channel);
}

void TrackInfo::setMode(int mode) {
    // The last reset before the notes wins, not the first. mode_ serves the whole song, while
    // notesSeen_ starts anew with each track, so a later track can still change it.
    if (!notesSeen_) mode_ = mode;
}
void TrackInfo::gmReset() {
    setMode(kModeGm);
}
void TrackInfo::gsReset() {
    setMode(kModeGs);
}
void TrackInfo::xgReset() {
    setMode(kModeXg);
}

const TrackRecord* TrackInfo::track(int32_t i) const {
    // Tracks count from 1. The test against tracks_ keeps the index in range whatever trackCount()
    // says, and the slot itself may still be null.
    if (i < 1 || i > trackCount() || size_t(i) > tracks_.size()) return nullptr;
    return tracks_[size_t(i) - 1].get();
}

// ---- listing ---------------------------------------------------------------

void TrackInfo::printListing(FILE* stream, bool verbose) {
    // this-> is needed because the parameter hides the reader's stream().
    if (!this->stream() || trackCount() <= 0) return;
    if (!stream) stream = stdout;
    if (verbose) printVerboseHeading(stream);
    for (int32_t i = 1; i <= trackCount(); ++i) printTrack(i, stream, verbose);
}

void TrackInfo::printVerboseHeading(FILE* stream) const {
    // The format line is for the user at the console; a listing file does not carry it.
    std::printf("Midi format %d ", int(format()));
    std::fputs(formatText(format()), stdout);
    const uint32_t perMinute = 60000000u;
    // Whole beats and hundredths by integer division: a tempo of 700000 gives 85, remainder
    // 500000, and 500000 * 100 / 700000 = 71, so 85.71. The hundredths are cut off, not rounded.
    std::fprintf(stream, "Tempo: %2d.%02d beats/min\n", int(perMinute / songTempo_),
                 int(uint64_t(perMinute % songTempo_) * 100 / songTempo_));
    std::fprintf(stream, "Tact: %d/%d\n", int(numerator_), int(denominator_));
    // Outside frame timing the division counts ticks per quarter note, so times 4 gives a whole
    // note: 120 prints 1/480.
    if (timedInFrames())
        std::fprintf(stream, "Resolution: %s\n", smpteDivisionText(division()).c_str());
    else if (division() != 0)
        std::fprintf(stream, "Resolution: 1/%d\n", int(division() * 4));
}

void TrackInfo::printTrack(int32_t i, FILE* stream, bool verbose) {
    const TrackRecord* record = track(i);
    if (!record) return;
    if (!stream) stream = stdout;
    // Leaves the line open; the method chosen below continues it. A track without a record has
    // already returned, so its number is missing from the listing.
    std::fprintf(stream, "Track %d", int(i));
    if (verbose)
        printVerboseTrack(i, *record, stream);
    else
        printShortTrack(i, *record, stream);
}

bool TrackInfo::isUnnamedTempoTrack(int32_t i, const TrackRecord& record) const {
    return i == 1 && format() == 1 && record.name()[0] == '\0';
}

void TrackInfo::printVerboseTrack(int32_t i, const TrackRecord& record, FILE* stream) {
    std::fprintf(stream, ":\n  channel: %s\n", channelLabel(record.channel));
    if (record.name()[0] != '\0')
        std::fprintf(stream, "  name: \"%s\"\n", record.name());
    else if (isUnnamedTempoTrack(i, record))
        std::fputs("  tempo track\n", stream);
    if (record.channel != kMultiChannel) return printChannel(i, record.channel, stream, true);
    for (int c = 0; c < 16; ++c) {
        if (!record.used[c]) continue;
        std::fprintf(stream, "channel %s\n", channelLabel(c));
        printChannel(i, c, stream, true);
    }
}

void TrackInfo::printShortTrack(int32_t i, const TrackRecord& record, FILE* stream) {
    if (record.channel == kMultiChannel) {
        std::fprintf(stream, ": [%s] \"%s\"\n", channelLabel(kMultiChannel), record.name());
        for (int c = 0; c < 16; ++c) {
            if (!record.used[c]) continue;
            std::fprintf(stream, " [%s]: ", channelLabel(c));
            printChannel(i, c, stream, false);
            std::fputc('\n', stream);
        }
        return;
    }
    std::fprintf(stream, " [%s]: ", channelLabel(record.channel));
    if (isUnnamedTempoTrack(i, record))
        std::fputs("tempo track ", stream);
    else
        std::fprintf(stream, "\"%s\" ", record.name());
    printChannel(i, record.channel, stream, false);
    std::fputc('\n', stream);
}

void TrackInfo::printChannel(int32_t i, int channel, FILE* stream, bool verbose) {
    const TrackRecord* record = track(i);
    if (!record) return;
    if (!stream) stream = stdout;
    const bool known = isChannel(channel);
    if (known && !record->used[channel]) return;
    const char* voice = known
                            ? voiceName(channel, record->bankMsbs[channel],
                                        record->bankLsbs[channel], record->programs[channel], mode_)
                            : nullptr;
    if (!voice) voice = "???";
    if (!verbose) {
        if (channel != kNoChannel) std::fprintf(stream, "(%s)", voice);
        return;
    }
    if (channel < 0) return;
    std::fprintf(stream, "  program: %s\n", voice);
    if (!known) return;
    // Settings never made are skipped, but a 0 is printed, such as a muted volume.
    if (record->volumes[channel] >= 0)
        std::fprintf(stream, "  volume: %d  (0=mute,127=full)\n", int(record->volumes[channel]));
    if (record->balances[channel] >= 0)
        std::fprintf(stream, "  balance: %d (0=left, 64=mid, 127=right)\n",
                     int(record->balances[channel]));
    if (record->choruses[channel] >= 0)
        std::fprintf(stream, "  chorus: %d (0-127)\n", int(record->choruses[channel]));
    if (record->reverbs[channel] >= 0)
        std::fprintf(stream, "  reverb: %d (0-127)\n", int(record->reverbs[channel]));
}
