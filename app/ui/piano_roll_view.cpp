/*
 * Keeps a chain of derived state for the document's roll: the model is read from the document, the
 * bands and the viewport are computed from the model and the widget's size, and the scene is built
 * from all of these when it is next asked for. Wheel, keys, menu and the playback timer change the
 * view through changeViewport(), which stores the viewport, marks the scene dirty, sets the scroll
 * bars and requests a repaint. scrollContentsBy() is the way back from the bars to the viewport,
 * and syncingBars_ keeps the two directions from feeding each other. model_ may be empty, so it is
 * checked before it is used.
 */
#include "app/ui/piano_roll_view.h"

#include <QContextMenuEvent>
#include <QCursor>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

#include "app/core/roll_hover.h"
#include "app/ui/localized.h"
#include "app/ui/piano_roll_painter.h"

namespace ui {

namespace {

constexpr int kPlaybackStepMs = 40;  // the cursor moves 25 times a second
constexpr double kZoomStep = 1.25;

// A common wheel reports 120 for a notch, so one notch gives 1.25 and a notch back gives 0.8. As a
// power, the small turns of a fine wheel multiply up to the same zoom: 60 twice is about 1.118 *
// 1.118 = 1.25.
double wheelFactor(int angle) {
    return std::pow(kZoomStep, angle / 120.0);
}

}  // namespace

// font_ has to stay declared before measure_ in the class, because textWidthOf() reads it during
// initialisation. The refresh() at the end reads no song yet, as a widget under construction is
// not visible.
PianoRollView::PianoRollView(app::Document& document, PlaybackClock clock, QWidget* parent)
    : QAbstractScrollArea(parent),
      document_(document),
      clock_(std::move(clock)),
      font_(rollFont(font())),
      measure_(textWidthOf(font_)) {
    setObjectName("pianoRoll");
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    viewport()->setMouseTracking(true);
    // Qt then leaves out erasing the background, so paintEvent() has to cover the viewport itself,
    // also when there is no model.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setMinimumHeight(0);
    connect(&playbackTimer_, &QTimer::timeout, this, &PianoRollView::followPlayback);
    // The timer runs whether or not a song plays; followPlayback() returns early when there is
    // nothing to change.
    playbackTimer_.start(kPlaybackStepMs);
    refresh();
}

// Clearing loaded_ makes hasSong() ask the document instead of the emptied model_, and tells
// showEvent() that it has to load.
void PianoRollView::refresh() {
    model_.reset();
    loaded_ = false;
    if (isVisible()) load();
}

// loaded_ means that reading was tried: it is set even if model_ stays empty, so showing the
// widget again does not read the song once more. The state is replaced because hidden tracks,
// cursor and highlight belong to the former song.
void PianoRollView::load() {
    model_ = app::loadRollModel(document_);
    loaded_ = true;
    state_ = app::RollState{};
    fitted_ = true;
    relayout();
}

// The bands are computed from the model with a text measure, so changed texts need a new layout
// and not just a repaint.
void PianoRollView::refreshTexts() {
    if (!model_) return;
    model_->showTexts(document_);
    relayout();
}

void PianoRollView::showEvent(QShowEvent* event) {
    if (!loaded_) load();
    QAbstractScrollArea::showEvent(event);
}

// Needs a model: model_ is dereferenced unchecked, so callers test it first.
app::RollGeometry PianoRollView::geometry() const {
    return app::RollGeometry(*model_, viewport_, bands_);
}

// Several changes between two paints cost one build this way. Without a model the result is
// whatever was built last, so callers that depend on the content check model_ before.
const app::RollScene& PianoRollView::scene() {
    if (sceneDirty_ && model_) {
        app::buildScene(*model_, geometry(), state_, measure_, scene_);
        sceneDirty_ = false;
    }
    return scene_;
}

// The bands and the viewport for the window's size.
void PianoRollView::relayout() {
    if (!model_) {
        viewport()->update();
        return;
    }
    const QSize size = viewport()->size();
    bands_ = app::rollBands(*model_, size.width(), measure_);
    app::RollViewport next = viewport_;
    next.width = size.width();
    next.height = size.height();
    // A fitted view gets a new zoom for the new size; otherwise zoom and scroll position are kept,
    // and only the clamping below may move the view.
    if (fitted_) next = app::fitToWindow(*model_, bands_, next);
    changeViewport(app::clampScroll(*model_, bands_, next));
}

// Stores the viewport as given, without clamping: callers pass the result of app::clampScroll() or
// of one of the app zoom functions. The parameter hides the inherited viewport(), hence
// this->viewport() below.
void PianoRollView::changeViewport(const app::RollViewport& viewport) {
    viewport_ = viewport;
    sceneDirty_ = true;
    updateScrollBars();
    this->viewport()->update();
}

void PianoRollView::updateScrollBars() {
    if (!model_) return;
    // Setting a bar's value makes the scroll area call scrollContentsBy() at once. Without the
    // flag that call would write the rounded bar values back into viewport_ and clear fitted_
    // halfway through.
    syncingBars_ = true;
    const app::ScrollRange across = app::horizontalRange(*model_, bands_, viewport_);
    horizontalScrollBar()->setRange(0, across.maximum);
    horizontalScrollBar()->setPageStep(std::max(1, across.page));
    horizontalScrollBar()->setSingleStep(std::max(1, across.page / 20));
    // The bar counts whole pixels while firstTick is kept finer: at 0.05 pixels per tick, tick
    // 1925 is pixel 96.25 and the bar shows 96, which read back would be tick 1920.
    horizontalScrollBar()->setValue(int(std::lround(
        std::min(viewport_.firstTick * viewport_.pixelsPerTick, double(across.maximum)))));
    const app::ScrollRange down = app::verticalRange(*model_, bands_, viewport_);
    verticalScrollBar()->setRange(0, down.maximum);
    verticalScrollBar()->setPageStep(std::max(1, down.page));
    verticalScrollBar()->setSingleStep(std::max(1, int(viewport_.keyHeight * 3)));
    verticalScrollBar()->setValue(int(std::lround(std::min(viewport_.top, double(down.maximum)))));
    syncingBars_ = false;
}

// Reads the bars' absolute values instead of the deltas. The bars already stand where the user put
// them, so viewport_ is set here directly and not through changeViewport(), which would write them
// again.
void PianoRollView::scrollContentsBy(int, int) {
    if (syncingBars_ || !model_) return;
    app::RollViewport next = viewport_;
    next.firstTick = horizontalScrollBar()->value() / viewport_.pixelsPerTick;
    next.top = verticalScrollBar()->value();
    fitted_ = false;
    viewport_ = app::clampScroll(*model_, bands_, next);
    sceneDirty_ = true;
    viewport()->update();
}

void PianoRollView::scrollBy(double pixelsRight, double pixelsDown) {
    if (!model_) return;
    app::RollViewport next = viewport_;
    next.firstTick += pixelsRight / viewport_.pixelsPerTick;
    next.top += pixelsDown;
    fitted_ = false;
    changeViewport(app::clampScroll(*model_, bands_, next));
}

// Keys and menu entries bring no position of their own, so their zoom uses the mouse if it is over
// the viewport and the centre if not. The wheel passes its event's position instead.
QPoint PianoRollView::anchor() const {
    const QPoint mouse = viewport()->mapFromGlobal(QCursor::pos());
    return viewport()->rect().contains(mouse) ? mouse : viewport()->rect().center();
}

void PianoRollView::zoomTime(double factor) {
    if (!model_) return;
    // Otherwise the next relayout() would replace the user's zoom with the fitted one.
    fitted_ = false;
    changeViewport(app::zoomTime(*model_, bands_, viewport_, factor, anchor().x()));
}

void PianoRollView::zoomPitch(double factor) {
    if (!model_) return;
    fitted_ = false;
    changeViewport(app::zoomPitch(*model_, bands_, viewport_, factor, anchor().y()));
}

void PianoRollView::fitToWindow() {
    fitted_ = true;
    relayout();
}

void PianoRollView::setTrackHidden(int32_t track, bool hidden) {
    state_.setHidden(track, hidden);
    sceneDirty_ = true;
    viewport()->update();
}

void PianoRollView::followPlayback() {
    if (!model_) return;
    uint32_t elapsed = 0;
    // An unset clock counts as not playing. The first step after playback ends removes cursor and
    // highlight; later ones return at once, so an idle roll is not redrawn 25 times a second.
    if (!clock_ || !clock_(document_, elapsed)) {
        if (!state_.cursorMs && state_.highlight.empty()) return;
        state_.cursorMs.reset();
        state_.highlight.clear();
        sceneDirty_ = true;
        viewport()->update();
        return;
    }
    const std::vector<app::TextItem>& items = document_.textItems();
    // A song played again from its start begins its syllables anew.
    if (!state_.highlight.empty() && elapsed < items[size_t(state_.highlight.first())].time)
        state_.highlight.clear();
    state_.highlight.step(items, elapsed);
    state_.cursorMs = elapsed;
    app::RollViewport next = viewport_;
    next.firstTick = app::followedFirstTick(geometry(), model_->clock().tickAt(elapsed));
    // As long as the followed tick equals the present one the view stays fitted and still adapts
    // to a resize; once playback scrolls it, it keeps its zoom.
    if (next.firstTick != viewport_.firstTick) fitted_ = false;
    // Called even when the view did not scroll, because the cursor has moved and the scene has to
    // be built again.
    changeViewport(app::clampScroll(*model_, bands_, next));
}

// ---- events ------------------------------------------------------------------------

void PianoRollView::paintEvent(QPaintEvent*) {
    QPainter painter(viewport());
    if (!model_) {
        painter.fillRect(viewport()->rect(), palette().window());
        return;
    }
    paintRollScene(painter, scene(), font_);
}

void PianoRollView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    relayout();
}

