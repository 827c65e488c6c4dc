/*
 * Copies a song while muting the voices that the track and channel flags pick out. A scanner reads
 * the source separately and collects the voices that have channel events, and the filter reduces
 * these to the selected ones before the first event of a track is passed on. At each track start
 * the filter derives a table of sixteen muted channels from them, and the event handlers consult
 * that table together with the method to drop, change or forward an event. The scan therefore has
 * to precede the choice, and the choice the table. One variant scans the whole song once, the
 * other scans every track as it starts.
 */
#include "transforms/sqsilence.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <new>
#include <set>
#include <utility>

#include "smf/midi_filter.h"
#include "tools/frame/conversion.h"

namespace sqsilence {
namespace {

// The voices of a song that have channel events, each once. A set, because
// every channel event of the song looks itself up.
class MutePairList {
public:
    using Voice = std::pair<int32_t, int>;  // track number, channel

    void add(int32_t track, int channel) { voices_.insert({track, channel}); }
    template <class Keep>
    void keepOnly(Keep keep) {
        // std::erase_if removes what its predicate accepts, so the test is negated to keep what
        // keep() accepts.
        std::erase_if(voices_, [&keep](const Voice& voice) { return !keep(voice); });
    }
    bool contains(int32_t track, int channel) const { return voices_.count({track, channel}); }

private:
    std::set<Voice> voices_;
};

// The filter's own copy of the flags, so the caller's arrays are not needed once it is built.
struct Selection {
    bool tracks[kTrackFlags] = {};
    bool channels[kChannelFlags] = {};

    // Numbers outside 1..255 count as not selected instead of reading past the array. Track 300
    // can thus not be picked by a track flag, though it can still be muted when channels alone are
    // given.
    bool track(int32_t number) const {
        return number >= 1 && number < kTrackFlags && tracks[number];
    }
    bool anyTrack() const {
        return std::find(tracks + 1, tracks + kTrackFlags, true) != tracks + kTrackFlags;
    }
    bool anyChannel() const {
        return std::find(channels, channels + kChannelFlags, true) != channels + kChannelFlags;
    }
};

// Has no writer and produces no output: each channel event merely records its channel under the
// track being read. It fills the list of the filter that created it, so that list has to outlive
// the scanner.
class MuteScanner : public MidiReader {
public:
    MuteScanner(const char* name, MutePairList& pairs) : MidiReader(name, nullptr), pairs_(pairs) {}
    void error(const char*) override { setAbort(); }
    void warning(const char*) override {}
    void program(int channel, int) override { add(channel); }
    void control(int channel, int, int) override { add(channel); }
    void noteOn(int channel, int, int) override { add(channel); }
    void noteOff(int channel, int, int) override { add(channel); }
    void pitchBend(int channel, int) override { add(channel); }
    void polyAftertouch(int channel, int, int) override { add(channel); }
    void aftertouch(int channel, int) override { add(channel); }

private:
    void add(int channel) { pairs_.add(currentTrack(), channel); }
    MutePairList& pairs_;
};

// Which voices a track has, the filter learns before it copies the track:
// of a scan of the whole song, or, on a thread that converts only some of
// the tracks, of a scan of each track as it comes.
enum class Scan { Song, EachTrack };

class MuteFilter : public MidiFilter {
public:
    MuteFilter(const char* name, int method, const Selection& selection, Scan scan)
        : MidiFilter(name), method_(method), selection_(selection), scan_(scan) {
        setOptions(OPT_GENERIC_CONTROLS | OPT_GENERIC_META | OPT_PLAIN_SYSEX | OPT_RAW_SYSTEM);
    }

    void error(const char*) override { setAbort(); }
    void warning(const char*) override {}

    void trackStart(int32_t track, uint32_t length, int32_t channel) override;
    void program(int channel, int value) override {
        if (!(muted(channel) && method_ == kDeleteAllEvents)) MidiFilter::program(channel, value);
    }
    void control(int channel, int controller, int value) override;
    void noteOn(int channel, int note, int velocity) override;
    void noteOff(int channel, int note, int velocity) override {
        if (!removesNotes(channel)) MidiFilter::noteOff(channel, note, velocity);
    }
    void pitchBend(int channel, int value) override {
        if (!removesNotes(channel)) MidiFilter::pitchBend(channel, value);
    }
    void polyAftertouch(int channel, int note, int pressure) override {
        if (!removesNotes(channel)) MidiFilter::polyAftertouch(channel, note, pressure);
    }
    void aftertouch(int channel, int pressure) override {
        if (!removesNotes(channel)) MidiFilter::aftertouch(channel, pressure);
    }

private:
    void scanVoices();
    void scanTrack(int32_t track);
    void chooseMutedVoices();
    bool muted(int channel) const { return mutedHere_[channel & 0x0F]; }
    // True for the two methods that drop notes, bends and aftertouch. With kVolumeZero and
    // kLowVelocity these events go on to the output, and control() or noteOn() does the muting.
    bool removesNotes(int channel) const {
        return muted(channel) && (method_ == kDeleteAllEvents || method_ == kDeleteNotes);
    }

