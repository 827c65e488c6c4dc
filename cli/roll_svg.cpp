/*
 * Turns a laid-out piano roll into SVG text. Both public functions run writePicture, which has the
 * scene built without notes, defines the clip areas and then calls the write functions one layer
 * at a time. SVG paints later elements over earlier ones, so the order of these calls decides what
 * covers what. The notes come straight from the model's index, lane by lane, for the rows the
 * scene holds. All layers append to one SvgWriter, whose text either stays in memory as a whole or
 * leaves for a file in pieces.
 */
#include "cli/roll_svg.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <string_view>

namespace cli {

namespace {

using app::RectD;
using app::Rgb;
namespace colours = app::roll_colours;

constexpr double kCharWidth = 6.4;  // the 11-pixel sans-serif font's average letter
// kCharWidth holds for this size only, and the fixed text offsets below are laid out for it too,
// so they change together.
constexpr int kFontSize = 11;

// Two decimals at most, no trailing zeros: coordinates stay short.
void appendNumber(std::string& out, double value) {
    // Rounding happens once, to whole hundredths, and the digits then come from integers: 3.14159
    // becomes 314 and is written as 3.14.
    const double hundredths = std::round(value * 100);
    // NaN fails every comparison, so the negated test catches it along with the infinities and
    // very large values. None of them may reach the cast below, which is undefined for what
    // int64_t cannot hold.
    if (!(std::fabs(hundredths) < 1e15)) {
        char text[32];
        const int length = std::snprintf(text, sizeof text, "%.2f", hundredths / 100);
        std::string_view s(text, size_t(std::max(0, length)));
        while (s.back() == '0') s.remove_suffix(1);
        if (s.back() == '.') s.remove_suffix(1);
        out += s == "-0" ? "0" : s;
        return;
    }
    const auto n = int64_t(hundredths);
    // The sign is written on its own because the whole part can lose it: -0.5 gives n = -50, whose
    // whole part is 0. A value such as -0.001 rounds to n = 0 and gets no sign.
    if (n < 0) out += '-';
    const uint64_t magnitude = n < 0 ? uint64_t(-n) : uint64_t(n);
    char text[24];
    out.append(text, std::to_chars(text, text + sizeof text, magnitude / 100).ptr);
    // The tens digit is written even when it is 0, the last digit only when it is not: 105
    // hundredths end in .05, 150 in .5, and 200 have no point at all.
    const auto fraction = unsigned(magnitude % 100);
    if (fraction == 0) return;
    out += '.';
    out += char('0' + fraction / 10);
    if (fraction % 10) out += char('0' + fraction % 10);
}

void appendColour(std::string& out, Rgb colour) {
    static constexpr char kDigits[] = "0123456789abcdef";
    // Seven characters without a closing zero, so the append must be given the size. Red 220,
    // green 228, blue 255 come out as #dce4ff.
    const char text[7] = {'#',
                          kDigits[colour.r >> 4 & 15],
                          kDigits[colour.r & 15],
                          kDigits[colour.g >> 4 & 15],
                          kDigits[colour.g & 15],
                          kDigits[colour.b >> 4 & 15],
                          kDigits[colour.b & 15]};
    out.append(text, sizeof text);
}

void appendInteger(std::string& out, int64_t value) {
    // The longest int64_t takes 20 characters with its sign, so to_chars cannot run out of room
    // and its error code needs no check.
    char text[24];
    const auto end = std::to_chars(text, text + sizeof text, value).ptr;
    out.append(text, end);
}

// Makes text fit for an element's content or a double-quoted attribute. Line breaks are dropped
// with the other control characters. The cast to uint8_t matters: where char is signed, the bytes
// of a UTF-8 letter beyond ASCII are negative and would be dropped as well.
std::string escaped(const std::string& text) {
    std::string out;
    for (const char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            default:
                // Control characters have no place in XML.
                if (uint8_t(c) >= 0x20 || c == '\t') out += c;
        }
    }
    return out;
}

// Gathers the picture's text and, with a file, hands it over in pieces, so
// that a song of a million notes needs no picture's worth of memory.
class SvgWriter {
public:
    // Without a file, spill() and flush() do nothing and out grows to the whole picture. A file is
    // only borrowed: it is not closed here.
    explicit SvgWriter(std::FILE* file = nullptr) : file_(file) {}

    // Callers may append markup directly, but it is neither escaped nor checked for size until the
    // next shape is written.
    std::string out;

