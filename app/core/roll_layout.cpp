/*
 * Computes the piano roll's rectangles and maps points back to ticks and rows. rollBands finds how
 * much room the song needs around its notes; RollGeometry joins those bands with a viewport,
 * correcting the zoom in its own copy. The functions that fit, zoom and scroll take a viewport by
 * value, measure it through a geometry and return the changed one, and both zooms end in
 * clampScroll. A geometry keeps a reference to the model, which therefore has to outlive it.
 */
#include "app/core/roll_layout.h"

#include <algorithm>
#include <cmath>

#include "smf/names.h"

namespace app {

namespace {

constexpr int kMinGutter = 48;
constexpr int kLegendMargin = 8;
constexpr int kSwatch = 12;
constexpr double kFitKeyHeight = 22;  // fitting never makes rows taller than this
constexpr int kKeyMargin = 3;         // rows beyond the highest and lowest note
constexpr int kLeastKeyRows = 25;     // two octaves and their top key

}  // namespace

// ---- bands -----------------------------------------------------------------------

std::string legendText(const RollTrack& track) {
    std::string text = std::to_string(track.number) + " [" + channelsText(track.channels) + "]";
    if (!track.name.empty()) text += " " + track.name;
    return text;
}

// Entries run from left to right and wrap when the next would cross the right margin. With a width
// of 300 and texts of 100 pixels, entries are 118 wide and start at 8 and 144; a third at 280
// would end at 398, past 292, so it opens row 1 at y 25.
std::vector<LegendSlot> layoutLegend(const RollModel& model, int width, const TextWidth& measure) {
    std::vector<LegendSlot> slots;
    double x = kLegendMargin;
    int row = 0;
    for (const RollTrack& track : model.tracks()) {
        std::string text = legendText(track);
        const double w = kSwatch + 6 + measure(text);
        // The first entry of a row stays even when it is too wide, or it would leave an empty row
        // behind.
        if (x > kLegendMargin && x + w > width - kLegendMargin) {
            x = kLegendMargin;
            ++row;
        }
        slots.push_back({track.number, {x, row * kLegendRowHeight + 3.0, w, 16}, std::move(text)});
        x += w + 18;
    }
    return slots;
}

RollBands rollBands(const RollModel& model, int width, const TextWidth& measure) {
    RollBands bands;
    const RollIndex& index = model.index();
    bands.drumLanes = index.drumKeys().size();
    double widest = 0;
    for (const uint8_t key : index.drumKeys()) widest = std::max(widest, measure(drumName(key)));
    bands.gutter = std::max(kMinGutter, int(std::ceil(widest)) + 16);
    bands.textRows = int(!model.syllables().empty()) + int(!model.markers().empty());
    const std::vector<LegendSlot> legend = layoutLegend(model, width, measure);
    // The row is read back from the last box: y 25 divided by 22 gives 1, so there are two rows.
    // The 3 pixels of offset vanish in the truncation.
    bands.legendRows = legend.empty() ? 0 : int(legend.back().box.y / kLegendRowHeight) + 1;
    if (index.lowestKey() < 0) {
        // Drums alone show no keys; a song without notes shows the middle of the keyboard.
        bands.topKey = bands.drumLanes ? -1 : 72;
        bands.bottomKey = bands.drumLanes ? 0 : 48;
        return bands;
    }
    int low = std::max(0, index.lowestKey() - kKeyMargin);
    int high = std::min(127, index.highestKey() + kKeyMargin);
    // Rows are added above and below in turn, above first, until there are enough; at one end of
    // the keyboard the other side takes the rest. Key 60 alone starts as 57 to 63, seven rows, and
    // nine rounds make it 48 to 72.
    while (high - low + 1 < kLeastKeyRows && (low > 0 || high < 127)) {
        if (high < 127) ++high;
        if (high - low + 1 < kLeastKeyRows && low > 0) --low;
    }
    bands.topKey = high;
    bands.bottomKey = low;
    return bands;
}

// ---- geometry --------------------------------------------------------------------

RollGeometry::RollGeometry(const RollModel& model, const RollViewport& viewport,
                           const RollBands& bands)
    : model_(model), viewport_(viewport), bands_(bands) {
    const double top = kRulerHeight + bands.textRows * kTextRowHeight;
    const double bottom = viewport.height - bands.legendRows * kLegendRowHeight;
    // A window smaller than its bands leaves an area of size 0, not a negative one.
    notes_ = {double(bands.gutter), top, std::max(0.0, double(viewport.width - bands.gutter)),
              std::max(0.0, bottom - top)};
    // tickAt and visibleTicks divide by this zoom, so it must be above 0.
    if (viewport_.pixelsPerTick <= 0) viewport_.pixelsPerTick = 1;
    viewport_.keyHeight = std::clamp(viewport_.keyHeight, kMinKeyHeight, kMaxKeyHeight);
}

RectD RollGeometry::ruler() const {
    return {notes_.x, 0, notes_.w, double(kRulerHeight)};
}

RectD RollGeometry::texts() const {
    return {notes_.x, double(kRulerHeight), notes_.w, double(bands_.textRows * kTextRowHeight)};
}

RectD RollGeometry::gutter() const {
    return {0, notes_.y, notes_.x, notes_.h};
}

RectD RollGeometry::notes() const {
    return notes_;
}

RectD RollGeometry::legend() const {
    return {0, notes_.bottom(), double(viewport_.width),
            double(bands_.legendRows * kLegendRowHeight)};
}

// Held at 0 before the conversion, since a negative double has no defined value as an unsigned
// number.
uint64_t RollGeometry::firstVisibleTick() const {
    return uint64_t(std::max(0.0, std::floor(viewport_.firstTick) - 1));
}

uint64_t RollGeometry::endVisibleTick() const {
    return uint64_t(std::max(0.0, std::ceil(tickAt(notes_.right())) + 1));
}

// Higher keys lie further up: with topKey 72 and rows of 8 pixels, key 60 starts 96 pixels below
// the top of the rows.
double RollGeometry::keyTop(int key) const {
    return rowsTop() + (bands_.topKey - key) * viewport_.keyHeight;
}

double RollGeometry::drumsTop() const {
    const double keys = bands_.keyRows() * viewport_.keyHeight;
    return rowsTop() + keys + (bands_.keyRows() > 0 && bands_.drumLanes > 0 ? kDrumGap : 0);
}

double RollGeometry::drumTop(size_t lane) const {
    return drumsTop() + double(lane) * drumLaneHeight();
}

double RollGeometry::drumLaneHeight() const {
    return std::max(viewport_.keyHeight, double(kMinDrumLaneHeight));
}

double RollGeometry::canvasHeight() const {
    return drumsTop() - rowsTop() + double(bands_.drumLanes) * drumLaneHeight();
}

// Covers rows scrolled out of sight too, so callers check the notes area themselves. The gap
// between keys and drums belongs to no lane.
std::optional<RollLane> RollGeometry::laneAt(double y) const {
    const double keysBottom = rowsTop() + bands_.keyRows() * viewport_.keyHeight;
    if (y >= rowsTop() && y < keysBottom) {
        const int row = int((y - rowsTop()) / viewport_.keyHeight);
        return RollLane{false, bands_.topKey - row, 0};
    }
    const double drums = drumsTop();
    if (y < drums || bands_.drumLanes == 0) return std::nullopt;
    const auto lane = size_t((y - drums) / drumLaneHeight());
    if (lane >= bands_.drumLanes) return std::nullopt;
    return RollLane{true, model_.index().drumKeys()[lane], lane};
}

RectD RollGeometry::noteRect(const RollNote& note) const {
    double top = 0, height = 0;
    if (note.drum()) {
        // A drum that has no lane gives -1, which would become a huge size_t; it is placed in the
        // first lane instead.
        top = drumTop(size_t(std::max(0, model_.index().drumLaneOf(note.key))));
        height = drumLaneHeight();
    } else {
        top = keyTop(note.key);
        height = viewport_.keyHeight;
    }
    // Rows of some height keep a line of their own between the bars.
    const double inset = height >= 6 ? 1 : 0;
    const double left = x(note.startTick);
    // Measured to soundingEnd, so a note of no length is still one tick wide, as the index counts
    // it.
    return {left, top + inset, x(double(RollIndex::soundingEnd(note))) - left, height - 2 * inset};
}

// ---- changing the viewport -------------------------------------------------------

double songTicks(const RollModel& model) {
    // At least 1, because the zoom limits divide by it.
    return std::max<double>(1, model.lastTick());
}

double fittedPixelsPerTick(const RollModel&, double notesWidth, double fromTick, double toTick) {
    return std::max(1.0, notesWidth) / std::max(1.0, toTick - fromTick);
}

double maxPixelsPerTick(const RollModel& model) {
    // A quarter note at most 240 pixels wide; a song timed in frames takes half a second.
    const int32_t division = model.song().division;
    const double quarter = division > 0 && !model.song().smpte()
                               ? double(division)
                               : std::max(1.0, model.clock().tickAt(500));
    return 240 / quarter;
}

namespace {

// The whole song stays within the range of a scroll bar, even zoomed in on a song of hours.
constexpr double kMostSongPixels = 1e9;

// The upper limit is raised to the zoom that fits the whole song, so a very short song can still
// fill the width. The lower one is half that fit and so stays below the upper, as std::clamp
// requires. For 4,000,000,000 ticks the pixel limit allows 0.25 pixels per tick.
double timeZoomLimit(const RollModel& model, const RollGeometry& geometry, bool upper) {
    const double whole = fittedPixelsPerTick(model, geometry.notes().w, 0, songTicks(model));
    const double most =
        std::max(std::min(maxPixelsPerTick(model), kMostSongPixels / songTicks(model)), whole);
    return upper ? most : std::min(whole / 2, most);
}

double fittedKeyHeight(const RollBands& bands, double height) {
    const double keys = bands.keyRows();
    const double lanes = double(bands.drumLanes);
    const double gap = keys > 0 && lanes > 0 ? kDrumGap : 0;
    double key = (height - gap) / std::max(1.0, keys + lanes);
    // Drum lanes do not shrink below their least height, so once an equal share is smaller they
    // take that height and the keys divide the rest. For 25 keys and 5 drums in 400 pixels, 392 /
    // 30 is about 13.1, below 14; the keys then get (392 - 70) / 25 = 12.88.
    if (lanes > 0 && key < kMinDrumLaneHeight && keys > 0)
        key = (height - gap - lanes * kMinDrumLaneHeight) / keys;
    return std::clamp(key, 3.0, kFitKeyHeight);
}

}  // namespace

RollViewport fitToWindow(const RollModel& model, const RollBands& bands, RollViewport viewport,
                         std::optional<std::pair<double, double>> ticks) {
    // Serves only for the size of the notes area, which depends on the window and the bands, not
    // on the old zoom.
    const RollGeometry geometry(model, viewport, bands);
    const auto [from, to] = ticks.value_or(std::pair<double, double>{0, songTicks(model)});
    viewport.pixelsPerTick = fittedPixelsPerTick(model, geometry.notes().w, from, to);
    viewport.firstTick = std::max(0.0, from);
    viewport.keyHeight = fittedKeyHeight(bands, geometry.notes().h);
    viewport.top = 0;
    return viewport;
}

RollViewport zoomTime(const RollModel& model, const RollBands& bands, RollViewport viewport,
                      double factor, double anchorX) {
    const RollGeometry before(model, viewport, bands);
    const double anchorTick = before.tickAt(anchorX);
    viewport.pixelsPerTick =
        std::clamp(viewport.pixelsPerTick * factor, timeZoomLimit(model, before, false),
                   timeZoomLimit(model, before, true));
    // Solves x() for the first tick, so that the anchor keeps its tick. With the notes at x 48, an
    // anchor at 148 and 0.1 pixels per tick from tick 0, the anchor is tick 1000; at 0.2 the first
    // tick becomes 1000 - 100 / 0.2 = 500. clampScroll may still shift it at the ends of the song.
    viewport.firstTick = anchorTick - (anchorX - before.notes().x) / viewport.pixelsPerTick;
    return clampScroll(model, bands, viewport);
}

RollViewport zoomPitch(const RollModel& model, const RollBands& bands, RollViewport viewport,
                       double factor, double anchorY) {
    const RollGeometry before(model, viewport, bands);
    const double anchor = anchorY - before.notes().y;
    const double canvasBefore = before.canvasHeight();
    viewport.keyHeight = std::clamp(viewport.keyHeight * factor, kMinKeyHeight, kMaxKeyHeight);
    const RollGeometry after(model, viewport, bands);
    // The anchor keeps its share of the canvas height, since the gap and the least drum height do
    // not grow with the keys. A canvas of 200 pixels grown to 400 with the anchor at 50 scrolls to
    // 50 * 2 - 50 = 50. Without rows there is nothing to divide by.
    if (canvasBefore > 0)
        viewport.top = (viewport.top + anchor) * after.canvasHeight() / canvasBefore - anchor;
    return clampScroll(model, bands, viewport);
}

RollViewport clampScroll(const RollModel& model, const RollBands& bands, RollViewport viewport) {
    const RollGeometry geometry(model, viewport, bands);
    // The geometry's corrected zoom is taken over, so that the limits below and the returned
    // viewport agree.
    viewport.pixelsPerTick = geometry.viewport().pixelsPerTick;
    viewport.keyHeight = geometry.viewport().keyHeight;
    // A song that fits whole leaves 0 as the only position, so it starts at the left edge; the
    // same holds for the rows below.
    const double lastFirst = std::max(0.0, songTicks(model) - geometry.visibleTicks());
    viewport.firstTick = std::clamp(viewport.firstTick, 0.0, lastFirst);
    const double lastTop = std::max(0.0, geometry.canvasHeight() - geometry.notes().h);
    viewport.top = std::clamp(viewport.top, 0.0, lastTop);
    return viewport;
}

ScrollRange horizontalRange(const RollModel& model, const RollBands& bands,
                            const RollViewport& viewport) {
    const RollGeometry geometry(model, viewport, bands);
    const double song = songTicks(model) * geometry.viewport().pixelsPerTick;
    // Rounded up so that the last part of a pixel can be reached, and held within int before the
    // conversion.
    const double most = std::clamp(std::ceil(song - geometry.notes().w), 0.0, double(INT32_MAX));
    return {int(most), int(geometry.notes().w)};
}

ScrollRange verticalRange(const RollModel& model, const RollBands& bands,
                          const RollViewport& viewport) {
    const RollGeometry geometry(model, viewport, bands);
    const double most =
        std::clamp(std::ceil(geometry.canvasHeight() - geometry.notes().h), 0.0, double(INT32_MAX));
    return {int(most), int(geometry.notes().h)};
}

double followedFirstTick(const RollGeometry& geometry, double cursorTick) {
    const RectD notes = geometry.notes();
    const double x = geometry.x(cursorTick);
    const double first = geometry.viewport().firstTick;
    // Within the first 92 percent the view stays still. Otherwise, also after a jump back, the
    // cursor is put 8 percent in: in an area 800 wide, passing 736 brings it to 64.
    if (x >= notes.x && x <= notes.x + notes.w * 0.92) return first;
    return std::max(0.0, cursorTick - geometry.visibleTicks() * 0.08);
}

}  // namespace app
