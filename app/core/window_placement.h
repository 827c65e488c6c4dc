// Where document windows go in the main window's area: a new one beside the
// last, one title bar lower and to the right, and Cascade for all of them;
// each at a size whose text can be read, and wholly inside the area.
#pragma once

#include <optional>
#include <vector>

namespace app {

struct WindowBox {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool operator==(const WindowBox&) const = default;
};

// Below this a document window shows too little of its text; a smaller
// area gives its whole size instead.
constexpr int kReadableWidth = 480;
constexpr int kReadableHeight = 240;

// Three quarters of the area, never below the readable size, never beyond
// the area.
WindowBox documentWindowSize(int areaWidth, int areaHeight);

// The place of a new window after the last one opened (none: the first),
// one step right and down; back to the corner where it would leave the area.
WindowBox nextWindowPlace(int areaWidth, int areaHeight, std::optional<WindowBox> last, int step);

// Cascade: the places of count windows in their order, each after the one
// before it; the last is meant to lie on top.
std::vector<WindowBox> cascadePlaces(int areaWidth, int areaHeight, int count, int step);

}  // namespace app