void PianoRollView::wheelEvent(QWheelEvent* event) {
    const QPoint angle = event->angleDelta();
    const Qt::KeyboardModifiers keys = event->modifiers();
    if (keys & Qt::ControlModifier) {
        // Some platforms report a vertical wheel on the x axis while a modifier is held, so the
        // axis that turned is taken.
        const int turn = angle.y() != 0 ? angle.y() : angle.x();
        if (!model_) return;
        fitted_ = false;
        const QPointF at = event->position();
        changeViewport((keys & Qt::ShiftModifier)
                           ? app::zoomPitch(*model_, bands_, viewport_, wheelFactor(turn), at.y())
                           : app::zoomTime(*model_, bands_, viewport_, wheelFactor(turn), at.x()));
    } else if ((keys & Qt::ShiftModifier) || angle.x() != 0) {
        const int turn = angle.x() != 0 ? angle.x() : angle.y();
        // Turning the wheel towards the user gives a negative angle and moves the view later in
        // the song. A notch is three single steps: with a page of 800 pixels the step is 40 and
        // the notch 120.
        scrollBy(-turn / 120.0 * horizontalScrollBar()->singleStep() * 3, 0);
    } else {
        scrollBy(0, -angle.y() / 120.0 * verticalScrollBar()->singleStep());
    }
    event->accept();
}

