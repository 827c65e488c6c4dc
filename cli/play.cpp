// velutto-tool play [-device N] FILE: plays the song on a MIDI output device
// and returns at its end; Ctrl+C stops it with every sounding note released.
#include "cli/play.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "cli/commands.h"

namespace cli {

namespace {

// The shell's convention for a process ended by a signal: 128 plus SIGINT's number 2.
constexpr int kInterruptedStatus = 130;
// Also the rough delay between the song's end or Ctrl+C and the reaction to it.
constexpr auto kPollInterval = std::chrono::milliseconds(10);

// Written by the signal handler, read by the waiting loop.
std::atomic<bool> interruptRequested = false;
static_assert(std::atomic<bool>::is_always_lock_free, "the signal handler needs a lock-free flag");

// Does nothing but store the flag, because little else is allowed inside a signal handler;
// stopping the song is left to the waiting loop.
extern "C" void requestInterrupt(int) {
    interruptRequested = true;
}

// Ctrl+C sets the flag while a song plays; the previous handler comes back after.
class InterruptHandler {
public:
    InterruptHandler() {
        // Cleared before the handler is installed, so that a Ctrl+C arriving right after the
        // installation is not wiped out.
        interruptRequested = false;
        struct sigaction action {};
        action.sa_handler = requestInterrupt;
        sigemptyset(&action.sa_mask);
        sigaction(SIGINT, &action, &previous_);
    }
    ~InterruptHandler() { sigaction(SIGINT, &previous_, nullptr); }
    InterruptHandler(const InterruptHandler&) = delete;
    InterruptHandler& operator=(const InterruptHandler&) = delete;

private:
    struct sigaction previous_ {};
};

// Accepts any beginning of "-device" from two characters on: "-d" and "-dev" match, while "-"
// alone, "-dx" and "-devices" do not.
bool isDeviceOption(const char* argument) {
    const size_t length = std::strlen(argument);
    return length >= 2 && length <= 7 && std::strncmp(argument, "-device", length) == 0;
}

bool parseDevice(const char* text, int& device) {
    char* end = nullptr;
    // strtol sets errno only on overflow and never clears it, so an old value would look like a
    // failure. Text such as "", "3x", "-1" or "65536" is refused and leaves device unchanged.
    errno = 0;
    const long value = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || errno != 0 || value < 0 || value > 0xFFFF) return false;
    device = int(value);
    return true;
}

int reportError(const playback::DeviceSequencer& sequencer, int error) {
    std::fprintf(stderr, "%s\n", sequencer.errorText(error).c_str());
    return 1;
}

}  // namespace

int playFile(const std::string& path, int device, playback::DeviceOpener opener,
             playback::PlayClock& clock, const std::atomic<bool>& interrupted) {
    // Declared before the sequencer, whose callback holds a reference to it, so that it is
    // destroyed after the sequencer.
    std::atomic<bool> ended = false;
    playback::DeviceSequencer sequencer(std::move(opener), clock,
                                        [&ended](uint64_t) { ended = true; });
    if (const int error = sequencer.open(path)) return reportError(sequencer, error);
    sequencer.setPort(device);
    if (const int error = sequencer.play()) return reportError(sequencer, error);
    while (!ended && !interrupted) std::this_thread::sleep_for(kPollInterval);
    sequencer.stop();
    sequencer.close();
    // A song that has ended counts as played even if Ctrl+C came in the same poll interval.
    return ended ? 0 : kInterruptedStatus;
}

int runPlay(int argc, char** argv) {
    int device = 0;
    int next = 1;
    if (next < argc && argv[next][0] == '-') {
        if (!isDeviceOption(argv[next]) || next + 1 >= argc || !parseDevice(argv[next + 1], device))
            return usageError(argv[0]);
        next += 2;
    }
    if (argc - next != 1) return usageError(argv[0]);
    playback::SteadyPlayClock clock;
    // Installed before the song is opened: a Ctrl+C during the opening is remembered and ends the
    // waiting loop at its first check.
    InterruptHandler handler;
    return playFile(argv[next], device,
                    playback::systemDevices(playback::sourcesFromProfile(app::userProfile())),
                    clock, interruptRequested);
}

}  // namespace cli
