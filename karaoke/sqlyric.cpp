// sqlyric: turns a karaoke song into one track with lyrics in the form a
// sequencer or keyboard expects. All tracks are read together in song order.
#include <cerrno>
#include <memory>
#include <new>
#include <optional>

#include "karaoke/lyric_flavour.h"
#include "smf/midi_parallel_reader.h"
#include "tools/frame/conversion.h"

namespace sqlyric {
namespace {

// Channel messages arrive raw and every meta event but the end of track
// through metaEvent, so that only the texts need a look.
constexpr int32_t kOptions = OPT_GENERIC_META | OPT_PLAIN_SYSEX | OPT_RAW_NOTES |
                             OPT_RAW_POLY_AFTERTOUCH | OPT_RAW_CONTROLS | OPT_RAW_PROGRAMS |
                             OPT_RAW_AFTERTOUCH | OPT_RAW_PITCHBEND;

class LyricFilter : public MidiParallelReader {
public:
    LyricFilter(const char* name, const LyricFlavour& flavour)
        : MidiParallelReader(name, nullptr, kReadWindow), flavour_(flavour) {
        setOptions(kOptions);
    }

    // False when the output cannot be created; errno tells why.
    bool createWriter(const char* output);
    // Completes the file; false when nothing could be written and it is gone.
    bool completeOutput(const char* output);
    int writerErrno() const { return writer_ ? writer_->openErrno() : ENOMEM; }

    void header(uint32_t format, int32_t tracks, int32_t division) override;
    void deltaTime(uint32_t ticks) override { writer_->addDelta(ticks); }
    void rawEventInFile(int status, FILE* stream, int32_t offset, uint32_t length) override {
        writer_->rawEventFromFile(status, stream, offset, length);
    }
    void rawEvent(int status, uint32_t length, const uint8_t* data) override {
        writer_->rawEvent(status, length, data);
    }
    void metaInFile(int type, FILE* stream, int32_t offset, uint32_t length) override {
        writer_->metaFromFile(type, stream, offset, length);
    }
    void metaEvent(int type, uint32_t length, const uint8_t* data) override {
        converter_->meta(type, length, data, currentTrack());
    }
    void sysexInFile(FILE* stream, int32_t offset, uint32_t length) override {
        writer_->sysexFromFile(stream, offset, length);
    }
    void sysex(uint32_t length, const uint8_t* data) override;
    void songPosition(int value) override { writer_->songPosition(value); }
    void songSelect(int song) override { writer_->songSelect(song); }
    void tuneRequest() override { writer_->tuneRequest(); }
    void timingClock() override { writer_->timingClock(); }
    void startSong() override { writer_->startSong(); }
    void continueSong() override { writer_->continueSong(); }
    void stopSong() override { writer_->stopSong(); }
    void activeSensing() override { writer_->activeSensing(); }
    void progress(int percent) override { std::fprintf(stderr, "%d%%     \r", percent); }

private:
    const LyricFlavour& flavour_;
    std::unique_ptr<MidiWriter> writer_;
    std::optional<LyricConverter> converter_;
};

bool LyricFilter::completeOutput(const char* output) {
    converter_.reset();
    return tool::completeOutput(writer_, output);
}

bool LyricFilter::createWriter(const char* output) {
    writer_.reset(new (std::nothrow) MidiWriter(output));
    if (!writer_ || !writer_->isOpen()) return false;
    converter_.emplace(flavour_, *writer_);
    return true;
}

void LyricFilter::header(uint32_t, int32_t, int32_t division) {
    writer_->header(0, 0, division);
    writer_->startTrack();
}

// A body the reader took whole, up to its closing F7, is written whole: it
// may hold F7 bytes of its own (lyrics of a keyboard, say).
void LyricFilter::sysex(uint32_t length, const uint8_t* data) {
    if (length > 0 && data[length - 1] == 0xF7 && data[0] != 0xF0)
        writer_->sysexWhole(length - 1, data);
    else
        writer_->sysex(length, data);
}

tool::Option flavourOption(const char* name, int match, const LyricFlavour*& chosen,
                           const LyricFlavour& flavour) {
    return {name, match, tool::OptionKind::Flag, [&chosen, &flavour](const char*) {
                chosen = &flavour;
                return true;
            }};
}

// Not a filter of the frame: the song is read in song order across all tracks.
int convertKaraoke(const char* input, const char* output, const LyricFlavour& flavour) {
    std::unique_ptr<LyricFilter> filter(new (std::nothrow) LyricFilter(input, flavour));
    if (!filter) {
        std::fputs("out of memory\n", stderr);
        return 1;
    }
    if (!filter->isOpen()) {
        tool::printOpenError(input, filter->openErrno());
        return 1;
    }
    if (!filter->createWriter(output)) {
        tool::printOpenError(output, filter->writerErrno());
        return 1;
    }
    if (!filter->readFile()) tool::printReadError(stderr, input, long(filter->eventStart()));
    return filter->completeOutput(output) ? 0 : 1;
}

}  // namespace

int tool_main(int argc, char** argv) {
    const LyricFlavour* flavour = &kCakewalkFlavour;
    const tool::Interface interface = {
        .name = "sqlyric",
        .version = "1.2",
        .bannerStream = stderr,
        .usageStream = stdout,
        .usage = {"sqlyric converts a karaoke (.kar) midi file into a midi file with lyrics\n",
                  "usage: sqlyric [options] file.kar file.mid\n", "options:\n",
                  "-cakewalk   generate CAKEWALK 4 or newer compatible midi with lyrics\n",
                  "-tune1000   produce TUNE 1000 compatible midi with lyrics\n",
                  "-farfisa    produce FARFISA compatible midi with lyrics\n",
                  "-cakewalk3  generate older CAKEWALK 3 compatible midi with lyrics\n",
                  "-generalmusic generate General Music compatible midi with lyrics\n"},
        .options = {tool::versionOption(2),
                    flavourOption("-cakewalk3", 0, flavour, kCakewalk3Flavour),
                    flavourOption("-cakewalk", 2, flavour, kCakewalkFlavour),
                    flavourOption("-tune1000", 2, flavour, kTune1000Flavour),
                    flavourOption("-farfisa", 2, flavour, kFarfisaFlavour),
                    flavourOption("-generalmusic", 2, flavour, kGeneralMusicFlavour)},
        .fileArgs = 2,
        .invalidOptionStream = stderr};
    const auto ownConversion = [&flavour](const char* input, const char* output) {
        return convertKaraoke(input, output, *flavour);
    };
    return tool::runConversion(interface, argc, argv,
                               {.ownConversion = ownConversion,
                                .sameFileText = "sqlyric: cannot write output to same file\n"});
}

}  // namespace sqlyric
