// What the parameter and list dialogs hand to their commands.
#pragma once

#include <array>
#include <string>
#include <vector>

namespace app {

enum class PositionType { Time, Units, Beats };

struct FadeValues {
    std::string start = "0:00.000", end;
    PositionType startType = PositionType::Time, endType = PositionType::Time;
    int startPercent = 100, endPercent = 100;
    int channel = 0;  // 0: all channels
};

struct VolumeValues {
    bool velocity = false;  // "Note Velocity" instead of "Volume"
    std::string percentage = "100%";
    int channel = 0;
};

struct CutValues {
    long startMs = 0, endMs = 0;
};

struct ControllerValues {
    int controller = 7;  // position in the list; -1 when the text matched none
    std::string channel = "1";
    std::string startMs = "0", endMs = "2147483647", stepMs = "250";
    std::string rangeLow = "0", rangeHigh = "127", initValue = "0";
    std::string increment = "1";
    bool random = false;
    std::string maxRandomStep = "5";
    int direction = 0;  // increasing, decreasing, random
    int loop = 0;       // no loop, loop cycle, loop up and down
};

struct HumanizeValues {
    bool timing = true, velocities = true;
    int level = 2;  // position of the chosen entry, 0..9
};

struct TransposeValues {
    std::string increment = "+2";
    int channels = 1;  // 0 all, 1 all but drums, 2..17 channel 1..16
};

struct ChordValues {
    int textFormat = 0;  // Marker, Lyrics, Text
    int frequency = 0;   // each bar, twice each bar
};

struct StretchValues {
    bool percentage = true;
    int value = 100;
    int channel = 0;
    std::string minUnit = "0", maxUnit;
};

struct SetupValues {
    bool gm = true, xg = false, gs = false;
};

struct MuteValues {
    int method = 0;                  // delete events, volume 0, delete notes, low velocity
    std::array<bool, 256> tracks{};  // by track number 1..255
    std::array<bool, 16> channels{};
};

struct TrackTitleValues {
    std::vector<std::string> titles;  // index 0 is track 1
    bool edited = false;
};

}  // namespace app
