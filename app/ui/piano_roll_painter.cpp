/*
 * Draws a laid-out piano roll scene with a QPainter, for whatever device the painter is on, and
 * also renders a whole song into an image or a PNG file. The positions come from the core's
 * RollScene; the functions here choose colours, fonts and small pixel offsets. paintRollScene
 * calls the part painters in a fixed order, since later parts paint over earlier ones. The text
 * widths given to the layout should come from the same font that is then used for painting, which
 * is why rollPicture takes both from one rollFont.
 */
#include "app/ui/piano_roll_painter.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPixmap>
#include <QPolygonF>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "app/ui/localized.h"

namespace ui {

namespace {

using app::RectD;
namespace colours = app::roll_colours;

// The text offsets in the paint functions are plain pixel numbers chosen apart from this value, so
// they do not move when it changes.
constexpr int kFontPixels = 11;

QColor colourOf(app::Rgb rgb) {
    return QColor(rgb.r, rgb.g, rgb.b);
}

// Whole pixels, so that neighbouring bars neither overlap nor leave seams.
QRect pixels(const RectD& r) {
    // The edges are rounded, not the width. A bar from 10.4 to 15.6 covers pixels 10 to 15, and a
    // neighbour starting at 15.6 begins at 16.
    const int left = int(std::lround(r.x));
    const int top = int(std::lround(r.y));
    // Keeps very short notes visible: from 10.1 to 10.3 both edges round to 10, and the bar is
    // widened to one pixel.
    const int right = std::max(left + 1, int(std::lround(r.right())));
    const int bottom = std::max(top + 1, int(std::lround(r.bottom())));
    return QRect(left, top, right - left, bottom - top);
}

QRectF exact(const RectD& r) {
    return QRectF(r.x, r.y, r.w, r.h);
}

// A filled rectangle one pixel high instead of a drawn line, so the painter's pen stays untouched.
// The y is floored: 20.7 fills pixel row 20.
void hline(QPainter& p, double x1, double x2, double y, app::Rgb colour) {
    p.fillRect(QRectF(x1, std::floor(y), x2 - x1, 1), colourOf(colour));
}

void vline(QPainter& p, double x, double y1, double y2, app::Rgb colour) {
    p.fillRect(QRectF(std::floor(x), y1, 1, y2 - y1), colourOf(colour));
}

void paintRows(QPainter& p, const app::RollScene& scene) {
    p.fillRect(exact(scene.notesArea), colourOf(colours::kBackground));
    for (const app::KeyRow& row : scene.keys) {
        if (row.black) p.fillRect(pixels(row.rect), colourOf(colours::kBlackKeyRow));
        hline(p, row.rect.x, row.rect.right(), row.rect.bottom(),
              row.octave ? colours::kOctaveLine : colours::kRowLine);
    }
    // The shade follows the drum's key number, not its place in the list, so neighbouring rows 36
    // and 38 look alike. paintGutter uses the same test, which keeps a name and its row in one
    // shade.
    for (const app::DrumRow& row : scene.drums)
        p.fillRect(pixels(row.rect),
                   colourOf(row.key % 2 ? colours::kDrumRowAlternate : colours::kDrumRow));
    // Drawn after the rows, whose fills would otherwise hide the vertical lines.
    for (const app::GridLine& line : scene.grid) {
        const bool beat = line.kind == app::GridLine::Kind::Beat;
        vline(p, line.x, scene.notesArea.y, scene.notesArea.bottom(),
              beat ? colours::kBeatLine : colours::kMeasureLine);
    }
}

void paintBars(QPainter& p, const app::RollScene& scene) {
    // Where bars overlap, the one later in the list ends up on top.
    for (const app::RollBar& bar : scene.bars) {
        const QRect r = pixels(bar.rect);
        // Bars big enough get an edge, which also parts repeated notes.
        if (r.width() >= 3 && r.height() >= 4) {
            // The whole bar is filled with the edge colour, then the inside again one pixel
            // smaller on each side. The smallest bar allowed, 3 by 4, keeps an inside of 1 by 2
            // pixels.
            p.fillRect(r, colourOf(bar.edge));
            p.fillRect(r.adjusted(1, 1, -1, -1), colourOf(bar.fill));
        } else {
            // Too small for a border, so one colour has to do; a bar with a note count above 1
            // takes the edge colour to stand out.
            p.fillRect(r, colourOf(bar.notes > 1 ? bar.edge : bar.fill));
        }
    }
}

void paintRuler(QPainter& p, const app::RollScene& scene, const QFont& font) {
    p.fillRect(QRectF(0, 0, scene.width, scene.rulerArea.h), colourOf(colours::kRuler));
    hline(p, 0, scene.width, scene.rulerArea.bottom() - 1, colours::kMeasureLine);
    QFont bold = font;
    bold.setBold(true);
    for (const app::RulerLabel& label : scene.rulerLabels) {
        // The ruler is painted without a clip, so labels that start outside it have to be skipped
        // here.
        if (label.x < scene.rulerArea.x || label.x > scene.rulerArea.right()) continue;
        const bool measures = label.row == app::RulerLabel::Row::Measures;
        // Two rows of labels: a measure at x 200 gets a tick from y 2 to 16 and bold text from x
        // 203 on baseline 13, while the other kind sits lower, with its tick starting at y 30.
        vline(p, label.x, measures ? 2 : 30, measures ? 16 : scene.rulerArea.bottom(),
              colours::kMeasureLine);
        p.setFont(measures ? bold : font);
        p.setPen(colourOf(colours::kRulerText));
        p.drawText(QPointF(label.x + 3, measures ? 13 : 31), QString::fromStdString(label.text));
    }
}

void paintTexts(QPainter& p, const app::RollScene& scene, const QFont& font) {
    if (scene.textArea.h <= 0) return;
    p.save();
    // Keeps long texts from running out of the band; the restore at the end lifts the clip again.
    p.setClipRect(exact(scene.textArea));
    p.fillRect(exact(scene.textArea), colourOf(colours::kBackground));
    QFont marker = font;
    marker.setItalic(true);
    QFont sung = font;
    sung.setBold(true);
    for (const app::TextLabel& label : scene.textLabels) {
        if (label.highlighted) p.fillRect(exact(label.rect), QColor(220, 228, 255));
        vline(p, label.rect.x, label.rect.y + 2, label.rect.bottom() - 2, colours::kMeasureLine);
        // A marker stays italic even when highlighted, whereas the background and text colour
        // follow the highlight alone.
        p.setFont(label.marker ? marker : label.highlighted ? sung : font);
        p.setPen(colourOf(label.highlighted ? colours::kHighlight : colours::kText));
        p.drawText(QPointF(label.rect.x + 3, label.rect.y + 13),
                   QString::fromUtf8(label.text.c_str()));
    }
    hline(p, scene.textArea.x, scene.textArea.right(), scene.textArea.bottom() - 1,
          colours::kRowLine);
    p.restore();
}

// The keys take the right part of the gutter and the labels end 4 pixels before them. With a
// gutter ending at 100 and a keyboard 40 wide, keys start at 60 and labels end at 56. The caller
// sets the clip.
void paintKeyboard(QPainter& p, const app::RollScene& scene, const QFont& font) {
    const double keyboard = scene.gutterArea.right() - app::kKeyboardWidth;
    const double right = scene.gutterArea.right();
    // front() and back() need a non-empty list. All white keys are one block, parted afterwards by
    // lines.
    if (!scene.keys.empty())
        p.fillRect(QRectF(keyboard, scene.keys.front().rect.y, app::kKeyboardWidth,
                          scene.keys.back().rect.bottom() - scene.keys.front().rect.y),
                   colourOf(colours::kWhiteKey));
    QFont bold = font;
    bold.setBold(true);
    for (const app::KeyRow& row : scene.keys) {
        if (row.black) {
            // The border between two white keys runs through the middle of the black key's row. It
            // is drawn first, so that the shorter black key covers its left part.
            hline(p, keyboard, right, row.rect.y + row.rect.h / 2, colours::kOctaveLine);
            p.fillRect(QRectF(keyboard, row.rect.y, app::kKeyboardWidth * app::kBlackKeyLength,
                              row.rect.h),
                       colourOf(colours::kBlackKey));
        } else if (app::whiteKeyBelowIsWhite(row.key)) {
            // Without a black key between two white ones, the border lies on the edge of the row
            // itself.
            hline(p, keyboard, right, row.rect.bottom(), colours::kOctaveLine);
        }
        if (row.octave) hline(p, 0, right, row.rect.bottom(), colours::kOctaveLine);
        if (row.label.empty()) continue;
        p.setFont(row.octave ? bold : font);
        p.setPen(colourOf(colours::kKeyText));
        // The box is 16 pixels high whatever the row height, centred on the row: a row at y 100
        // with height 10 gives a box from 97 to 113.
        p.drawText(QRectF(0, row.rect.y + row.rect.h / 2 - 8, keyboard - 4, 16),
                   Qt::AlignRight | Qt::AlignVCenter, QString::fromLatin1(row.label.c_str()));
    }
}

void paintGutter(QPainter& p, const app::RollScene& scene, const QFont& font) {
    p.save();
    p.setClipRect(exact(scene.gutterArea));
    p.fillRect(exact(scene.gutterArea), colourOf(colours::kGutter));
    paintKeyboard(p, scene, font);
    // paintKeyboard may leave the bold font set.
    p.setFont(font);
    for (const app::DrumRow& row : scene.drums) {
        p.fillRect(QRectF(0, row.rect.y, scene.gutterArea.w, row.rect.h),
                   colourOf(row.key % 2 ? colours::kDrumRowAlternate : colours::kDrumRow));
        p.setPen(colourOf(colours::kKeyText));
        p.drawText(QRectF(6, row.rect.y, scene.gutterArea.w - 8, row.rect.h),
                   Qt::AlignLeft | Qt::AlignVCenter, QString::fromLatin1(row.name.c_str()));
    }
    // One pixel inside the right edge, as the clip would cut off a line on the edge itself.
    vline(p, scene.gutterArea.right() - 1, scene.gutterArea.y, scene.gutterArea.bottom(),
          colours::kMeasureLine);
    p.restore();
}

void paintCursor(QPainter& p, const app::RollScene& scene) {
    if (!scene.cursorX) return;
    const double x = std::floor(*scene.cursorX);
    const QColor red = colourOf(colours::kCursor);
    // Two pixels wide: a cursor at 50.7 fills columns 49 and 50. The height is the bottom
    // coordinate of the notes, which fits a ruler that starts at y 0.
    p.fillRect(QRectF(x - 1, scene.rulerArea.y, 2, scene.notesArea.bottom()), red);
    // Antialiasing is wanted for the slanted sides of the triangle only; left on, it would blur
    // later fills at fractional positions.
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(red);
    p.drawPolygon(QPolygonF({QPointF(x - 6, 0), QPointF(x + 6, 0), QPointF(x, 8)}));
    p.restore();
}

void paintLegend(QPainter& p, const app::RollScene& scene, const QFont& font) {
    if (scene.legend.empty()) return;
    p.fillRect(exact(scene.legendArea), colourOf(colours::kRuler));
    hline(p, 0, scene.width, scene.legendArea.y, colours::kMeasureLine);
    p.setFont(font);
    for (const app::LegendEntry& entry : scene.legend) {
        const QColor swatch = colourOf(entry.hidden ? colours::kHidden : entry.colour);
        p.fillRect(exact(entry.swatch), swatch);
        p.setPen(colourOf(entry.hidden ? colours::kHidden : colours::kText));
        p.drawText(QPointF(entry.swatch.right() + 6, entry.box.y + 12),
                   QString::fromUtf8(entry.text.c_str()));
        // A hidden entry is struck through from its swatch to the end of its box, besides being
        // drawn in the hidden colour.
        if (entry.hidden)
            hline(p, entry.swatch.x, entry.box.right(), entry.box.y + 8, colours::kHidden);
    }
}

}  // namespace

QFont rollFont(const QFont& base) {
    QFont font = base;
    font.setPixelSize(kFontPixels);
    return font;
}

// The returned function owns its metrics, so it stays usable after the font is gone.
app::TextWidth textWidthOf(const QFont& font) {
    return [metrics = QFontMetricsF(font)](const std::string& text) {
        return metrics.horizontalAdvance(QString::fromUtf8(text.c_str()));
    };
}

// Rows and bars are clipped to the notes area; the ruler, texts and gutter follow and cover
// whatever they overlap. The font and pen are not restored on return, so a caller that goes on
// painting sets its own.
void paintRollScene(QPainter& p, const app::RollScene& scene, const QFont& font) {
    p.fillRect(QRect(0, 0, scene.width, scene.height), colourOf(colours::kBackground));
    p.save();
    p.setClipRect(exact(scene.notesArea));
    paintRows(p, scene);
    paintBars(p, scene);
    p.restore();
    if (scene.noNotes) {
        p.setFont(font);
        p.setPen(colourOf(colours::kText));
        p.drawText(QPointF(scene.notesArea.x + 12, scene.notesArea.y + 20),
                   localized("This song has no notes."));
    }
    paintRuler(p, scene, font);
    paintTexts(p, scene, font);
    paintGutter(p, scene, font);
    p.save();
    // The clip begins at y 0 to let the cursor cross the ruler, and at the left edge of the notes
    // to keep its triangle out of the gutter.
    p.setClipRect(QRectF(scene.notesArea.x, 0, scene.notesArea.w, scene.notesArea.bottom()));
    paintCursor(p, scene);
    p.restore();
    paintLegend(p, scene, font);
}

// The steps depend on each other: the bands need the width and the text measure, the fitted
// viewport needs the bands, and the geometry needs both. A default RollState keeps the picture
// independent of any open window.
QImage rollPicture(const app::RollModel& model, QSize size, const QFont& base) {
    const QFont font = rollFont(base);
    const app::TextWidth measure = textWidthOf(font);
    const app::RollBands bands = app::rollBands(model, size.width(), measure);
    app::RollViewport viewport;
    viewport.width = size.width();
    viewport.height = size.height();
    viewport = app::fitToWindow(model, bands, viewport);
    app::RollScene scene;
    app::buildScene(model, app::RollGeometry(model, viewport, bands), app::RollState{}, measure,
                    scene);
    // A new QImage holds undefined pixels; the background fill at the start of paintRollScene sets
    // them.
    QImage image(size, QImage::Format_RGB32);
    QPainter painter(&image);
    paintRollScene(painter, scene, font);
    return image;
}

// Returns 0 on success and 1 after printing a message to stderr. A QGuiApplication must exist,
// since fonts are used.
int writeRollPicture(const char* song, const char* picture) {
    app::Document document;
    if (!document.open(song)) {
        // errno is read directly after the failed open; another call in between could overwrite
        // it.
        std::fprintf(stderr, "%s: %s\n", song, std::strerror(errno));
        return 1;
    }
    const std::optional<app::RollModel> model = app::loadRollModel(document);
    if (!model) {
        std::fprintf(stderr, "%s: %s\n", song, app::kNotValidMidi);
        return 1;
    }
    const QImage image = rollPicture(*model, kRollPictureSize, QGuiApplication::font());
    // The format is named explicitly, so the file's extension does not decide it.
    if (!image.save(QString::fromLocal8Bit(picture), "PNG")) {
        std::fprintf(stderr, "%s: the picture cannot be written\n", picture);
        return 1;
    }
    return 0;
}

QIcon pianoRollIcon() {
    QPixmap face(32, 32);
    // A new QPixmap is uninitialised, so it has to be cleared before anything is drawn.
    face.fill(Qt::transparent);
    QPainter painter(&face);
    // Three keys at the left, three bars of notes beside them.
    painter.fillRect(QRect(2, 3, 9, 26), QColor(250, 250, 250));
    painter.setPen(QColor(90, 90, 96));
    painter.drawRect(QRect(2, 3, 9, 26));
    // Painted after the outline, so the black keys cover its left edge and reach 6 pixels into the
    // 9 of the white block.
    for (const int y : {6, 15, 24}) painter.fillRect(QRect(2, y, 6, 4), QColor(40, 40, 46));
    painter.fillRect(QRect(13, 5, 10, 5), QColor(0x3b, 0x75, 0xaf));
    painter.fillRect(QRect(19, 14, 11, 5), QColor(0xe3, 0x7b, 0x1c));
    painter.fillRect(QRect(14, 23, 8, 5), QColor(0x3a, 0x92, 0x3a));
    return QIcon(face);
}

}  // namespace ui