    // leading: attributes before the geometry, such as a class.
    void rect(const RectD& r, Rgb fill, std::string_view extra = "",
              std::string_view leading = "") {
        // leading and extra go in unescaped and must start with their own blank, as nothing here
        // separates them from their neighbours.
        out += "<rect";
        out += leading;
        number("x", r.x);
        number("y", r.y);
        // SVG treats a negative width or height as an error; a zero one simply draws nothing.
        number("width", std::max(0.0, r.w));
        number("height", std::max(0.0, r.h));
        colour("fill", fill);
        out += extra;
        out += "/>\n";
        spill();
    }
    void line(double x1, double y1, double x2, double y2, Rgb stroke, double width = 1) {
        out += "<line";
        number("x1", x1);
        number("y1", y1);
        number("x2", x2);
        number("y2", y2);
        colour("stroke", stroke);
        number("stroke-width", width);
        out += "/>\n";
        spill();
    }
    void text(double x, double y, const std::string& text, Rgb fill,
              const std::string& extra = "") {
        out += "<text";
        number("x", x);
        number("y", y);
        colour("fill", fill);
        out += extra;
        out += '>';
        // Only the content is escaped; extra is ready-made attribute text.
        out += escaped(text);
        out += "</text>\n";
        spill();
    }
    // Takes the name with its attributes, while close() takes the bare name. Neither spills, so
    // their tags wait for the next shape or for finish().
    void open(const std::string& element) { out += "<" + element + ">\n"; }
    void close(const std::string& name) { out += "</" + name + ">\n"; }

    // Whatever is still gathered goes to the file; false when a write failed.
    bool finish() {
        // Needed after the last element: what is left is usually less than a full piece, which
        // spill() would keep waiting. There is no destructor to send it.
        flush();
        return !failed_;
    }

private:
    // 65536 bytes. The size is checked after a whole element, so a piece can be somewhat longer.
    static constexpr size_t kPiece = size_t(1) << 16;

    // name="value", behind a blank.
    void number(std::string_view name, double value) {
        attributeName(name);
        appendNumber(out, value);
        out += '"';
    }
    void colour(std::string_view name, Rgb value) {
        attributeName(name);
        appendColour(out, value);
        out += '"';
    }
    void attributeName(std::string_view name) {
        out += ' ';
        out += name;
        out += "=\"";
    }

    void spill() {
        if (file_ && out.size() >= kPiece) flush();
    }
    void flush() {
        if (!file_ || out.empty()) return;
        // A failure is remembered and the text dropped all the same, so drawing carries on without
        // checks and finish() reports it at the end.
        if (std::fwrite(out.data(), 1, out.size(), file_) != out.size()) failed_ = true;
        out.clear();
    }

