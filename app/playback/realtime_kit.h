// The desktop's RealtimeKit, over the system bus: it raises one thread of
// this process to real-time priority, or to a higher priority among the
// ordinary threads, for programs that may not do it themselves.
#pragma once

#include <sys/types.h>

namespace playback {

enum class KitAnswer {
    NotOffered,    // no system bus, no RealtimeKit on it, or built without a bus library
    Realtime,      // the thread runs with real-time priority
    HighPriority,  // real time refused; the thread got the kit's higher ordinary priority
    Refused,
};

// Asks first for real-time priority, at most the kit's highest, then for
// the higher ordinary priority. Waits at most a quarter of a second.
KitAnswer askRealtimeKit(pid_t thread, int realtimePriority);

}  // namespace playback
