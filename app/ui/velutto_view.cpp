/*
 * Shows a document's text as lines of fixed height, scrolled by pixels. refresh() fetches the text
 * and measure() cuts it into the line and label tables and the text size; scrolling and painting
 * work from these, so changed text shows only after refresh(). While highlighting runs, a timer
 * asks the playback clock for the song time, and paintEvent() lays the sung spans over lines it
 * has already drawn.
 */
#include "app/ui/velutto_view.h"

#include <QKeyEvent>
#include <QPainter>
#include <QRandomGenerator>
#include <QScrollBar>
#include <algorithm>

#include "app/core/view_layout.h"
#include "app/ui/texts.h"

namespace ui {

namespace {

// A light colour that differs between windows.
QColor randomLightColour() {
    // bounded(64) gives 0 to 63, so a channel lies between 192 and 255, light enough for black,
    // red and blue text.
    auto channel = [] { return 192 + int(QRandomGenerator::global()->bounded(64)); };
    return QColor(channel(), channel(), channel());
}

}  // namespace

CVeluttoView::CVeluttoView(app::Document& document, TextSource text, PlaybackClock clock,
                           QWidget* parent)
    : QAbstractScrollArea(parent),
      document_(document),
      text_(std::move(text)),
      clock_(std::move(clock)),
      background_(randomLightColour()) {
    setObjectName("veluttoView");
    setFocusPolicy(Qt::StrongFocus);
    // Qt then does not clear the viewport before painting, so paintEvent() has to fill all of it.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    lineOption_.setWrapMode(QTextOption::NoWrap);
    lineOption_.setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    verticalScrollBar()->setSingleStep(app::kLineHeight);
    // Signal to signal: the view only announces every five seconds that a check is due, and
    // whoever is connected does it.
    connect(&checkTimer_, &QTimer::timeout, this, &CVeluttoView::checkOutsideChange);
    checkTimer_.start(5000);
    connect(&highlightTimer_, &QTimer::timeout, this, &CVeluttoView::highlightTick);
    // Comes last because measuring needs the text source and the line options set above.
    refresh();
}

void CVeluttoView::refresh() {
    fullText_ = text_(document_);
    measure();
    viewport()->update();
}

int CVeluttoView::lineTop(int line) const {
    return line * app::kLineHeight;
}

void CVeluttoView::measure() {
    const QFontMetrics metrics(font());
    // The truncation counts measured heights; the lines are drawn 16 pixels apart.
    auto height = [&](const std::string&) { return metrics.height(); };
    lines_.clear();
    labels_.clear();
    int widestLabel = 0;  // of the labels a tab follows
    for (const std::string& line : app::visibleLines(fullText_, height)) {
        lines_ << fromCoreText(line).remove('\n');
        // The label length counts UTF-8 bytes, while painting counts QString characters, so the
        // prefix is converted before it is counted: "Größe:" has 8 bytes but 6 characters.
        labels_.push_back(int(fromCoreText(line.substr(0, app::labelLength(line))).size()));
        if (app::tabbedLabelLength(line) > 0)
            widestLabel = std::max(widestLabel,
                                   metrics.horizontalAdvance(lines_.back().left(labels_.back())));
    }
    // Tabs stop behind the widest of them, so that their values stand in one
    // column; a text without such labels keeps the usual tab stops.
    lineOption_.setTabStopDistance(widestLabel > 0
                                       ? widestLabel + 2 * metrics.horizontalAdvance(' ')
                                       : QTextOption().tabStopDistance());
    // The widths can be taken only now, since columnX() expands tabs with the tab stop just set.
    textWidth_ = 0;
    for (int i = 0; i < lines_.size(); ++i)
        textWidth_ = std::max(textWidth_, columnX(i, int(lines_[i].size())));
    textHeight_ = int(lines_.size()) * app::kLineHeight;
    updateScrollBars();
}

int CVeluttoView::columnX(int line, int column) const {
    // A line outside the table measures 0; a column past the line's end gives the width of the
    // whole line.
    if (line < 0 || line >= lines_.size()) return 0;
    return QFontMetrics(font()).horizontalAdvance(lines_[line].left(column), lineOption_);
}

void CVeluttoView::updateScrollBars() {
    const QSize page = viewport()->size();
    // Caps the height that can be scrolled: with a page of 400 pixels the bar ends at 32767 - 400
    // = 32367 at most. A text lower than the page gets the range 0 to 0.
    const int height = std::min(textHeight_, kScrollLimit);
    verticalScrollBar()->setPageStep(page.height());
    verticalScrollBar()->setRange(0, std::max(0, height - page.height()));
    horizontalScrollBar()->setPageStep(page.width());
    horizontalScrollBar()->setRange(0, std::max(0, textWidth_ - page.width()));
}

void CVeluttoView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    // Only the page size changes here; lines never wrap, so a new width needs no new measuring.
    updateScrollBars();
}

