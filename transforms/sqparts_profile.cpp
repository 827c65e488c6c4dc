/*
 * Finds out what one track of a song uses, so that it can be listed or split. profileTrack clears
 * the profile, sets the wanted track and reads the file from its start up to it; the event methods
 * then mark channels, controls, drum notes and programs in the shared TrackProfile. trackEnd
 * completes the marks, so the profile is to be read only after profileTrack has returned true. The
 * questions about variety and channel count then decide whether and how the track is split.
 */
#include "transforms/sqparts_profile.h"

#include <cstring>

#include "smf/held_messages.h"

namespace sqparts {

// Zeroes the bytes of the whole object, so its members have to remain plain data for which zero
// means unused. A string or vector member would be corrupted by this.
void TrackProfile::clear() {
    std::memset(this, 0, sizeof *this);
}

int TrackProfile::channelCount() const {
    int count = 0;
    for (bool used : channels) count += used;
    return count;
}

// Gives -1 both for no channel and for several, so a result of 0 or more means exactly one.
int TrackProfile::onlyChannel() const {
    if (channelCount() != 1) return -1;
    for (int c = 0; c < 16; ++c)
        if (channels[c]) return c;
    return -1;
}

namespace {
int marked(const bool (&flags)[128]) {
    int count = 0;
    for (bool flag : flags) count += flag;
    return count;
}
}  // namespace

// Counted within each channel: notes 36 and 38 on one drum channel are variety, 36 on one and 38
// on another are not.
bool TrackProfile::drumVariety() const {
    for (const auto& notes : drumNotes)
        if (marked(notes) > 1) return true;
    return false;
}

// Also counted within a channel: two channels with one program each leave this false.
bool TrackProfile::programVariety() const {
    for (const auto& numbers : programs)
        if (marked(numbers) > 1) return true;
    return false;
}

// Channels are printed from 1, so index 9 appears as 10, while notes and programs keep their
// numbers from 0.
void TrackProfile::print(FILE* out, int32_t track) const {
    std::fprintf(out, "Track %d:\n", int(track));
    if (channelCount() > 0) {
        std::fputs("  Channels: ", out);
        for (int c = 0; c < 16; ++c)
            if (channels[c]) std::fprintf(out, " %d", c + 1);
        std::fputs("\n", out);
    }
    // label is used as a format string and must hold exactly one %d, for the channel. A table
    // without marks prints nothing, not even its title.
    auto printTable = [out](const char* title, const bool(&table)[16][128], const char* label) {
        bool any = false;
        for (const auto& row : table) any = any || marked(row) > 0;
        if (!any) return;
        std::fputs(title, out);
        for (int c = 0; c < 16; ++c) {
            if (marked(table[c]) == 0) continue;
            std::fprintf(out, label, c + 1);
            for (int n = 0; n < 128; ++n)
                if (table[c][n]) std::fprintf(out, " %d", n);
        }
        std::fputs("\n", out);
    };
    printTable("  Drums:", drumNotes, " [%d]:");
    printTable("  Programs:", programs, " [%d]");
    bool anyControls = false;
    for (bool c : controls) anyControls = anyControls || c;
    if (anyControls) {
        std::fputs("  Controls:", out);
        for (int c = 0; c < 16; ++c)
            if (controls[c]) std::fprintf(out, " [%d]", c + 1);
        std::fputs("\n", out);
    }
    if (other) std::fputs("Other: yes\n", out);
}

// The reader has to stand at the start of the file, as the header is read first. Returns false if
// the header or a track cannot be read or the file has fewer tracks than asked for.
bool readUpToTrack(MidiReader& reader, int32_t track) {
    if (!reader.readHeader()) return false;
    if (track > reader.numTracks()) return false;
    const int32_t options = reader.options();
    for (int32_t t = 1; t <= track; ++t) {
        reader.setCurrentTrack(t);
        // A track passed over needs no guess of its channel.
        reader.setOptions(t < track ? options | OPT_SKIP_EVENTS : options);
        const bool read = reader.readTrack(t);
        // Put back before the result is looked at, so the reader keeps its own options after a
        // failure too.
        reader.setOptions(options);
        if (!read) return false;
    }
    return true;
}

PartsScanner::PartsScanner(const char* name, const ScanSettings& settings, TrackProfile& profile)
    : MidiReader(name, nullptr), settings_(settings), profile_(profile) {
    setOptions(OPT_GENERIC_CONTROLS | OPT_GENERIC_META | OPT_PLAIN_SYSEX | OPT_RAW_SYSTEM);
}

bool PartsScanner::profileTrack(int32_t track) {
    profile_.clear();
    // Set before reading, because trackStart stops each track that is not this one.
    track_ = track;
    setPosition(0);
    return readUpToTrack(*this, track);
}

void PartsScanner::error(const char* message) {
    if (!HeldMessages::holdMessage())
        std::fprintf(stderr, "error in %s: %s\n", settings_.source, message);
    setAbort();
}

void PartsScanner::trackStart(int32_t track, uint32_t, int32_t) {
    if (track != track_) return setStopTrack();
    // -1 means that no program is known yet, which note() and program() tell apart from a chosen
    // program 0.
    for (int& program : program_) program = -1;
}

void PartsScanner::trackEnd(int32_t track) {
    if (track != track_) return;
    // A used channel without any program mark, such as one with controls only, is given program 0.
    // A split by program makes tracks only for marked programs and would otherwise pass over it.
    for (int c = 0; c < 16; ++c)
        if (profile_.channels[c] && marked(profile_.programs[c]) == 0)
            profile_.programs[c][0] = true;
}

void PartsScanner::rawEvent(int status, uint32_t length, const uint8_t* data) {
    // The end-of-track event is left out, since each track has one and it would make all of them
    // seem to hold other events.
    if (profiling() && !isEndOfTrack(status, length, data)) profile_.other = true;
}

void PartsScanner::rawEventInFile(int, FILE*, int32_t, uint32_t) {
    if (profiling()) profile_.other = true;
}

void PartsScanner::note(int channel, int note, bool on) {
    if (!profiling()) return;
    profile_.channels[channel] = true;
    // A note before any program change plays under program 0, the value PartsFilter::trackStart
    // sets as well.
    if (program_[channel] < 0) program_[channel] = 0;
    if (settings_.drumChannels[channel]) profile_.drumNotes[channel][note & 0x7F] = true;
    // A note-off marks no program, because it may end a note begun under an earlier one.
    if (on) profile_.programs[channel][program_[channel]] = true;
}

void PartsScanner::useControls(int channel) {
    if (!profiling()) return;
    profile_.channels[channel] = true;
    profile_.controls[channel] = true;
}

void PartsScanner::program(int channel, int program) {
    if (!profiling()) return;
    program &= 0x7F;
    if (settings_.programSplit) {
        if (program_[channel] < 0) profile_.programs[channel][0] = true;
        profile_.programs[channel][program] = true;
    } else {
        // Without a split by program the change counts as a control, matching
        // PartsFilter::program, which then sends it to the controls part.
        profile_.controls[channel] = true;
    }
    profile_.channels[channel] = true;
    program_[channel] = program;
}

void PartsScanner::control(int channel, int, int) {
    useControls(channel);
}
void PartsScanner::noteOn(int channel, int n, int) {
    note(channel, n, true);
}
void PartsScanner::noteOff(int channel, int n, int) {
    note(channel, n, false);
}
void PartsScanner::pitchBend(int channel, int) {
    useControls(channel);
}
void PartsScanner::polyAftertouch(int channel, int, int) {
    useControls(channel);
}
void PartsScanner::aftertouch(int channel, int) {
    useControls(channel);
}

}  // namespace sqparts
