/*
 * Allows one thread while tool::OneThreadEach holds, else the available cores.
 */
#include "app/core/reading_threads.h"

#include "tools/frame/tool_frame.h"

namespace app {

int readingThreads() {
    return tool::OneThreadEach::holds() ? 1 : tool::availableCores();
}

}  // namespace app
