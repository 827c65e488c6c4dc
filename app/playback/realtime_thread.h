// Makes the calling thread wake on time: the smallest timer slack, and a
// real-time priority where the system allows it. Best effort; a thread
// that gets neither still works, only less exactly.
#pragma once

namespace playback {

void preferPunctualWakeUps();

}  // namespace playback
