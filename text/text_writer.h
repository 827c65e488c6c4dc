// The reader of sqdump: prints every event of a MIDI file in the text form
// that sqbuild compiles back, or one of the reduced forms of its modes.
#pragma once

#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "smf/midi_reader.h"
#include "text/channel_check.h"
#include "text/measure_map.h"
#include "text/text_output.h"

class TextWriter : public MidiReader {
public:
    // Each event prints from a certain mode upwards.
    enum Mode : int32_t { kError = -2, kLyric = -1, kChunk = 0, kShort = 1, kInfo = 2, kFull = 3 };

    TextWriter(const char* name, FILE* out);
    ~TextWriter() override;
    void setOutput(FILE* out) { out_.setStream(out); }
    // Writes what is still buffered; the writer prints nothing after it by itself.
    void flushOutput() { out_.flush(); }

    int32_t mode = kFull;
    bool units = false;         // position comments in ticks
    bool milliseconds = false;  // position comments in milliseconds
    bool tact = false;          // mark measure ends
    bool decimal = false;       // numbers instead of names, hexadecimal values and fractions
    bool everyChannel = false;  // the channel before every channel event

    void error(const char* message) override;
    void warning(const char* message) override;
    // Tracks of a long song are printed on several threads at once (see
    // ParallelTracks), each by a writer of its own, and put out in order.
    bool readFile() override;
    bool readTrack(int32_t track) override;

    // A track chunk as its header gives it.
    struct TrackChunk {
        int32_t offset;  // of "MTrk"
        uint32_t length;
    };
    // The track chunks from the position on, as far as they are chunks.
    std::vector<TrackChunk> trackChunks();
    // The track chunk whose "MTrk" lies at offset, if one does.
    std::optional<TrackChunk> trackChunkAt(int32_t offset);
    // Tracks longer than this are printed as they are read, never kept.
    static constexpr uint32_t kLongTrack = uint32_t(1) << 20;

    // What the writer of one track gives the writer of the song.
    struct TrackText {
        TextBuffer text;
        size_t length = 0;
        struct Message {
            int percent;  // progress, or -1 for a warning
            std::string warning;
        };
        std::vector<Message> messages;  // for standard error, in order
        bool read = false;              // readTrack's result
        int32_t eventStart = 0, end = 0;
        bool largePause = false;  // its text may depend on the tempo in force
        bool tempoSeen = false;
        uint32_t lastTempo = 0;
    };
    // Makes this writer print single tracks of the file that main prints.
    bool becomeTrackWriter(const TextWriter& main);
    TrackText printTrack(int32_t track, TrackChunk chunk);

    void header(uint32_t format, int32_t tracks, int32_t division) override;
    void trackStart(int32_t track, uint32_t length, int32_t channel) override;
    void trackEnd(int32_t track) override;
    void deltaTime(uint32_t ticks) override;

    void metaInFile(int type, FILE* stream, int32_t offset, uint32_t length) override;
    void metaEvent(int type, uint32_t length, const uint8_t* data) override;
    void textEvent(int type, uint32_t length, const char* kind, const uint8_t* data) override;
    void endOfTrack() override;
    void channelPrefix(int channel) override;
    void portPrefix(int port) override;
    void sequenceNumber(int number) override;
    void smpteOffset(int rate, int hours, int minutes, int seconds, int frames,
                     int subframes) override;
    void timeSignature(int numerator, uint32_t denominator, int clocksPerClick,
                       int thirtySecondsPerQuarter) override;
    void tempo(uint32_t microsPerQuarter) override;
    void keySignature(int sharpsFlats, int minor) override;

    void program(int channel, int program) override;
    void control(int channel, int controller, int value) override;
    void hbank(int channel, int value) override;
    void wheel(int channel, int value) override;
    void breath(int channel, int value) override;
    void foot(int channel, int value) override;
    void portamentoTime(int channel, int value) override;
    void dataEntry(int channel, int value) override;
    void volume(int channel, int value) override;
    void balance(int channel, int value) override;
    void expression(int channel, int value) override;
    void lbank(int channel, int value) override;
    void hold(int channel, int value) override;
    void reverb(int channel, int value) override;
    void chorus(int channel, int value) override;
    void dataInc(int channel, int value) override;
    void dataDec(int channel, int value) override;
    void lowRpn(int channel, int value) override;
    void highRpn(int channel, int value) override;
    void pitchBendRange(int channel, int semitones) override;
    void noteOn(int channel, int note, int velocity) override;
    void noteOff(int channel, int note, int velocity) override;
    void pitchBend(int channel, int value) override;
    void polyAftertouch(int channel, int note, int pressure) override;
    void aftertouch(int channel, int pressure) override;

