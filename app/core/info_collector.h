// Reads a song once in song order and collects what the document shows.
#pragma once

#include "app/core/song_facts.h"
#include "smf/midi_parallel_reader.h"

namespace app {

class InfoCollector : public MidiParallelReader {
public:
    explicit InfoCollector(const char* path);

    // The facts after a successful readFile.
    const SongFacts& facts() const { return facts_; }

    void error(const char* message) override;
    void warning(const char* message) override;
    void header(uint32_t format, int32_t tracks, int32_t division) override;
    void textEvent(int type, uint32_t length, const char* kind, const uint8_t* data) override;
    void tempo(uint32_t microsPerQuarter) override;
    void noteOn(int channel, int note, int velocity) override;
    void noteOff(int channel, int note, int velocity) override;
    void endOfFile() override;

private:
    void addTimedText(int32_t kind, const std::string& text, std::string& block, int32_t& lines);
    void addKaraokeText(std::string text);
    void addTitle(const std::string& text);

    SongFacts facts_;
    bool tempoSeen_ = false;
    int32_t textEvents_ = 0;
    int32_t textLines_ = 0, lyricLines_ = 0, markerLines_ = 0;
};

}  // namespace app
