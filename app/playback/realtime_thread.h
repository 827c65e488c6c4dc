// Makes the calling thread wake on time: the smallest timer slack, and a
// real-time priority where the system allows it or the desktop's
// RealtimeKit grants it; else short time slices, so that a wake-up takes the
// processor from a busy thread at once. Best effort; a thread that gets none
// of it still works, only less exactly.
#pragma once

namespace playback {

// True when the thread got real-time priority.
bool preferPunctualWakeUps();

}  // namespace playback