    void songPosition(int value) override;
    void songSelect(int song) override;
    void tuneRequest() override;
    void timingClock() override;
    void startSong() override;
    void continueSong() override;
    void stopSong() override;
    void activeSensing() override;

    void sysexInFile(FILE* stream, int32_t offset, uint32_t length) override;
    void sysex(uint32_t length, const uint8_t* data) override;
    void xgReset() override;
    void gmReset() override;
    void gsReset() override;
    void gsExit() override;

    void endOfFile() override;
    void largePause(uint32_t ticks) override;
    void progress(int percent) override;

private:
    void print(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // The modes that print the file's structure (header and track lines).
    bool structureMode() const { return mode == kChunk || mode >= kInfo; }
    // Starts a printed event: the pending blanks; false below the mode.
    bool begin(int32_t fromMode);
    bool beginChannelEvent(int32_t fromMode, int channel);
    void printChannel(int channel);
    static constexpr size_t kMaxChannelPrefix = 8;  // "[$10]", "[16]"
    char* channelPrefix(char* p, int channel);
    // Room for n characters after the pending blanks, which it writes.
    char* startLine(size_t n);
    void printWord(int channel, std::string_view word, int value);
    void printNote(int channel, char sign, int note, int velocity);
    void printPause(uint32_t ticks);
    void printPiece(uint32_t ticks, uint32_t end, bool measureEnds);
    char* pauseText(char* out, uint32_t ticks);
    static constexpr size_t kPauseTextSize = 16;  // "4294967295/16" and the end
    size_t formatPause(uint32_t ticks, char* text) const;
    void positionComment(uint32_t tick);
    void printBytes(const uint8_t* data, uint32_t length, uint32_t& count, bool sysexStyle);
    void printFileBytes(FILE* stream, int32_t offset, uint32_t length, uint32_t& count,
                        bool sysexStyle);
    void printMetaBytes(int type, const uint8_t* data, uint32_t length);
    void printRawEvent(std::initializer_list<int> bytes);
    void printLyric(const uint8_t* data, uint32_t length);
    void dump(int32_t offset, int64_t length);
    void readFrameRate();
    void printUnit(int32_t division);

    std::optional<ChannelCheck::Verdict> checkLongTrack(int32_t track);
    bool putTrack(TrackText& done);

    TextOutput out_;
    bool trackWriter_ = false;
    std::vector<TrackText::Message> messages_;  // of a track writer
    bool largePauseSeen_ = false;
    bool tempoSeen_ = false;
    std::unique_ptr<ChannelCheck> channelCheck_;
    std::optional<ChannelCheck::Verdict> verdict_;  // of the track being read
    const MeasureMap* marks_ = nullptr;             // the map that marks, own or main's
    int32_t pendingBlanks_ = 0;
    std::unique_ptr<MeasureMap> measureMap_;
    textform::Measures trackMeasures_;  // from the map, for the track being read
    struct PauseText {
        char text[kPauseTextSize];
        uint8_t length;  // 0: not formatted yet
    };
    static constexpr uint32_t kCachedPauses = 4096;
    std::vector<PauseText> pauseTexts_;  // by ticks, filled as they occur
    int framesPerSecond_ = 0;            // of a division in frames; 0 for one in ticks
    int unitsPerFrame_ = 0;
    bool tempoElsewhere_ = false;
    bool lineEnded_ = true;
    bool endOfTrackSeen_ = false;
    int32_t namedChannel_ = kNoChannel;  // the channel of the "mtrk" line
    bool otherChannelSeen_ = false;      // a channel event of another channel
    bool rereading_ = false;             // the track is printed a second time
};