    int method_;
    Selection selection_;
    Scan scan_;
    // Holds every voice found by the scan at first, and just the voices to mute once
    // chooseMutedVoices() has run.
    MutePairList pairs_;
    // Stays true after the first track in a whole-song scan, so that scan happens once.
    // scanTrack() clears it, which makes the choice run again for the next track.
    bool chosen_ = false;
    bool mutedHere_[16] = {};  // muted channels of the current track
};

void MuteFilter::scanVoices() {
    // A second reader on the same source, so the position of the filter's own reading is not
    // disturbed.
    std::unique_ptr<MuteScanner> scanner(new (std::nothrow) MuteScanner(fileName(), pairs_));
    if (scanner && scanner->isOpen()) scanner->readFile();
}

// Where the song's scan would have stopped, the track is not the thread's
// to convert.
void MuteFilter::scanTrack(int32_t track) {
    // The voices of the previous track have to go, and the choice must be made anew, since pairs_
    // is about to hold unfiltered voices again.
    pairs_ = {};
    chosen_ = false;
    std::unique_ptr<MuteScanner> scanner(new (std::nothrow) MuteScanner(fileName(), pairs_));
    if (!scanner || !scanner->isOpen() || !scanner->readHeader()) return setAbort();
    scanner->setPosition(eventStart());
    // add() files a voice under the scanner's current track, and trackStart() looks it up under
    // this number, so the two must agree.
    scanner->setCurrentTrack(track);
    if (!scanner->readTrack(track) || scanner->aborted()) setAbort();
}

void MuteFilter::chooseMutedVoices() {
    chosen_ = true;
    const bool tracks = selection_.anyTrack();
    const bool channels = selection_.anyChannel();
    const Selection& s = selection_;
    // An empty kind of flag puts no limit on the voices, but with both kinds empty nothing is
    // muted. Track 2 and channel 9 together keep voice (2, 9) and drop (2, 3) and (3, 9); channel
    // 9 alone keeps (3, 9) as well.
    pairs_.keepOnly([&](const MutePairList::Voice& voice) {
        return (tracks || channels) && (!tracks || s.track(voice.first)) &&
               (!channels || s.channels[voice.second & 0x0F]);
    });
}

void MuteFilter::trackStart(int32_t track, uint32_t length, int32_t channel) {
    // Scanned when the first track comes: a filter whose tracks threads
    // convert reads none.
    if (scan_ == Scan::EachTrack) scanTrack(track);
    if (!chosen_) {
        if (scan_ == Scan::Song) scanVoices();
        chooseMutedVoices();
    }
    // Filled before any event of the track arrives, as muted() reads nothing but this table.
    for (int c = 0; c < 16; ++c) mutedHere_[c] = pairs_.contains(track, c);
    MidiFilter::trackStart(track, length, channel);
    // The volumes go out after MidiFilter::trackStart, so they fall inside the new track and ahead
    // of its own events. Voices without a volume controller of their own are silenced this way
    // too.
    if (method_ != kVolumeZero) return;
    for (int c = 0; c < 16; ++c) {
        int mapped;
        if (!mutedHere_[c]) continue;
        // The volume goes to the writer and channel that channelTarget() gives for c, which need
        // not be c itself; without a writer there is nothing to send.
        if (MidiWriter* w = channelTarget(c, mapped)) w->volume(mapped, 0);
    }
}

void MuteFilter::control(int channel, int controller, int value) {
    if (muted(channel) && method_ == kDeleteAllEvents) return;
    // A later volume controller (7) would otherwise undo the zero sent at the track start. It is
    // kept with value 0, and the other controllers pass unchanged.
    if (muted(channel) && method_ == kVolumeZero && controller == 7) value = 0;
    MidiFilter::control(channel, controller, value);
}

void MuteFilter::noteOn(int channel, int note, int velocity) {
    if (removesNotes(channel)) return;
    // 1 is the lowest velocity that still starts a note; in MIDI a note-on with velocity 0 means
    // note-off.
    if (muted(channel) && method_ == kLowVelocity) velocity = 1;
    MidiFilter::noteOn(channel, note, velocity);
}

Selection selectionOf(const bool* trackFlags, const bool* channelFlags) {
    Selection selection;
    if (trackFlags) std::copy(trackFlags, trackFlags + kTrackFlags, selection.tracks);
    if (channelFlags) std::copy(channelFlags, channelFlags + kChannelFlags, selection.channels);
    // Track numbers begin at 1, so whatever the caller left in slot 0 is discarded.
    selection.tracks[0] = false;
    return selection;
}

}  // namespace

std::unique_ptr<MidiFilter> mutingFilter(const char* source, int method, const bool* trackFlags,
                                         const bool* channelFlags) {
    return std::make_unique<MuteFilter>(source, method, selectionOf(trackFlags, channelFlags),
                                        Scan::Song);
}

std::unique_ptr<MidiFilter> trackMutingFilter(const char* source, int method,
                                              const bool* trackFlags, const bool* channelFlags) {
    return std::make_unique<MuteFilter>(source, method, selectionOf(trackFlags, channelFlags),
                                        Scan::EachTrack);
}

int sqsilence(const char* source, const char* destination, int method, const bool* trackFlags,
              const bool* channelFlags) {
    // Checked before convertFiles is called, so a bad method leaves the destination untouched. The
    // filter itself does not test the method.
    if (method < kDeleteAllEvents || method > kLowVelocity) {
        std::fprintf(stderr, "invalid mute method %d\n", method);
        return 1;
    }
    return tool::convertFiles(
        source, destination,
        {.buildFilter =
             [&](const char* name) { return mutingFilter(name, method, trackFlags, channelFlags); },
         .buildTrackFilter =
             [&](const char* name) {
                 return trackMutingFilter(name, method, trackFlags, channelFlags);
             }});
}

}  // namespace sqsilence