    std::FILE* file_;
    bool failed_ = false;
};

// Rows of the keys and the drums, their lines, and the grid over them.
void writeRows(const app::RollScene& scene, SvgWriter& svg) {
    svg.open("g class=\"rows\"");
    for (const app::KeyRow& row : scene.keys) {
        // Only black keys get a rect; a white key's row is the background showing through.
        if (row.black) svg.rect(row.rect, colours::kBlackKeyRow);
        svg.line(row.rect.x, row.rect.bottom(), row.rect.right(), row.rect.bottom(),
                 row.octave ? colours::kOctaveLine : colours::kRowLine);
    }
    // The shade follows the parity of the drum's key, not its place in the list. writeGutter uses
    // the same rule, so a row has one shade across the picture.
    for (size_t i = 0; i < scene.drums.size(); ++i)
        svg.rect(scene.drums[i].rect,
                 scene.drums[i].key % 2 ? colours::kDrumRowAlternate : colours::kDrumRow);
    svg.close("g");
    svg.open("g class=\"grid\"");
    for (const app::GridLine& line : scene.grid) {
        // Beat lines start 18 below the ruler's top, and lines of other kinds at the top itself.
        const bool measure = line.kind != app::GridLine::Kind::Beat;
        svg.line(line.x, scene.rulerArea.y + (measure ? 0 : 18), line.x, scene.notesArea.bottom(),
                 measure ? colours::kMeasureLine : colours::kBeatLine);
    }
    svg.close("g");
}

void writeNotes(const app::RollModel& model, const app::RollGeometry& geometry,
                const app::RollScene& scene, const app::RollState& state, SvgWriter& svg) {
    svg.open("g class=\"notes\" clip-path=\"url(#notes-area)\"");
    // Exactly the notes that sound in the picture's time, none that only touch its edges.
    const double first = geometry.viewport().firstTick;
    const double last = geometry.tickAt(geometry.notes().right());
    // Whole ticks around the visible range. Negative values are raised to 0 before the cast, which
    // is undefined for them.
    const auto from = uint64_t(std::max(0.0, std::floor(first)));
    // The small allowance absorbs rounding noise: a right edge computed as 1920.0000001 gives
    // 1920, where a bare ceil would give 1921 and take in one tick too many.
    const auto to = uint64_t(std::max(0.0, std::ceil(last - 1e-6)));
    // Declared outside the lambda so that their memory is reused from note to note.
    std::string edge, attributes;
    auto writeLane = [&](const app::RollIndex::Lane& lane) {
        model.index().forEachIn(lane, model.notes(), from, to, [&](uint32_t i) {
            const app::RollNote& note = model.notes()[i];
            if (state.hidden(note.track)) return;
            const app::RollTrack* track = model.track(note.track);
            // A note whose track the model does not find is drawn in colour 0.
            const int colour = track ? track->colour : 0;
            edge = " stroke=\"";
            appendColour(edge, app::noteEdge(colour));
            edge += "\" stroke-width=\"0.6\"";
            attributes = " class=\"note\" data-track=\"";
            appendInteger(attributes, note.track);
            attributes += "\" data-channel=\"";
            // The channel is counted from 0 in the note and from 1 in the picture, so 9 is written
            // as 10.
            appendInteger(attributes, note.channel + 1);
            attributes += "\" data-key=\"";
            appendInteger(attributes, note.key);
            attributes += "\" data-velocity=\"";
            appendInteger(attributes, note.velocity);
            attributes += '"';
            svg.rect(geometry.noteRect(note), app::noteFill(colour, note.velocity), edge,
                     attributes);
        });
    };
    // Only keys and drums with a row in the scene have their lanes read. Drum notes come after all
    // key notes.
    for (const app::KeyRow& row : scene.keys) writeLane(model.index().keyLane(row.key));
    for (const app::DrumRow& row : scene.drums)
        writeLane(model.index().drumLane(size_t(model.index().drumLaneOf(row.key))));
    svg.close("g");
}

void writeRuler(const app::RollScene& scene, SvgWriter& svg) {
    svg.open("g class=\"ruler\"");
    // The strip starts at x = 0 and so also covers the corner above the gutter.
    svg.rect({0, 0, double(scene.width), scene.rulerArea.h}, colours::kRuler);
    svg.line(0, scene.rulerArea.bottom(), scene.width, scene.rulerArea.bottom(),
             colours::kMeasureLine);
    for (const app::RulerLabel& label : scene.rulerLabels) {
        const bool measures = label.row == app::RulerLabel::Row::Measures;
        // This group has no clip path, so labels outside the ruler have to be left out here.
        if (label.x < scene.rulerArea.x || label.x > scene.rulerArea.right()) continue;
        // Two rows of labels share the ruler: measures have their tick from 2 to 16 and their text
        // at 13, the others start at 30 with text at 31.
        svg.line(label.x, measures ? 2 : 30, label.x, measures ? 16 : scene.rulerArea.bottom(),
                 colours::kMeasureLine);
        svg.text(label.x + 3, measures ? 13 : 31, label.text, colours::kRulerText,
                 measures ? " font-weight=\"bold\"" : "");
    }
    svg.close("g");
}

void writeTexts(const app::RollScene& scene, SvgWriter& svg) {
    if (scene.textArea.h <= 0) return;
    svg.open("g class=\"texts\" clip-path=\"url(#text-area)\"");
    for (const app::TextLabel& label : scene.textLabels) {
        // Drawn before the line and the text so that it lies behind them.
        if (label.highlighted) svg.rect(label.rect, {220, 228, 255});
        svg.line(label.rect.x, label.rect.y + 2, label.rect.x, label.rect.bottom() - 2,
                 colours::kMeasureLine);
        svg.text(label.rect.x + 3, label.rect.y + 13, label.text,
                 label.highlighted ? colours::kHighlight : colours::kText,
                 label.marker ? " class=\"marker\" font-style=\"italic\"" : " class=\"syllable\"");
    }
    svg.close("g");
}

// The names of the keys and drums at the left, over a small keyboard.
void writeGutter(const app::RollScene& scene, SvgWriter& svg) {
    svg.open("g class=\"keys\" clip-path=\"url(#gutter-area)\"");
    svg.rect(scene.gutterArea, colours::kGutter);
    // The keyboard has a fixed width and ends at the gutter's right edge; the labels get what
    // remains to its left.
    const double keyboard = scene.gutterArea.right() - app::kKeyboardWidth;
    // One white rectangle serves all white keys, from the top of the first row to the bottom of
    // the last, so the rows must be ordered downwards. front() and back() need at least one row.
    if (!scene.keys.empty())
        svg.rect({keyboard, scene.keys.front().rect.y, double(app::kKeyboardWidth),
                  scene.keys.back().rect.bottom() - scene.keys.front().rect.y},
                 colours::kWhiteKey);
    for (const app::KeyRow& row : scene.keys) {
        // A black key over the white ones, the line between two white keys through its middle.
        const double middle = row.rect.y + row.rect.h / 2;
        if (row.black) {
            svg.line(keyboard, middle, scene.gutterArea.right(), middle, colours::kOctaveLine, 0.6);
            svg.rect({keyboard, row.rect.y, app::kKeyboardWidth * app::kBlackKeyLength, row.rect.h},
                     colours::kBlackKey);
        } else if (app::whiteKeyBelowIsWhite(row.key)) {
            svg.line(keyboard, row.rect.bottom(), scene.gutterArea.right(), row.rect.bottom(),
                     colours::kOctaveLine, 0.6);
        }
        // Starts at x = 0, not at the keyboard, so it crosses the labels' part too.
        if (row.octave)
            svg.line(0, row.rect.bottom(), scene.gutterArea.right(), row.rect.bottom(),
                     colours::kOctaveLine);
        if (!row.label.empty())
            svg.text(
                keyboard - 4, row.rect.y + row.rect.h / 2 + 4, row.label, colours::kKeyText,
                " text-anchor=\"end\"" + std::string(row.octave ? " font-weight=\"bold\"" : ""));
    }
    for (const app::DrumRow& row : scene.drums) {
        svg.rect({0, row.rect.y, scene.gutterArea.w, row.rect.h},
                 row.key % 2 ? colours::kDrumRowAlternate : colours::kDrumRow);
        svg.text(6, row.rect.y + row.rect.h / 2 + 4, row.name, colours::kKeyText);
    }
    svg.close("g");
}

void writeLegend(const app::RollScene& scene, SvgWriter& svg) {
    if (scene.legend.empty()) return;
    svg.open("g class=\"legend\"");
    svg.rect(scene.legendArea, colours::kRuler);
    for (const app::LegendEntry& entry : scene.legend) {
        // A hidden track keeps its entry, with swatch and text both in the hidden colour.
        svg.rect(entry.swatch, entry.hidden ? colours::kHidden : entry.colour,
                 " data-track=\"" + std::to_string(entry.track) + "\"");
        svg.text(entry.swatch.right() + 6, entry.box.y + 12, entry.text,
                 entry.hidden ? colours::kHidden : colours::kText);
    }
    svg.close("g");
}

void writeClip(const std::string& id, const RectD& r, SvgWriter& svg) {
    // The id must match the url(#...) in the group that uses it. Only the rect's shape clips; its
    // black fill is not seen.
    svg.out += "<clipPath id=\"" + id + "\">";
    svg.rect(r, {0, 0, 0});
    svg.out += "</clipPath>\n";
}

}  // namespace

