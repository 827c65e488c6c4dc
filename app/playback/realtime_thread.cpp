#include "app/playback/realtime_thread.h"

#include <pthread.h>
#include <sched.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

#include "app/playback/realtime_kit.h"

namespace playback {

namespace {

// Low among real-time priorities: above every normal thread, below the
// audio servers that the synthesizer's sound goes through.
constexpr int kRealtimePriority = 10;
// The time slice an ordinary thread asks for: the shorter, the sooner its
// wake-up preempts a thread that has run for a while.
constexpr uint64_t kShortSliceNs = 100'000;

// The kernel's scheduling attributes (the first version of the layout).
struct SchedulingAttributes {
    uint32_t size = sizeof(SchedulingAttributes);
    uint32_t policy = SCHED_OTHER;
    uint64_t flags = 0;
    int32_t nice = 0;
    uint32_t priority = 0;
    uint64_t runtimeNs = 0;  // for an ordinary thread: the slice it asks for
    uint64_t deadlineNs = 0;
    uint64_t periodNs = 0;
};

void askForShortSlices(pid_t thread) {
    SchedulingAttributes attributes;
    attributes.runtimeNs = kShortSliceNs;
    errno = 0;
    const int nice = getpriority(PRIO_PROCESS, id_t(thread));
    if (errno == 0) attributes.nice = nice;
    // A kernel that knows no slices of choice ignores the request.
    syscall(SYS_sched_setattr, 0, &attributes, 0);
}

}  // namespace

bool preferPunctualWakeUps() {
    // The kernel may otherwise delay a timed wake-up by 50 microseconds to batch it.
    prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
    sched_param parameter{};
    parameter.sched_priority = kRealtimePriority;
    if (pthread_setschedparam(pthread_self(), SCHED_FIFO, &parameter) == 0) return true;
    const pid_t thread = pid_t(syscall(SYS_gettid));
    askForShortSlices(thread);
    return askRealtimeKit(thread, kRealtimePriority) == KitAnswer::Realtime;
}

}  // namespace playback
