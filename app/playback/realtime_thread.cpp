#include "app/playback/realtime_thread.h"

#include <pthread.h>
#include <sched.h>
#include <sys/prctl.h>

namespace playback {

namespace {
// Low among real-time priorities: above every normal thread, below the
// audio servers that the synthesizer's sound goes through.
constexpr int kRealtimePriority = 10;
}  // namespace

void preferPunctualWakeUps() {
    // The kernel may otherwise delay a timed wake-up by 50 microseconds to batch it.
    prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
    sched_param parameter{};
    parameter.sched_priority = kRealtimePriority;
    pthread_setschedparam(pthread_self(), SCHED_FIFO, &parameter);
}

}  // namespace playback