double svgTextWidth(const std::string& utf8) {
    size_t letters = 0;
    // Counts letters, not bytes, by skipping UTF-8 continuation bytes (binary 10xxxxxx): "Für" has
    // 4 bytes but 3 letters, which gives 19.2.
    for (const char c : utf8) letters += (uint8_t(c) & 0xC0) != 0x80;
    return double(letters) * kCharWidth;
}

namespace {

void writePicture(const app::RollModel& model, const app::RollGeometry& geometry,
                  const app::RollState& state, SvgWriter& svg) {
    app::RollScene scene;
    // Labels are measured with svgTextWidth, to suit the font named below. No notes are asked for,
    // as writeNotes fetches them itself.
    app::buildScene(model, geometry, state, svgTextWidth, scene, app::SceneNotes::None);
    const std::string w = std::to_string(scene.width), h = std::to_string(scene.height);
    svg.out += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    svg.open("svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + w + "\" height=\"" + h +
             "\" viewBox=\"0 0 " + w + " " + h +
             "\" font-family=\"DejaVu Sans, Verdana, sans-serif\" font-size=\"" +
             std::to_string(kFontSize) + "\"");
    svg.open("defs");
    writeClip("notes-area", scene.notesArea, svg);
    writeClip("text-area", scene.textArea, svg);
    writeClip("gutter-area", scene.gutterArea, svg);
    svg.close("defs");
    // Must be the first shape drawn, or it would cover the others.
    svg.rect({0, 0, double(scene.width), double(scene.height)}, colours::kBackground,
             " class=\"background\"");
    writeRows(scene, svg);
    writeNotes(model, geometry, scene, state, svg);
    writeRuler(scene, svg);
    writeTexts(scene, svg);
    writeGutter(scene, svg);
    writeLegend(scene, svg);
    if (scene.noNotes)
        svg.text(scene.notesArea.x + 12, scene.notesArea.y + 20, "This song has no notes.",
                 colours::kText);
    svg.close("svg");
}

}  // namespace

std::string rollSvg(const app::RollModel& model, const app::RollGeometry& geometry,
                    const app::RollState& state) {
    SvgWriter svg;
    writePicture(model, geometry, state, svg);
    return svg.out;
}

bool writeRollSvg(const app::RollModel& model, const app::RollGeometry& geometry,
                  const app::RollState& state, std::FILE* file) {
    SvgWriter svg(file);
    writePicture(model, geometry, state, svg);
    // Sends the last piece; the file stays open for the caller.
    return svg.finish();
}

}  // namespace cli