void PianoRollView::keyPressEvent(QKeyEvent* event) {
    const bool pitch = event->modifiers() & Qt::ControlModifier;
    // A page is 80 percent of the width, so a fifth of the old view stays visible: at 1000 pixels
    // Page Down moves 800 and an arrow key 100.
    const double page = viewport()->width() * 0.8;
    switch (event->key()) {
        case Qt::Key_Plus:
        // On many keyboards plus is the shifted equals key, so zooming in works without Shift.
        case Qt::Key_Equal:
            return pitch ? zoomPitch(kZoomStep) : zoomTime(kZoomStep);
        case Qt::Key_Minus:
            return pitch ? zoomPitch(1 / kZoomStep) : zoomTime(1 / kZoomStep);
        case Qt::Key_0:
            return fitToWindow();
        case Qt::Key_Left:
            return scrollBy(-page / 8, 0);
        case Qt::Key_Right:
            return scrollBy(page / 8, 0);
        case Qt::Key_Up:
            return scrollBy(0, -verticalScrollBar()->singleStep());
        case Qt::Key_Down:
            return scrollBy(0, verticalScrollBar()->singleStep());
        case Qt::Key_PageUp:
            return scrollBy(-page, 0);
        case Qt::Key_PageDown:
            return scrollBy(page, 0);
        case Qt::Key_Home:
            // A distance meant to overshoot the song; the clamping in scrollBy() stops the view at
            // the start, and for End at the other limit.
            return scrollBy(-1e12, 0);
        case Qt::Key_End:
            return scrollBy(1e12, 0);
        default:
            QAbstractScrollArea::keyPressEvent(event);
    }
}

