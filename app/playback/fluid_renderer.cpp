// The synthesizer rendering a song into a file, on the song's own clock.
#include <algorithm>
#include <cmath>
#include <vector>

#include "app/playback/fluid_instance.h"
#include "app/playback/wav_writer.h"

namespace playback {

namespace {

constexpr int kBlockFrames = 1024;

// Clamping comes first so that the scaled value fits 16 bits: 1.5 gives 32767, and -1.0 gives
// -32767, not -32768.
int16_t toSample(float value) {
    const float scaled = std::clamp(value, -1.0f, 1.0f) * 32767.0f;
    return int16_t(std::lround(scaled));
}

// The product is taken in 64 bits, as it would soon wrap in 32. Each position is computed from the
// song's start, so rounding down never adds up from event to event.
uint64_t frameAt(uint32_t ms) {
    return uint64_t(ms) * kRenderSampleRate / 1000;
}

// Renders the frames up to the given one into the file.
class FrameRenderer {
public:
    FrameRenderer(FluidInstance& instance, WavWriter& wav) : instance_(instance), wav_(wav) {}

    // A target at or before done_ renders nothing, so events that share a time are sent with no
    // audio between them.
    bool renderUntil(uint64_t frame) {
        while (done_ < frame) {
            // With 2500 frames to go, the blocks are 1024, 1024 and 452 frames.
            const int count = int(std::min<uint64_t>(frame - done_, kBlockFrames));
            instance_.library().fluid_synth_write_float(instance_.synth(), count, left_.data(), 0,
                                                        1, right_.data(), 0, 1);
            for (int i = 0; i < count; ++i) {
                // The synthesizer fills separate channels; the file takes them interleaved, left
                // before right.
                samples_[2 * i] = toSample(left_[i]);
                samples_[2 * i + 1] = toSample(right_[i]);
            }
            if (!wav_.write({samples_.data(), size_t(2 * count)})) return false;
            done_ += uint64_t(count);
        }
        return true;
    }

private:
    FluidInstance& instance_;
    WavWriter& wav_;
    // Counts frames, not samples: one frame is a left and right pair.
    uint64_t done_ = 0;
    std::vector<float> left_ = std::vector<float>(kBlockFrames);
    std::vector<float> right_ = std::vector<float>(kBlockFrames);
    std::vector<int16_t> samples_ = std::vector<int16_t>(2 * kBlockFrames);
};

}  // namespace

bool renderSongToWav(const std::string& songPath, const SynthSettings& settings,
                     const std::string& path, std::string& error) {
    FluidInstance instance;
    if (!instance.create(settings, kRenderSampleRate, error)) return false;
    WavWriter wav;
    if (!wav.open(path, 2, kRenderSampleRate, error)) return false;
    FrameRenderer renderer(instance, wav);
    bool written = true;
    const SongLoad song =
        streamSong(songPath, [&](const SongEvent& event, std::span<const uint8_t> message) {
            // The audio before the event is rendered first, so the message is heard from its own
            // frame on. After a failed write the flag stays false and the remaining events pass
            // through without effect.
            written = written && renderer.renderUntil(frameAt(event.timeMs));
            if (!written) return;
            if (event.length > 0)
                instance.send(message);
            else
                instance.sendSysex(message);
        });
    if (written) written = renderer.renderUntil(frameAt(song.song.lengthMs));
    // finish stands first so that it runs even when a write has failed.
    if (!wav.finish() || !written) {
        error = path + ": the file could not be written";
        return false;
    }
    return true;
}

}  // namespace playback
