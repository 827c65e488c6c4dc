// Where the piano roll puts things for a zoom and a size: the bands around
// the notes, the rows of the keys and the drums, and the map from (time,
// pitch) to pixels and back. Zooming, fitting, scrolling and following the
// playback change the viewport and nothing else.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "app/core/roll_model.h"

namespace app {

struct RectD {
    double x = 0, y = 0, w = 0, h = 0;
    double right() const { return x + w; }
    double bottom() const { return y + h; }
    bool contains(double px, double py) const {
        return px >= x && px < x + w && py >= y && py < y + h;
    }
    bool operator==(const RectD&) const = default;
};

// The width of a text in pixels as the picture draws it.
using TextWidth = std::function<double(const std::string& utf8)>;

constexpr int kRulerHeight = 36;    // measure numbers above, song time below
constexpr int kTextRowHeight = 18;  // a row of syllables or of markers
constexpr int kLegendRowHeight = 22;
constexpr int kDrumGap = 8;  // between the keys and the drum lanes
constexpr int kMinDrumLaneHeight = 14;
constexpr int kKeyboardWidth = 22;        // the keys drawn at the right of the gutter
constexpr double kBlackKeyLength = 0.62;  // of the keyboard's width
constexpr double kMinKeyHeight = 2, kMaxKeyHeight = 40;

// What is shown of the song: the picture's size, the zoom in time and in
// pitch, and the scroll position.
struct RollViewport {
    int width = 800;
    int height = 400;
    double pixelsPerTick = 0.1;
    double keyHeight = 8;  // pixels per key row
    double firstTick = 0;  // at the left edge of the notes
    double top = 0;        // pixels of the rows scrolled above the notes
};

// The bands around the notes, which depend on the song and the width only.
struct RollBands {
    int gutter = 48;     // key and drum names at the left
    int textRows = 0;    // syllables and markers
    int legendRows = 0;  // the tracks with their colours
    int topKey = 72;     // the melodic rows shown, top to bottom
    int bottomKey = 48;  // topKey < bottomKey: no melodic rows
    size_t drumLanes = 0;

    int keyRows() const { return topKey >= bottomKey ? topKey - bottomKey + 1 : 0; }
};

// Legend entries as laid out from the left, row by row.
struct LegendSlot {
    int32_t track = 0;
    RectD box;  // the whole entry: swatch and text
    std::string text;
};
std::vector<LegendSlot> layoutLegend(const RollModel& model, int width, const TextWidth& measure);
// "2 [1] Melody": the track number, its channels and its name.
std::string legendText(const RollTrack& track);

RollBands rollBands(const RollModel& model, int width, const TextWidth& measure);

// The lane of a row.
struct RollLane {
    bool drum = false;
    int key = 0;      // the melodic key, or the drum's key
    size_t lane = 0;  // the drum lane, top to bottom
};

class RollGeometry {
public:
    RollGeometry(const RollModel& model, const RollViewport& viewport, const RollBands& bands);

    const RollViewport& viewport() const { return viewport_; }
    const RollBands& bands() const { return bands_; }
    RectD ruler() const;
    RectD texts() const;
    RectD gutter() const;
    RectD notes() const;
    RectD legend() const;

    double x(double tick) const {
        return notes_.x + (tick - viewport_.firstTick) * viewport_.pixelsPerTick;
    }
    double tickAt(double px) const {
        return viewport_.firstTick + (px - notes_.x) / viewport_.pixelsPerTick;
    }
    // The ticks the notes area shows, a tick wider on either side.
    uint64_t firstVisibleTick() const;
    uint64_t endVisibleTick() const;

    double keyTop(int key) const;  // of a melodic row
    double drumTop(size_t lane) const;
    double drumLaneHeight() const;
    // All rows from the top of the first to the bottom of the last.
    double canvasHeight() const;
    // The row under a point's height; none outside the rows.
    std::optional<RollLane> laneAt(double y) const;
    // The bar of a note in its row.
    RectD noteRect(const RollNote& note) const;
    // The notes area's left and right edge in ticks of the song.
    double visibleTicks() const { return notes_.w / viewport_.pixelsPerTick; }

private:
    double rowsTop() const { return notes_.y - viewport_.top; }
    double drumsTop() const;

    const RollModel& model_;
    RollViewport viewport_;
    RollBands bands_;
    RectD notes_;
};

// ---- changing the viewport -------------------------------------------------------

// The ticks the song spans, at least one.
double songTicks(const RollModel& model);
// Time zoom limits for a picture of that notes width.
double fittedPixelsPerTick(const RollModel& model, double notesWidth, double fromTick,
                           double toTick);
double maxPixelsPerTick(const RollModel& model);

// The ticks [fromTick, toTick) across the width, and the rows that sound
// into the height.
RollViewport fitToWindow(const RollModel& model, const RollBands& bands, RollViewport viewport,
                         std::optional<std::pair<double, double>> ticks = std::nullopt);
// Zooms by the factor around a point that stays where it is.
RollViewport zoomTime(const RollModel& model, const RollBands& bands, RollViewport viewport,
                      double factor, double anchorX);
RollViewport zoomPitch(const RollModel& model, const RollBands& bands, RollViewport viewport,
                       double factor, double anchorY);
// Keeps the scroll position inside the song and the rows.
RollViewport clampScroll(const RollModel& model, const RollBands& bands, RollViewport viewport);

// The scroll bars in pixels: the largest position and one page.
struct ScrollRange {
    int maximum = 0;
    int page = 0;
};
ScrollRange horizontalRange(const RollModel& model, const RollBands& bands,
                            const RollViewport& viewport);
ScrollRange verticalRange(const RollModel& model, const RollBands& bands,
                          const RollViewport& viewport);

// The first tick to show so that the playback cursor stays in sight: the
// page turns when the cursor leaves the notes area or nears its right edge.
double followedFirstTick(const RollGeometry& geometry, double cursorTick);

}  // namespace app
