/*
 * Turns the model, the geometry and the user's state into a flat list of things to draw, and draws
 * nothing itself. buildScene empties the scene, copies the areas from the geometry and then runs
 * the add functions, which append to it one after another. Their order matters: rows, lines and
 * labels are tested against the areas, and addBars walks the key and drum rows already in the
 * scene. Notes reach the scene through mergeRow, which joins those too thin to be told apart, so a
 * dense row seen from afar gives few bars.
 */
#include "app/core/roll_scene.h"

#include <algorithm>
#include <cmath>

#include "smf/names.h"

namespace app {

namespace {

constexpr double kNarrowPixels = 2;      // a bar thinner than this hides beside its neighbour
constexpr double kMinLineSpacing = 8;    // between measure lines
constexpr double kMinLabelSpacing = 36;  // between measure numbers
constexpr double kMinBeatSpacing = 12;
constexpr double kMinTimeSpacing = 72;
constexpr double kAllKeyNames = 13;  // rows this high name every key, lower ones only the Cs
constexpr double kTextGap = 6;

// Counts semitones up from C: key 61 gives 1, a C sharp, and is black. Needs a key of 0 or more,
// since % would turn a negative one into a pitch that matches nothing.
bool isBlackKey(int key) {
    const int pitch = key % 12;
    return pitch == 1 || pitch == 3 || pitch == 6 || pitch == 8 || pitch == 10;
}

// Compares heights only, since the rows are built as wide as the area. A row that merely touches
// an edge is out.
bool meets(const RectD& row, const RectD& area) {
    return row.bottom() > area.y && row.y < area.bottom();
}

// The smallest power of two that makes a step of the given pixels at least as wide as least.
uint32_t strideFor(double pixels, double least) {
    // The cap ends the loop for a step of no width, which no stride could widen, and keeps the
    // doubling within 32 bits.
    uint32_t stride = 1;
    while (pixels * stride < least && stride < (1u << 30)) stride *= 2;
    return stride;
}

void addRows(const RollGeometry& geometry, RollScene& scene) {
    const RollBands& bands = geometry.bands();
    const double height = geometry.viewport().keyHeight;
    // Highest key first, and never below key 0, should the band reach lower.
    for (int key = bands.topKey; key >= bands.bottomKey && key >= 0; --key) {
        const RectD row{scene.notesArea.x, geometry.keyTop(key), scene.notesArea.w, height};
        if (!meets(row, scene.notesArea)) continue;
        // Key 60 is a C, as 60 % 12 is 0, and keeps its name at any height; key 61 is named from
        // 13 pixels up.
        const bool octave = key % 12 == 0;
        scene.keys.push_back(
            {row, key, isBlackKey(key), octave,
             octave || height >= kAllKeyNames ? std::string(noteName(key)) : std::string()});
    }
}

void addDrumRows(const RollModel& model, const RollGeometry& geometry, RollScene& scene) {
    const std::vector<uint8_t>& keys = model.index().drumKeys();
    // A drum's lane is its place in drumKeys; addBars finds it again from the key with drumLaneOf.
    for (size_t lane = 0; lane < keys.size(); ++lane) {
        const RectD row{scene.notesArea.x, geometry.drumTop(lane), scene.notesArea.w,
                        geometry.drumLaneHeight()};
        if (meets(row, scene.notesArea))
            scene.drums.push_back({row, keys[lane], drumName(keys[lane])});
    }
}

// Whether a mark at x stands in the notes area.
bool inSight(const RollScene& scene, double x) {
    // Half a pixel of grace keeps a line that rounding puts just left of the edge.
    return x >= scene.notesArea.x - 0.5 && x < scene.notesArea.right();
}

void addMeasures(const RollModel& model, const RollGeometry& geometry, RollScene& scene) {
    const MeterMap& meters = model.meters();
    if (!meters.hasMeasures()) return;
    // Measures go as far as the song, so that its end shows.
    const uint64_t from = geometry.firstVisibleTick();
    // measuresIn leaves out its end, so one tick more lets a measure line exactly at lastTick
    // show. The sum is made in 64 bits, where it cannot wrap.
    const uint64_t to =
        std::min<uint64_t>({geometry.endVisibleTick(), uint64_t(model.lastTick()) + 1, UINT32_MAX});
    const double ppt = geometry.viewport().pixelsPerTick;
    const double measurePixels = meters.measureTicks(uint32_t(from)) * ppt;
    const uint32_t lines = strideFor(measurePixels, kMinLineSpacing);
    // Both strides are powers of two and labels is no smaller than lines, so each number stands at
    // a line that is drawn. At 5 pixels a measure, lines is 2 and labels is 8: lines at measures
    // 1, 3, 5, 7 and 9, numbers at 1 and 9.
    const uint32_t labels = std::max(lines, strideFor(measurePixels, kMinLabelSpacing));
    for (const MeasureMark& mark : meters.measuresIn(uint32_t(from), uint32_t(to), lines)) {
        const double x = geometry.x(mark.tick);
        if (!inSight(scene, x)) continue;
        scene.grid.push_back({x, GridLine::Kind::Measure});
        if ((mark.number - 1) % labels == 0)
            scene.rulerLabels.push_back(
                {x, RulerLabel::Row::Measures, std::to_string(mark.number)});
    }
    // Beats show only while every measure has its line and they stand at least 12 pixels apart,
    // judged by the meter at the left edge.
    if (lines > 1 || meters.beatTicks(uint32_t(from)) * ppt < kMinBeatSpacing) return;
    for (const uint32_t beat : meters.beatsIn(uint32_t(from), uint32_t(to)))
        if (inSight(scene, geometry.x(beat)))
            scene.grid.push_back({geometry.x(beat), GridLine::Kind::Beat});
}

// Song time along the ruler in round steps; a song without measures gets its grid from it.
void addTimes(const RollModel& model, const RollGeometry& geometry, RollScene& scene) {
    static constexpr double kSteps[] = {100,    200,    500,     1000,   2000,   5000,
                                        10000,  15000,  30000,   60000,  120000, 300000,
                                        600000, 900000, 1800000, 3600000};
    const SongClock& clock = model.clock();
    const double from = clock.msAt(double(geometry.firstVisibleTick()));
    const double to = clock.msAt(double(geometry.endVisibleTick()));
    // An average over the whole view: tempo changes inside it can still bring some labels closer
    // together. The lower bound of 1 avoids dividing by the width of an empty area.
    const double msPerPixel = (to - from) / std::max(1.0, scene.notesArea.w);
    // Beyond the steps, whole hours: a song of days still gets a few labels only.
    const double hour = kSteps[std::size(kSteps) - 1];
    // Stands when no step in the list is wide enough. At 100000 ms a pixel, 72 pixels need 7200000
    // ms, so the step is two hours.
    double step = hour * std::max(1.0, std::ceil(kMinTimeSpacing * msPerPixel / hour));
    for (const double candidate : kSteps)
        if (candidate / msPerPixel >= kMinTimeSpacing) {
            // The steps rise, so the first wide enough is the finest. At 50 ms a pixel, 72 pixels
            // need 3600 ms, and 5000 is taken.
            step = candidate;
            break;
        }
    const bool grid = !model.meters().hasMeasures();
    // Begins at the first multiple of the step in view, so that labels keep their round times
    // while the view scrolls: from 12300 with a step of 5000 it begins at 15000.
    for (double ms = std::ceil(from / step) * step; ms <= to; ms += step) {
        const double x = geometry.x(clock.tickAt(ms));
        if (!inSight(scene, x)) continue;
        scene.rulerLabels.push_back({x, RulerLabel::Row::Time, rulerTimeText(ms, step)});
        if (grid) scene.grid.push_back({x, GridLine::Kind::Time});
    }
}

// Places texts greedily from left to right. The marks must be sorted by tick, for the binary
// search as well as for the break at the right edge.
void addTextRow(const std::vector<RollTextMark>& marks, int row, bool marker,
                const RollGeometry& geometry, const RollState& state, const TextWidth& measure,
                RollScene& scene) {
    const RectD& area = scene.textArea;
    // Texts that begin this far left of the area may still reach into it.
    const double reach = geometry.tickAt(area.x - 400);
    auto mark = std::lower_bound(marks.begin(), marks.end(), reach,
                                 [](const RollTextMark& m, double t) { return m.tick < t; });
    // Far enough left that the first text passes the crowding test.
    double lastRight = -1e300;
    for (; mark != marks.end(); ++mark) {
        const double x = geometry.x(mark->tick);
        if (x > area.right()) break;
        // The syllable being sung is shown even on top of its neighbour, so that the highlight
        // does not vanish in a crowd. Markers have no place among the text items and are kept out.
        const bool sung = !marker && !state.highlight.empty() &&
                          mark->item >= state.highlight.first() &&
                          mark->item <= state.highlight.last();
        // Where texts crowd, one is shown and its neighbours wait for a closer zoom.
        if (x < lastRight + kTextGap && !sung) continue;
        // Measured only after the crowding test, which spares the call for texts that are not
        // shown. A text that ends left of the area is dropped without moving lastRight, so it
        // blocks no neighbour.
        const double width = measure(mark->text) + 4;
        if (x + width < area.x) continue;
        scene.textLabels.push_back(
            {{x, area.y + row * kTextRowHeight, width, double(kTextRowHeight)},
             mark->text,
             sung,
             marker});
        lastRight = x + width;
    }
}

void addTexts(const RollModel& model, const RollGeometry& geometry, const RollState& state,
              const TextWidth& measure, RollScene& scene) {
    // Without syllables the markers move up into row 0.
    int row = 0;
    if (!model.syllables().empty())
        addTextRow(model.syllables(), row++, false, geometry, state, measure, scene);
    if (!model.markers().empty())
        addTextRow(model.markers(), row, true, geometry, state, measure, scene);
}

void addBars(const RollModel& model, const RollGeometry& geometry, const RollState& state,
             RollScene& scene) {
    const uint64_t from = geometry.firstVisibleTick();
    const uint64_t to = geometry.endVisibleTick();
    // Only rows in sight are in the scene, so the others cost no merging.
    for (const KeyRow& row : scene.keys)
        mergeRow(model, geometry, state, model.index().keyLane(row.key), from, to, scene.bars);
    for (const DrumRow& row : scene.drums) {
        const int lane = model.index().drumLaneOf(row.key);
        mergeRow(model, geometry, state, model.index().drumLane(size_t(lane)), from, to,
                 scene.bars);
    }
}

void addLegend(const RollModel& model, const RollState& state, const TextWidth& measure,
               RollScene& scene) {
    for (LegendSlot& slot : layoutLegend(model, scene.width, measure)) {
        const RollTrack* track = model.track(slot.track);
        RectD box = slot.box;
        // The slots are laid out as if the legend began at 0; this moves them to its place in the
        // picture.
        box.y += scene.legendArea.y;
        scene.legend.push_back({box,
                                {box.x, box.y + 2, 12, 12},
                                std::move(slot.text),
                                trackColour(track ? track->colour : 0),
                                slot.track,
                                state.hidden(slot.track)});
    }
}

// A bar being built from the notes of one row.
struct OpenBar {
    RollBar bar;
    double endColumn = 0;  // the pixel column after its last
    int32_t votes = 0;     // for the track of most of its notes
    int velocity = 0;
};

bool narrow(double width) {
    return width < kNarrowPixels;
}

}  // namespace

bool whiteKeyBelowIsWhite(int key) {
    return key % 12 == 0 || key % 12 == 5;
}

// Grows the list just far enough, with 0 for shown: hiding track 5 in an empty list makes six
// entries. Tracks beyond the end count as shown.
void RollState::setHidden(int32_t track, bool on) {
    if (track < 0) return;
    if (size_t(track) >= hiddenTracks.size()) hiddenTracks.resize(size_t(track) + 1, 0);
    hiddenTracks[size_t(track)] = on;
}

// Runs through the lane once with a single open bar, which each visible note either widens or
// closes to open the next. The notes must come by start, since a merge moves only the right edge.
void mergeRow(const RollModel& model, const RollGeometry& geometry, const RollState& state,
              const RollIndex::Lane& lane, uint64_t from, uint64_t to, std::vector<RollBar>& bars) {
    const std::vector<RollNote>& notes = model.notes();
    const RectD area = geometry.notes();
    std::optional<OpenBar> open;
    // The colours wait until here because the track and the loudest velocity may change with each
    // merged note. Without an open bar it does nothing, so the first note and an empty row need no
    // case of their own.
    auto close = [&] {
        if (!open) return;
        RollBar& bar = open->bar;
        const RollTrack* track = model.track(bar.track);
        const int colour = track ? track->colour : 0;
        bar.fill = noteFill(colour, open->velocity);
        bar.edge = noteEdge(colour);
        // Far outside the area a bar needs no more than to reach past its edges.
        const double left = std::max(bar.rect.x, area.x - 2);
        const double right = std::min(bar.rect.right(), area.right() + 2);
        // Clipped only on closing, so that the test for narrow bars sees the full width.
        bar.rect.x = left;
        bar.rect.w = std::max(0.0, right - left);
        bars.push_back(bar);
        open.reset();
    };
    double rowTop = 0, rowHeight = 0;
    // x = origin + tick * scale, kept at hand for the inner loop.
    const double scale = geometry.viewport().pixelsPerTick;
    const double origin = geometry.x(0);
    const bool someHidden = !state.hiddenTracks.empty();
    model.index().forEachIn(lane, notes, from, to, [&](uint32_t i) {
        const RollNote& note = notes[i];
        if (someHidden && state.hidden(note.track)) return;
        // The notes of a lane share one row, so its place is taken from the first note shown; a
        // height of 0 means not yet taken.
        if (rowHeight == 0) {
            const RectD first = geometry.noteRect(note);
            rowTop = first.y;
            rowHeight = first.h;
        }
        const double left = origin + double(note.startTick) * scale;
        const double right = origin + double(RollIndex::soundingEnd(note)) * scale;
        const double firstColumn = std::floor(left);
        // A bar from 10.2 to 11.1 has the end column 12, so a thin note at 12.6 joins it and one
        // at 13 does not. Two wide notes stay apart even where they overlap.
        if (open && firstColumn <= open->endColumn &&
            (narrow(right - left) || narrow(open->bar.rect.w))) {
            RollBar& bar = open->bar;
            // The larger edge counts, as a short note may end inside the bar.
            bar.rect.w = std::max(bar.rect.right(), right) - bar.rect.x;
            ++bar.notes;
            open->endColumn = std::max(open->endColumn, std::ceil(right));
            open->velocity = std::max(open->velocity, int(note.velocity));
            // A running majority vote, without a count per track: tracks 1, 2, 2 take the votes
            // from 1 to 0 and then below, which hands the bar to track 2. A track with more than
            // half of the notes is sure to win.
            if (note.track == bar.track)
                ++open->votes;
            else if (--open->votes < 0) {
                bar.track = note.track;
                open->votes = 1;
            }
            return;
        }
        close();
        // Even a note without width fills a column: at 10.0 the end column is 11, where rounding
        // up the right edge alone would give 10.
        open = OpenBar{{{left, rowTop, right - left, rowHeight}, {}, {}, i, 1, note.track},
                       std::max(firstColumn + 1, std::ceil(right)),
                       1,
                       note.velocity};
    });
    // No further note comes to close the last bar.
    close();
}

void buildScene(const RollModel& model, const RollGeometry& geometry, const RollState& state,
                const TextWidth& measure, RollScene& scene, SceneNotes notes) {
    // The vectors keep their room from the last picture.
    scene.keys.clear();
    scene.drums.clear();
    scene.grid.clear();
    scene.rulerLabels.clear();
    scene.textLabels.clear();
    scene.bars.clear();
    scene.legend.clear();
    scene.cursorX.reset();
    scene.width = geometry.viewport().width;
    scene.height = geometry.viewport().height;
    scene.rulerArea = geometry.ruler();
    scene.textArea = geometry.texts();
    scene.gutterArea = geometry.gutter();
    scene.notesArea = geometry.notes();
    scene.legendArea = geometry.legend();
    scene.noNotes = model.notes().empty();
    addRows(geometry, scene);
    addDrumRows(model, geometry, scene);
    addMeasures(model, geometry, scene);
    addTimes(model, geometry, scene);
    addTexts(model, geometry, state, measure, scene);
    if (notes == SceneNotes::Bars) addBars(model, geometry, state, scene);
    // Outside the notes area cursorX stays empty, as reset above; the right edge itself still
    // counts as inside.
    if (state.cursorMs) {
        const double x = geometry.x(model.clock().tickAt(*state.cursorMs));
        if (x >= scene.notesArea.x && x <= scene.notesArea.right()) scene.cursorX = x;
    }
    addLegend(model, state, measure, scene);
}

}  // namespace app