void PianoRollView::mouseMoveEvent(QMouseEvent* event) {
    showHover(event->position().toPoint());
    QAbstractScrollArea::mouseMoveEvent(event);
}

// The signal goes out only when the text differs from the last one, as mouse moves arrive far more
// often than the note changes. No model or no note gives an empty text, which clears the message.
void PianoRollView::showHover(const QPoint& at) {
    QString text;
    if (model_)
        if (const auto note = app::noteAt(*model_, geometry(), state_, at.x(), at.y()))
            text = QString::fromUtf8(
                app::noteDescription(*model_, *note, localized(app::kNoteDescription).toStdString())
                    .c_str());
    if (text == hover_) return;
    hover_ = text;
    emit statusMessage(text);
}

// No mouse move reports that the pointer has left, so the message is cleared here. Emptying hover_
// also lets the same note be announced again on return.
void PianoRollView::leaveEvent(QEvent* event) {
    if (!hover_.isEmpty()) {
        hover_.clear();
        emit statusMessage(QString());
    }
    QAbstractScrollArea::leaveEvent(event);
}

void PianoRollView::mousePressEvent(QMouseEvent* event) {
    if (model_ && event->button() == Qt::LeftButton) {
        const QPointF at = event->position();
        // Asking through scene() tests the click against a legend that is up to date, even if a
        // change has not been painted yet.
        if (const auto track = app::legendTrackAt(scene(), at.x(), at.y()))
            return setTrackHidden(*track, !state_.hidden(*track));
    }
    QAbstractScrollArea::mousePressEvent(event);
}

void PianoRollView::contextMenuEvent(QContextMenuEvent* event) {
    if (!model_) return;
    QMenu menu(this);
    menu.setObjectName("pianoRollMenu");
    menu.addAction(localized("Zoom in time") + "\t+", this, [this] { zoomTime(kZoomStep); });
    menu.addAction(localized("Zoom out time") + "\t-", this, [this] { zoomTime(1 / kZoomStep); });
    menu.addAction(localized("Zoom in pitch") + "\tCtrl++", this, [this] { zoomPitch(kZoomStep); });
    menu.addAction(localized("Zoom out pitch") + "\tCtrl+-", this,
                   [this] { zoomPitch(1 / kZoomStep); });
    menu.addAction(localized("Fit to window") + "\t0", this, [this] { fitToWindow(); });
    // hiddenTracks holds 1 for a hidden track, so the entry appears only while at least one is
    // hidden.
    if (std::find(state_.hiddenTracks.begin(), state_.hiddenTracks.end(), 1) !=
        state_.hiddenTracks.end()) {
        menu.addSeparator();
        menu.addAction(localized("Show all tracks"), this, [this] {
            state_.hiddenTracks.clear();
            sceneDirty_ = true;
            viewport()->update();
        });
    }
    // exec() runs its own event loop, so the playback timer goes on moving the cursor while the
    // menu is open.
    menu.exec(event->globalPos());
}

}  // namespace ui
