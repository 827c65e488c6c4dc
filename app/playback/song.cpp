/*
 * Turns the MIDI reader's callbacks into timed events, which are either kept in a Song or handed
 * one by one to a sink. loadSong and streamSong share one path and differ only in whether a sink
 * is given. The channel set and the length are gathered both ways, but a streamed song comes back
 * without its events.
 */
#include "app/playback/song.h"

#include <algorithm>
#include <cerrno>

#include "smf/midi_parallel_reader.h"

namespace playback {

// A length of 0 marks a system-exclusive event, whose index leads into the song's list. The span
// points into the event or the song, so that object must outlive it.
std::span<const uint8_t> Song::message(const SongEvent& event) const {
    if (event.length > 0) return {event.bytes.data(), event.length};
    return sysex[event.sysex];
}

namespace {

constexpr int32_t kChannelMessagesRaw = OPT_RAW_NOTES | OPT_RAW_POLY_AFTERTOUCH | OPT_RAW_CONTROLS |
                                        OPT_RAW_PROGRAMS | OPT_RAW_AFTERTOUCH | OPT_RAW_PITCHBEND;

// Collects the messages of the song at the millisecond clock of the
// reader, which follows every tempo change of every track in integers.
class SongCollector : public MidiParallelReader {
public:
    // Without a sink the events are kept in the song.
    SongCollector(const std::string& path, const SongEventSink* sink)
        : MidiParallelReader(path.c_str(), nullptr, kReadWhole), sink_(sink) {
        setOptions(kChannelMessagesRaw | OPT_PLAIN_SYSEX);
    }

    void error(const char* message) override {
        // Later errors are dropped so that the first one is reported.
        if (error_.empty()) error_ = message;
    }
    void warning(const char*) override {}

    void rawEvent(int status, uint32_t length, const uint8_t* data) override {
        // Lets through only channel messages, status 0x80 to 0xEF, with at most two data bytes.
        if (status < 0x80 || status >= 0xF0 || length > 2) return;
        SongEvent event = at();
        // The status byte counts too, so a note-on has length 3 and a channel message never has
        // the 0 of a system-exclusive event.
        event.length = uint8_t(length + 1);
        event.bytes[0] = uint8_t(status);
        std::copy_n(data, length, event.bytes.begin() + 1);
        // Status 0x93 sets bit 3, for channel 3 counted from 0.
        song_.channels |= ChannelSet(1u << (status & 0x0F));
        if (sink_)
            (*sink_)(event, {event.bytes.data(), event.length});
        else
            song_.events.push_back(event);
    }

    void sysex(uint32_t length, const uint8_t* data) override {
        std::vector<uint8_t> message;
        message.reserve(length + 1);
        // An F7 event is an escape: its bytes go out exactly as they are.
        if (startsWithF0()) message.push_back(0xF0);
        message.insert(message.end(), data, data + length);
        SongEvent event = at();
        // The message is a local buffer here, so a sink must use or copy the bytes before it
        // returns.
        if (sink_) return (*sink_)(event, message);
        // The index is taken before the push, so it names the entry added next.
        event.sysex = uint32_t(song_.sysex.size());
        song_.sysex.push_back(std::move(message));
        song_.events.push_back(event);
    }

    // A track may end after its last event, and the longest track decides: ends at 9000 and 12000
    // ms give 12000.
    void endOfTrack() override { song_.lengthMs = std::max(song_.lengthMs, trackTimeMs()); }

    Song takeSong() { return std::move(song_); }
    const std::string& firstError() const { return error_; }

private:
    SongEvent at() {
        song_.lengthMs = std::max(song_.lengthMs, trackTimeMs());
        SongEvent event;
        event.timeMs = trackTimeMs();
        return event;
    }
    // Looks at the status byte in the file itself; if it cannot be read, no F0 is added.
    bool startsWithF0() {
        const uint8_t* status = window(eventStart(), 1);
        return status && *status == 0xF0;
    }

    const SongEventSink* sink_;
    Song song_;
    std::string error_;
};

SongLoad readSong(const std::string& path, const SongEventSink* sink) {
    SongLoad load;
    SongCollector collector(path, sink);
    if (!collector.isOpen()) {
        // A failed open without an error number is reported as ENOENT, so openErrno is never 0 in
        // this case.
        load.openErrno = collector.openErrno() ? collector.openErrno() : ENOENT;
        load.error = "cannot open";
        return load;
    }
    const bool complete = collector.readFile();
    // The song is taken even after a read error, so the caller gets what was read along with the
    // error text.
    load.song = collector.takeSong();
    // An error can be reported although the read ran to its end, so both are checked.
    if (!complete || !collector.firstError().empty())
        load.error = collector.firstError().empty() ? "read error" : collector.firstError();
    return load;
}

}  // namespace

SongLoad loadSong(const std::string& path) {
    return readSong(path, nullptr);
}

SongLoad streamSong(const std::string& path, const SongEventSink& sink) {
    return readSong(path, &sink);
}

}  // namespace playback
