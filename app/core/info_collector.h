// Reads a song once in song order and collects what the document shows.
#pragma once

#include "app/core/song_facts.h"
#include "smf/midi_parallel_reader.h"

namespace app {

class InfoCollector : public MidiParallelReader {
public:
    explicit InfoCollector(const char* path);

    // The facts after a successful readFile; the texts as bytes, not shown yet.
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
    SongFacts facts_;
    bool tempoSeen_ = false;
};

}  // namespace app
