// Stands in for RealtimeKit when the program is built without a bus library.
#include "app/playback/realtime_kit.h"

namespace playback {

KitAnswer askRealtimeKit(pid_t, int) {
    return KitAnswer::NotOffered;
}

}  // namespace playback
