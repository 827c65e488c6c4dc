// What a user wants to see of each track at a glance: its channel, its name
// and, per channel, the first program, bank, volume, balance, chorus and
// reverb given before the notes start; listed in a short and a verbose form.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "smf/midi_reader.h"
#include "smf/side_by_side.h"

struct TrackRecord {
    using PerChannel = std::array<int32_t, 16>;  // -1 = none seen

    TrackRecord(int32_t offset, int32_t length, int32_t channel);

    // The first track name of the track; empty when there is none.
    const char* name() const { return name_ ? name_->c_str() : ""; }
    bool hasName() const { return name_.has_value(); }
    void setName(const char* text, uint32_t length) { name_.emplace(text, length); }

    int32_t channel;  // the track's channel guess: 0..15, kNoChannel, kMultiChannel
    PerChannel programs, volumes, balances, choruses, reverbs, bankMsbs, bankLsbs;
    std::array<bool, 16> used{};  // the channel has events in the track
    int32_t offset;               // of the chunk's "MTrk" tag
    int32_t length;               // the chunk's length field

private:
    std::optional<std::string> name_;
};

class TrackInfo : public MidiReader {
public:
    // Reads the whole file at once; a file that cannot be opened lists nothing.
    // Given threads, its tracks side by side, where that lists the same.
    explicit TrackInfo(const char* fileName, int threads = 1);
    explicit TrackInfo(std::span<const uint8_t> bytes, int threads = 1);

    // reader operations
    ~TrackInfo() override;
    void error(const char* message) override;
    void warning(const char* message) override;
    void deltaTime(uint32_t ticks) override;
    void header(uint32_t format, int32_t tracks, int32_t division) override;
    void trackStart(int32_t track, uint32_t length, int32_t channel) override;
    void textEvent(int type, uint32_t length, const char* kind, const uint8_t* data) override;
    void timeSignature(int numerator, uint32_t denominator, int clocksPerClick,
                       int thirtySecondsPerQuarter) override;
    void tempo(uint32_t microsPerQuarter) override;
    void program(int channel, int program) override;
    void control(int channel, int controller, int value) override;
    void hbank(int channel, int value) override;
    void volume(int channel, int value) override;
    void balance(int channel, int value) override;
    void lbank(int channel, int value) override;
    void reverb(int channel, int value) override;
    void chorus(int channel, int value) override;
    void noteOn(int channel, int note, int velocity) override;
    void noteOff(int channel, int note, int velocity) override;
    void xgReset() override;
    void gmReset() override;
    void gsReset() override;

    // listing; a null stream is standard output
    virtual void printListing(FILE* stream, bool verbose);
    virtual void printTrack(int32_t i, FILE* stream, bool verbose);
    virtual void printChannel(int32_t i, int channel, FILE* stream, bool verbose);

    int32_t trackCount() const { return numTracks(); }
    const TrackRecord* track(int32_t i) const;  // 1-based; null outside 1..trackCount
    int32_t mode() const { return mode_; }
    uint32_t songTempo() const { return songTempo_; }
    int32_t numerator() const { return numerator_; }
    int32_t denominator() const { return denominator_; }
    bool readOk() const { return readOk_; }  // the whole file was read without an error

private:
    // What a track adds to the song's settings, for tracks read in shares.
    struct TrackSettings {
        uint32_t firstTempo = 0;  // 0: none but zero tempos
        uint32_t largestTempo = 0;
        uint32_t longestDelta = 0;
        int32_t numerator = -1;  // of its last time signature; -1: none
        int32_t denominator = 0;
        int32_t mode = -1;  // the last reset before its notes; -1: none
    };
    struct Share {};
    // A reader of the same bytes for one share of the tracks, which tells
    // nothing and reads nothing yet.
    TrackInfo(const TrackInfo& whole, Share);

    void readSong(int threads);
    // True when the tracks were read side by side without a message; else
    // nothing is kept and the file is read track after track.
    bool readInShares(int threads);
    bool locateTracks(std::vector<int32_t>& offsets);
    bool readShare(TrackShare share, std::span<const int32_t> offsets,
                   std::span<TrackSettings> settings, TrackInfo& whole);
    void takeSettings(std::span<const TrackSettings> settings);
    uint32_t stopUnderTempo(uint32_t microsPerQuarter);
    void forgetShares();
    TrackRecord* current();
    // Keeps the first value of a channel setting while the notes have not started.
    void keepFirst(TrackRecord::PerChannel TrackRecord::*values, int channel, int value);
    void markUsed(int channel);
    void setMode(int mode);
    void printVerboseHeading(FILE* stream) const;
    void printVerboseTrack(int32_t i, const TrackRecord& record, FILE* stream);
    void printShortTrack(int32_t i, const TrackRecord& record, FILE* stream);
    bool isUnnamedTempoTrack(int32_t i, const TrackRecord& record) const;

    uint32_t songTempo_ = 0;
    int32_t numerator_ = 0;
    int32_t denominator_ = 0;
    int32_t mode_ = 0;
    bool notesSeen_ = false;
    bool readOk_ = false;
    std::vector<std::unique_ptr<TrackRecord>> tracks_;
    // Reading in shares: messages are noted, not printed.
    bool quiet_ = false;
    bool heard_ = false;
    uint32_t largestTempo_ = 0;
    uint32_t longestDelta_ = 0;
    std::optional<std::span<const uint8_t>> bytes_;  // the song, when read from memory
};
