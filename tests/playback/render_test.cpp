/*
 * Renders small songs to WAV files through the "render" command and reads the files back to check
 * their format, length and loudness. The fixture writes a scale as the song and skips its tests
 * where no synthesizer is available; a test may overwrite that song before it renders. Loudness is
 * judged by the root mean square of the samples, which is exactly 0 for silence. The failure tests
 * look at the exit status and the message on the error stream. Two tests at the end open the
 * synthesizer directly with settings that cannot work.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "app/playback/song.h"
#include "app/playback/synthesizer.h"
#include "cli/commands.h"
#include "tests/support/smf_builder.h"
#include "tests/support/smpte_rates.h"
#include "tests/support/tool_run.h"

namespace {

// Left at its zeros when the file is not what readWav expects, so a bad file shows up as 0
// channels and no samples.
struct Wav {
    int channels = 0;
    int sampleRate = 0;
    int bits = 0;
    // Left and right samples alternate, so one second of stereo takes twice the sample rate.
    std::vector<int16_t> samples;
};

uint32_t little(const Bytes& bytes, size_t at, int count) {
    uint32_t value = 0;
    // Goes from the last byte to the first, because the lowest byte is stored first: 44 AC becomes
    // 0xAC44, or 44100. The caller must keep at + count within the bytes.
    for (int i = count - 1; i >= 0; --i) value = value << 8 | bytes[at + size_t(i)];
    return value;
}

// Reads the canonical 44-byte header our writer makes; checks its sizes.
Wav readWav(const std::string& path) {
    const Bytes bytes = readFileBytes(path);
    Wav wav;
    // The size is tested first, so that the comparisons after it stay within the header.
    if (bytes.size() < 44 || std::string(bytes.begin(), bytes.begin() + 4) != "RIFF" ||
        std::string(bytes.begin() + 8, bytes.begin() + 16) != "WAVEfmt " ||
        std::string(bytes.begin() + 36, bytes.begin() + 40) != "data")
        return wav;
    const uint32_t dataBytes = little(bytes, 40, 4);
    // The RIFF size leaves out its own 8 bytes of tag and size, the data size the whole 44-byte
    // header.
    if (little(bytes, 4, 4) != bytes.size() - 8 || dataBytes != bytes.size() - 44) return wav;
    wav.channels = int(little(bytes, 22, 2));
    wav.sampleRate = int(little(bytes, 24, 4));
    wav.bits = int(little(bytes, 34, 2));
    // The cast to int16_t brings back the sign: FF FF reads as 65535 and becomes -1.
    for (size_t at = 44; at + 1 < bytes.size(); at += 2)
        wav.samples.push_back(int16_t(little(bytes, at, 2)));
    return wav;
}

double rms(const std::vector<int16_t>& samples) {
    double sum = 0;
    for (const int16_t sample : samples) sum += double(sample) * sample;
    // No samples count as silence, which also avoids dividing by zero.
    return samples.empty() ? 0 : std::sqrt(sum / double(samples.size()));
}

// Four seconds at 120 bpm: a piano scale of eight quarter notes.
Bytes scale() {
    // 480 ticks make a quarter note. Without a tempo event the format's default of 120 bpm holds,
    // half a second per note.
    SmfBuilder song(0, 480);
    song.track().program(0, 0);
    for (int step = 0; step < 8; ++step)
        song.noteOn(0, 60 + step, 100).delta(480).noteOff(0, 60 + step);
    return song.endOfTrack().bytes();
}

class RenderTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (const std::string problem = playback::synthesizerProblem({}); !problem.empty())
            GTEST_SKIP() << problem;
        writeFile(song_, scale());
    }

    int render(const std::string& output) {
        const cli::Command* command = cli::findCommand("render");
        // The command takes char* arguments, so they point into these strings, which must live
        // until run returns.
        std::string in = song_, out = output, name = "render";
        char* argv[] = {name.data(), in.data(), out.data()};
        return command->run(3, argv);
    }

    // Declared before song_, whose initial value is a path in this directory.
    TempDir dir_;
    std::string song_ = dir_.file("scale.mid");
};

TEST_F(RenderTest, ASongRendersToStereoSoundAsLongAsTheSongTheSameEveryTime) {
    ASSERT_EQ(render(dir_.file("first.wav")), 0);
    ASSERT_EQ(render(dir_.file("second.wav")), 0);
    const Wav wav = readWav(dir_.file("first.wav"));
    EXPECT_EQ(wav.channels, 2);
    EXPECT_EQ(wav.bits, 16);
    ASSERT_EQ(wav.sampleRate, playback::kRenderSampleRate);
    // Four seconds, two channels.
    EXPECT_EQ(wav.samples.size(), size_t(4 * 2 * playback::kRenderSampleRate));
    EXPECT_GT(rms(wav.samples), 100.0);  // silence is 0, this scale about 400
    // Compared inside EXPECT_TRUE so that a failure does not print two whole files.
    EXPECT_TRUE(readFileBytes(dir_.file("first.wav")) == readFileBytes(dir_.file("second.wav")));
}

TEST_F(RenderTest, ASongWithoutNotesRendersToSilenceOfItsLength) {
    // Replaces the scale with a rest of 960 ticks, two quarter notes, which is one second.
    writeFile(song_, SmfBuilder(0, 480).track().delta(960).endOfTrack().bytes());
    ASSERT_EQ(render(dir_.file("rest.wav")), 0);
    const Wav wav = readWav(dir_.file("rest.wav"));
    EXPECT_EQ(wav.samples.size(), size_t(2 * playback::kRenderSampleRate));
    EXPECT_EQ(rms(wav.samples), 0.0);
}

TEST_F(RenderTest, ASongInFramesRendersToTheSampleAsLongAsItLastsInRealTime) {
    for (const SmpteRate& rate : kSmpteRates) {
        SCOPED_TRACE(rate.name);
        // 300 frames are a whole number of samples also at 29.97 frames
        // (10.01 s); the tempo events would shorten the song if they applied.
        const uint32_t length = rate.ticksOfFrames(300);
        SmfBuilder song(0, rate.division);
        // The note ends at half the length. The second delta is length - length / 2, not another
        // half, so that an odd length still adds up.
        song.tempo(100000).program(0, 0).noteOn(0, 60, 100).delta(length / 2).tempo(50000);
        song.noteOff(0, 60).delta(length - length / 2).endOfTrack();
        writeFile(song_, song.bytes());
        ASSERT_EQ(render(dir_.file("frames.wav")), 0);
        const Wav wav = readWav(dir_.file("frames.wav"));
        ASSERT_EQ(wav.sampleRate, playback::kRenderSampleRate);
        // The 300 frames at 29.97 last 10,010,000 microseconds; at a rate of 44100, say, that
        // gives 441,441 sample frames without a remainder. The product does not fit in 32 bits.
        const uint64_t frames = rate.microsAt(length) * playback::kRenderSampleRate / 1000000;
        EXPECT_EQ(wav.samples.size(), size_t(2 * frames));
        // The note sounds at the start; its end, half-way, has died away well
        // before the last second.
        const auto second = ptrdiff_t(2 * playback::kRenderSampleRate);
        // Makes sure that the ranges below lie within the samples and do not overlap.
        ASSERT_GT(wav.samples.size(), size_t(2 * second));
        EXPECT_GT(rms({wav.samples.begin(), wav.samples.begin() + second / 2}), 100.0);
        EXPECT_EQ(rms({wav.samples.end() - second, wav.samples.end()}), 0.0);
    }
}

TEST_F(RenderTest, RenderingFailsWithAMessageAndStatus1) {
    struct Case {
        const char* what;
        std::string input;
        std::string output;
        const char* message;
    };
    // The lone 5 is a delta time with no event after it, and the track has no end.
    writeFile(dir_.file("damaged.mid"),
              SmfBuilder(0, 96).track().noteOn(0, 60, 1).raw({5}).bytes());
    const Case cases[] = {
        {"missing input", dir_.file("missing.mid"), dir_.file("a.wav"),
         "No such file or directory"},
        {"damaged input", dir_.file("damaged.mid"), dir_.file("b.wav"), "damaged.mid: "},
        {"unwritable output", song_, dir_.file("no/such/folder.wav"), "No such file or directory"},
        {"output is the input", song_, song_, "cannot render into the song itself"},
    };
    for (const Case& c : cases) {
        // Must exist before the command runs, to catch what it writes to the error stream.
        StreamCapture capture;
        const cli::Command* command = cli::findCommand("render");
        std::string name = "render", in = c.input, out = c.output;
        char* argv[] = {name.data(), in.data(), out.data()};
        const int status = command->run(3, argv);
        std::string out_, err;
        capture.finish(out_, err);
        EXPECT_EQ(status, 1) << c.what;
        EXPECT_NE(err.find(c.message), std::string::npos) << c.what << ": " << err;
    }
    // The attempt to render the song into itself must not have emptied it.
    EXPECT_FALSE(readFileBytes(song_).empty());
}

TEST(Synthesizer, ASoundfontThatIsNotThereIsReportedAndNothingOpens) {
    // Where the default settings do not work either, the error could be about something else, so
    // the test would prove nothing.
    if (const std::string problem = playback::synthesizerProblem({}); !problem.empty())
        GTEST_SKIP() << problem;
    const playback::SynthSettings settings{"/nonexistent/font.sf2", ""};
    EXPECT_NE(playback::synthesizerProblem(settings), "");
    std::string error;
    EXPECT_EQ(playback::openSynthesizer(settings, error), nullptr);
    EXPECT_NE(error.find("/nonexistent/font.sf2"), std::string::npos) << error;
}

TEST(Synthesizer, AnAudioDriverThatDoesNotExistIsReportedAndNothingOpens) {
    if (const std::string problem = playback::synthesizerProblem({}); !problem.empty())
        GTEST_SKIP() << problem;
    std::string error;
    // The empty soundfont leaves the driver as the one setting that names something missing.
    EXPECT_EQ(playback::openSynthesizer({"", "velutto-no-such-driver"}, error), nullptr);
    EXPECT_NE(error.find("velutto-no-such-driver"), std::string::npos) << error;
}

}  // namespace
