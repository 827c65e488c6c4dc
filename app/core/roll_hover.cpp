/*
 * Finds what a point in the piano roll touches and puts it into words. noteAt goes from the point
 * to a lane, asks the model's index for that lane's notes around the time, and tests their bars;
 * noteDescription turns the index it returns into text through fillIn. That index is a place in
 * the model's note list, so both calls need the same model. The legend lookup relies on the boxes
 * of the scene alone.
 */
#include "app/core/roll_hover.h"

#include <cmath>

#include "smf/names.h"

namespace app {

namespace {

constexpr double kReach = 3;  // pixels around a thin note that still hit it

const RollIndex::Lane& laneOf(const RollModel& model, const RollLane& lane) {
    return lane.drum ? model.index().drumLane(lane.lane) : model.index().keyLane(lane.key);
}

std::string nameOf(const RollNote& note) {
    if (note.drum()) return std::string(drumName(note.key)) + " (" + std::to_string(note.key) + ")";
    return noteName(note.key);
}

std::string trackOf(const RollModel& model, int32_t number) {
    const RollTrack* track = model.track(number);
    std::string text = std::to_string(number);
    if (track && !track->name.empty()) text += " \"" + track->name + "\"";
    return text;
}

}  // namespace

std::optional<uint32_t> noteAt(const RollModel& model, const RollGeometry& geometry,
                               const RollState& state, double x, double y) {
    // laneAt looks at the height alone, and scrolled rows reach beyond the notes area, so points
    // over the ruler, gutter or legend have to be turned away here.
    if (!geometry.notes().contains(x, y)) return std::nullopt;
    const std::optional<RollLane> lane = geometry.laneAt(y);
    if (!lane) return std::nullopt;
    // The reach in pixels becomes ticks, so the search window grows as the zoom shrinks. Both ends
    // are held at 0 before they become unsigned, and the 1 added below makes up for forEachIn
    // leaving out its end.
    const double from = std::max(0.0, std::floor(geometry.tickAt(x - kReach)));
    const double to = std::max(0.0, std::ceil(geometry.tickAt(x + kReach))) + 1;
    std::optional<uint32_t> inside, near;
    double nearest = kReach;
    model.index().forEachIn(
        laneOf(model, *lane), model.notes(), uint64_t(from), uint64_t(to), [&](uint32_t i) {
            const RollNote& note = model.notes()[i];
            if (state.hidden(note.track)) return;
            const RectD r = geometry.noteRect(note);
            if (x >= r.x && x < r.right()) inside = i;
            const double distance = x < r.x ? r.x - x : x >= r.right() ? x - r.right() : 0;
            // Notes arrive by start, so with <= a later one wins a tie.
            if (distance <= nearest) {
                nearest = distance;
                near = i;
            }
        });
    // A bar ending exactly at x also has distance 0 and may have replaced the one that holds the
    // point, so a true hit goes first.
    return inside ? inside : near;
}

std::string noteDescription(const RollModel& model, uint32_t index, const std::string& format) {
    const RollNote& note = model.notes()[index];
    const MeterMap& meters = model.meters();
    // A song timed in frames has no beats: its start is its time alone.
    const std::string start = meters.hasMeasures() ? musicalText(meters.at(note.startTick))
                                                   : std::to_string(note.startTick);
    // Both ends are read from the clock, so a tempo change within the note counts towards its
    // length.
    const double startMs = model.clock().msAt(note.startTick);
    const double endMs = model.clock().msAt(note.endTick);
    return fillIn(format,
                  {nameOf(note), trackOf(model, note.track), std::to_string(note.channel + 1),
                   std::to_string(note.velocity), start, clockText(startMs),
                   std::to_string(note.endTick - note.startTick), clockText(endMs - startMs)});
}

std::optional<int32_t> legendTrackAt(const RollScene& scene, double x, double y) {
    for (const LegendEntry& entry : scene.legend)
        if (entry.box.contains(x, y)) return entry.track;
    return std::nullopt;
}

// One pass over the format: inserted values are not searched again, so a track named "%1" stays as
// it is. A placeholder without a value, such as %9 with eight values, is copied unchanged.
std::string fillIn(const std::string& format, const std::vector<std::string>& values) {
    std::string text;
    for (size_t i = 0; i < format.size(); ++i) {
        const char next = i + 1 < format.size() ? format[i + 1] : 0;
        const size_t number = size_t(next - '1');
        if (format[i] == '%' && next >= '1' && next <= '9' && number < values.size()) {
            text += values[number];
            ++i;
        } else {
            text += format[i];
        }
    }
    return text;
}

}  // namespace app
