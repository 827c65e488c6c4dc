#include "app/ui/velutto_view.h"

#include <QKeyEvent>
#include <QPainter>
#include <QRandomGenerator>
#include <QScrollBar>
#include <algorithm>

namespace ui {

namespace {

const char* const kTruncated = "<<<<<output truncated, view it in a large text editor>>>>\n";

// A light colour that differs between windows.
QColor randomLightColour() {
    auto channel = [] { return 192 + int(QRandomGenerator::global()->bounded(64)); };
    return QColor(channel(), channel(), channel());
}

int measuredWidth(const QFontMetrics& metrics, const QString& line) {
    return metrics.boundingRect(QRect(0, 0, 1 << 20, 1 << 10), Qt::TextExpandTabs, line).width();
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
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    verticalScrollBar()->setSingleStep(kLineHeight);
    connect(&checkTimer_, &QTimer::timeout, this, &CVeluttoView::checkOutsideChange);
    checkTimer_.start(5000);
    connect(&highlightTimer_, &QTimer::timeout, this, &CVeluttoView::highlightTick);
    refresh();
}

QString CVeluttoView::labelOf(const QString& line) {
    const int colon = line.indexOf(':');
    if (colon < 0) return {};
    for (const QChar ch : line) {
        if (ch.isSpace()) continue;
        return ch.isLetter() ? line.left(colon + 1) : QString();
    }
    return {};
}

void CVeluttoView::refresh() {
    // The text is bytes; Latin-1 shows every byte as one character, so the
    // highlight offsets stay character offsets.
    const std::string text = text_(document_);
    fullText_ = QString::fromLatin1(text.data(), qsizetype(text.size()));
    measure();
    viewport()->update();
}

void CVeluttoView::measure() {
    lines_.clear();
    textWidth_ = textHeight_ = 0;
    const QFontMetrics metrics(font());
    qsizetype start = 0;
    while (start < fullText_.size()) {
        qsizetype end = start;
        while (end < fullText_.size() && fullText_[end] != '\n' && fullText_[end] != '\r') ++end;
        QString line = fullText_.mid(start, end - start);
        if (end < fullText_.size() && fullText_[end] == '\r' && end + 1 < fullText_.size() &&
            fullText_[end + 1] == '\n')
            ++end;
        start = end + 1;
        if (textHeight_ > kTruncationHeight) {
            lines_ << QString::fromLatin1(kTruncated).trimmed();
            textWidth_ = std::max(textWidth_, measuredWidth(metrics, lines_.back()));
            textHeight_ += kLineHeight;
            break;
        }
        lines_ << line;
        textWidth_ = std::max(textWidth_, measuredWidth(metrics, line));
        textHeight_ += kLineHeight;
    }
    updateScrollBars();
}

void CVeluttoView::updateScrollBars() {
    const QSize page = viewport()->size();
    const int height = std::min(textHeight_, kScrollLimit);
    verticalScrollBar()->setPageStep(page.height());
    verticalScrollBar()->setRange(0, std::max(0, height - page.height()));
    horizontalScrollBar()->setPageStep(page.width());
    horizontalScrollBar()->setRange(0, std::max(0, textWidth_ - page.width()));
}

void CVeluttoView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    updateScrollBars();
}

void CVeluttoView::paintEvent(QPaintEvent*) {
    QPainter painter(viewport());
    painter.fillRect(viewport()->rect(), background_);
    const int left = -horizontalScrollBar()->value();
    const int top = -verticalScrollBar()->value();
    const int first = std::max(0, -top / kLineHeight);
    const int last = std::min<int>(int(lines_.size()), first + viewport()->height() / kLineHeight + 2);
    for (int i = first; i < last; ++i) {
        const QRect band(left, top + lineTop(i), 1 << 20, kLineHeight);
        painter.setPen(Qt::black);
        painter.drawText(band, Qt::TextExpandTabs | Qt::AlignLeft | Qt::AlignVCenter, lines_[i]);
        const QString label = labelOf(lines_[i]);
        if (label.isEmpty()) continue;
        painter.setPen(Qt::red);
        painter.drawText(band, Qt::TextExpandTabs | Qt::AlignLeft | Qt::AlignVCenter, label);
    }
    drawHighlight(painter, top);
}

void CVeluttoView::drawHighlight(QPainter& painter, int top) {
    if (document_.highlightOffset < 0 || highlight_.empty()) return;
    const auto& items = document_.textItems();
    const QFontMetrics metrics(font());
    painter.setPen(Qt::blue);
    for (int i = highlight_.first(); i <= highlight_.last() && i < int(items.size()); ++i) {
        const app::TextItem& item = items[size_t(i)];
        if (item.length <= 0) continue;
        const int line = document_.highlightLine + item.line;
        if (line < 0 || line >= lines_.size()) continue;
        const qsizetype at = document_.highlightOffset + item.offset;
        const QString word = fullText_.mid(at, item.length);
        // The x position: the width of the line's characters before the item.
        const qsizetype lineStart = fullText_.lastIndexOf('\n', at - 1) + 1;
        const int x = measuredWidth(metrics, fullText_.mid(lineStart, at - lineStart));
        const QRect band(x - horizontalScrollBar()->value(), top + lineTop(line), 1 << 20,
                         kLineHeight);
        painter.drawText(band, Qt::TextExpandTabs | Qt::AlignLeft | Qt::AlignVCenter, word);
    }
}

void CVeluttoView::keyPressEvent(QKeyEvent* event) {
    QScrollBar* vertical = verticalScrollBar();
    QScrollBar* horizontal = horizontalScrollBar();
    switch (event->key()) {
        case Qt::Key_Escape: emit closeRequested(); return;
        case Qt::Key_PageUp: vertical->setValue(vertical->value() - viewport()->height()); return;
        case Qt::Key_PageDown: vertical->setValue(vertical->value() + viewport()->height()); return;
        case Qt::Key_Home: vertical->setValue(0); return;
        case Qt::Key_End: vertical->setValue(vertical->maximum()); return;
        case Qt::Key_Up: vertical->setValue(vertical->value() - kLineHeight); return;
        case Qt::Key_Down: vertical->setValue(vertical->value() + kLineHeight); return;
        case Qt::Key_Left: horizontal->setValue(horizontal->value() - horizontal->singleStep()); return;
        case Qt::Key_Right: horizontal->setValue(horizontal->value() + horizontal->singleStep()); return;
        default: QAbstractScrollArea::keyPressEvent(event);
    }
}

void CVeluttoView::startHighlight() {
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
    if (!clock_ || !clock_(document_, elapsed)) return stopHighlight();
    if (highlight_.step(document_.textItems(), elapsed)) viewport()->update();
}

}  // namespace ui
