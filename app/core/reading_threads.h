// How many threads a reading of one song may take: the cores of the
// process, or one where the caller already keeps every core busy.
#pragma once

namespace app {

int readingThreads();

}  // namespace app
