/*
 * Works out window boxes by arithmetic alone. The size depends only on the area, and each place
 * follows from the one before, so a cascade is the rule for a single new window applied count
 * times.
 */
#include "app/core/window_placement.h"

#include <algorithm>

namespace app {

namespace {

// An area of 1000 with readable 480 gives 750; 600 gives 450, raised to 480; 300 gives the whole
// 300. Taking the smaller of readable and area keeps the lower bound from exceeding the upper one,
// which std::clamp requires.
int documentExtent(int area, int readable) {
    return std::clamp(area * 3 / 4, std::min(readable, area), std::max(area, 0));
}

bool fitsInside(const WindowBox& box, int areaWidth, int areaHeight) {
    return box.x >= 0 && box.y >= 0 && box.x + box.width <= areaWidth &&
           box.y + box.height <= areaHeight;
}

}  // namespace

WindowBox documentWindowSize(int areaWidth, int areaHeight) {
    return {0, 0, documentExtent(areaWidth, kReadableWidth),
            documentExtent(areaHeight, kReadableHeight)};
}

WindowBox nextWindowPlace(int areaWidth, int areaHeight, std::optional<WindowBox> last, int step) {
    WindowBox box = documentWindowSize(areaWidth, areaHeight);
    if (!last) return box;
    box.x = last->x + step;
    box.y = last->y + step;
    // Leaving the area on one side resets both coordinates, so the diagonal starts again at the
    // corner.
    if (!fitsInside(box, areaWidth, areaHeight)) box.x = box.y = 0;
    return box;
}

std::vector<WindowBox> cascadePlaces(int areaWidth, int areaHeight, int count, int step) {
    std::vector<WindowBox> places;
    std::optional<WindowBox> last;
    for (int i = 0; i < count; ++i) {
        last = nextWindowPlace(areaWidth, areaHeight, last, step);
        places.push_back(*last);
    }
    return places;
}

}  // namespace app
