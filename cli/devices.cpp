// velutto-tool devices: the MIDI output devices by number, and on standard
// error why a kind of device is missing.
#include "app/playback/devices.h"

#include <cstdio>

#include "cli/commands.h"

namespace cli {

int runDevices(int argc, char** argv) {
    if (argc != 1) return usageError(argv[0]);
    const playback::DeviceList list =
        playback::listDevices(playback::sourcesFromProfile(app::userProfile()));
    for (size_t number = 0; number < list.devices.size(); ++number)
        std::printf("%zu %s\n", number, list.devices[number].name.c_str());
    for (const std::string& problem : list.problems) std::fprintf(stderr, "%s\n", problem.c_str());
    return list.devices.empty() ? 1 : 0;
}

}  // namespace cli
