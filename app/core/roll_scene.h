// The piano roll's picture for one viewport, as things to draw: rows, grid
// lines, labels, syllables, note bars, the cursor and the legend. The window
// draws it with its painter and the command line writes it as SVG, so both
// show the same picture.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/core/lyric_highlight.h"
#include "app/core/roll_colours.h"
#include "app/core/roll_layout.h"

namespace app {

// A note, or notes that fall into the same pixel columns of one row, as one bar.
struct RollBar {
    RectD rect;
    Rgb fill;
    Rgb edge;
    uint32_t firstNote = 0;  // index into the song's notes
    uint32_t notes = 1;      // how many it stands for
    int32_t track = 0;       // of most of them
};

struct KeyRow {
    RectD rect;  // across the notes area
    int key = 0;
    bool black = false;   // a black key's row, shaded
    bool octave = false;  // a C: its lower edge is the octave line
    std::string label;    // "c4"; empty where the rows are too low for every name
};

// C and F: the key below is white too, so the keyboard draws a line between them.
bool whiteKeyBelowIsWhite(int key);

struct DrumRow {
    RectD rect;
    int key = 0;
    std::string name;  // the library's name of the drum
};

struct GridLine {
    enum class Kind { Measure, Beat, Time };
    double x = 0;
    Kind kind = Kind::Measure;
};

struct RulerLabel {
    enum class Row { Measures, Time };
    double x = 0;
    Row row = Row::Measures;
    std::string text;
};

struct TextLabel {
    RectD rect;  // its place in its row, as wide as its text
    std::string text;
    bool highlighted = false;  // the syllable being sung
    bool marker = false;
};

struct LegendEntry {
    RectD box;  // swatch and text
    RectD swatch;
    std::string text;
    Rgb colour;
    int32_t track = 0;
    bool hidden = false;
};

// What the user changed beside the viewport.
struct RollState {
    std::vector<uint8_t> hiddenTracks;  // by track number; missing ones show
    LyricHighlight highlight;           // over the document's text items
    std::optional<double> cursorMs;     // the playback's song time

    bool hidden(int32_t track) const {
        return track >= 0 && size_t(track) < hiddenTracks.size() && hiddenTracks[size_t(track)];
    }
    void setHidden(int32_t track, bool on);
};

struct RollScene {
    int width = 0, height = 0;
    RectD rulerArea, textArea, gutterArea, notesArea, legendArea;
    std::vector<KeyRow> keys;
    std::vector<DrumRow> drums;
    std::vector<GridLine> grid;
    std::vector<RulerLabel> rulerLabels;
    std::vector<TextLabel> textLabels;
    std::vector<RollBar> bars;
    std::optional<double> cursorX;
    std::vector<LegendEntry> legend;
    bool noNotes = false;
};

// What to build: the window wants bars, the SVG writer writes each note itself.
enum class SceneNotes { Bars, None };

void buildScene(const RollModel& model, const RollGeometry& geometry, const RollState& state,
                const TextWidth& measure, RollScene& scene, SceneNotes notes = SceneNotes::Bars);

// The notes of one row within [from, to) merged as they are drawn: a note
// becomes a bar of its own unless it or the bar before it is too narrow to be
// seen on its own and the two meet in a pixel column.
void mergeRow(const RollModel& model, const RollGeometry& geometry, const RollState& state,
              const RollIndex::Lane& lane, uint64_t from, uint64_t to, std::vector<RollBar>& bars);

}  // namespace app