void CVeluttoView::paintEvent(QPaintEvent*) {
    QPainter painter(viewport());
    painter.fillRect(viewport()->rect(), background_);
    const int left = -horizontalScrollBar()->value();
    const int top = -verticalScrollBar()->value();
    // Only lines that can be visible are drawn. With 16-pixel lines, scrolled by 40 in a viewport
    // 100 high, first is 40 / 16 = 2 and last is 2 + 6 + 2 = 10, exclusive; the extra two cover
    // lines cut at the top and bottom edges.
    const int first = std::max(0, -top / app::kLineHeight);
    const int last =
        std::min<int>(int(lines_.size()), first + viewport()->height() / app::kLineHeight + 2);
    for (int i = first; i < last; ++i) {
        // The band starts at the text's left edge even when that is scrolled out of sight, so tab
        // stops keep their place.
        const QRectF band(left, top + lineTop(i), 1 << 20, app::kLineHeight);
        painter.setPen(Qt::black);
        painter.drawText(band, lines_[i], lineOption_);
        if (labels_[size_t(i)] == 0) continue;
        painter.setPen(Qt::red);
        // The label is a prefix of the line, drawn again from the same origin with the same
        // options, so the red falls exactly on the black.
        painter.drawText(band, lines_[i].left(labels_[size_t(i)]), lineOption_);
    }
    drawHighlight(painter, top);
}

void CVeluttoView::drawHighlight(QPainter& painter, int top) {
    painter.setPen(Qt::blue);
    for (const app::HighlightSpan& span : app::highlightSpans(fullText_, document_, highlight_)) {
        // Spans are found in the full text, but truncation may have left their line out of the
        // table.
        if (span.line < 0 || span.line >= lines_.size()) continue;
        // The x position: the width of the line's characters before the item.
        const int x = columnX(span.line, int(fromCoreText(span.before).size()));
        const QRectF band(x - horizontalScrollBar()->value(), top + lineTop(span.line), 1 << 20,
                          app::kLineHeight);
        painter.drawText(band, fromCoreText(span.text), lineOption_);
    }
}

void CVeluttoView::keyPressEvent(QKeyEvent* event) {
    QScrollBar* vertical = verticalScrollBar();
    QScrollBar* horizontal = horizontalScrollBar();
    switch (event->key()) {
        case Qt::Key_Escape:
            // Nothing touches the view after this signal, as its receiver may close it.
            emit closeRequested();
            return;
        case Qt::Key_PageUp:
            // The scroll bar clamps values to its range, so the key steps need no bounds checks.
            vertical->setValue(vertical->value() - viewport()->height());
            return;
        case Qt::Key_PageDown:
            vertical->setValue(vertical->value() + viewport()->height());
            return;
        case Qt::Key_Home:
            vertical->setValue(0);
            return;
        case Qt::Key_End:
            vertical->setValue(vertical->maximum());
            return;
        case Qt::Key_Up:
            vertical->setValue(vertical->value() - app::kLineHeight);
            return;
        case Qt::Key_Down:
            vertical->setValue(vertical->value() + app::kLineHeight);
            return;
        case Qt::Key_Left:
            horizontal->setValue(horizontal->value() - horizontal->singleStep());
            return;
        case Qt::Key_Right:
            horizontal->setValue(horizontal->value() + horizontal->singleStep());
            return;
        default:
            QAbstractScrollArea::keyPressEvent(event);
    }
}

void CVeluttoView::startHighlight() {
    // Clears what an earlier run left, so that a restart begins without old highlights.
    stopHighlight();
    if (!document_.textItems().empty()) highlightTimer_.start(100);
}

void CVeluttoView::stopHighlight() {
    highlight_.clear();
    highlightTimer_.stop();
    viewport()->update();
}

void CVeluttoView::highlightTick() {
    uint32_t elapsed = 0;
    // Without a clock, or once the document no longer plays, the highlight ends itself and its
    // timer stops.
    if (!clock_ || !clock_(document_, elapsed)) return stopHighlight();
    // Ticks that change nothing cause no repaint.
    if (highlight_.step(document_.textItems(), elapsed)) viewport()->update();
}

}  // namespace ui
