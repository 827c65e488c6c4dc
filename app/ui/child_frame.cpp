#include "app/ui/child_frame.h"

#include <QCloseEvent>
#include <QSplitter>

#include "app/core/workspace.h"
#include "app/ui/application_icon.h"

namespace ui {

namespace {
constexpr double kRollShare = 0.58;  // of the window's height, until the user moves the splitter
}

CChildFrame::CChildFrame(CVeluttoView* view, PianoRollView* roll, app::Settings* settings,
                         QWidget* parent)
    : QMdiSubWindow(parent),
      view_(view),
      roll_(roll),
      splitter_(new QSplitter(Qt::Vertical)),
      settings_(settings) {
    setObjectName("childFrame");
    setWindowIcon(applicationIcon());
    splitter_->setObjectName("rollSplitter");
    splitter_->addWidget(view);
    splitter_->addWidget(roll);
    splitter_->setCollapsible(0, false);
    splitter_->setCollapsible(1, true);
    // The roll keeps its height when the window grows; the text takes the rest.
    splitter_->setStretchFactor(0, 1);
    splitter_->setStretchFactor(1, 0);
    connect(splitter_, &QSplitter::splitterMoved, this, &CChildFrame::rollMoved);
    splitter_->installEventFilter(this);
    setWidget(splitter_);
    setAttribute(Qt::WA_DeleteOnClose);
    wanted_ = !settings_ || settings_->pianoRoll;
    roll_->setVisible(wanted_ && roll_->hasSong());
}

void CChildFrame::closeQuietly() {
    quiet_ = true;
    close();
}

void CChildFrame::showRoll(bool shown) {
    wanted_ = shown;
    const bool visible = shown && roll_->hasSong();
    roll_->setVisible(visible);
    if (visible) placeRoll();
    placed_ = visible;
}

void CChildFrame::refresh() {
    roll_->refresh();
    showRoll(wanted_);
}

// The roll at its remembered height, else at its share of the window.
void CChildFrame::placeRoll() {
    const int total = splitter_->height();
    if (total <= 0) return;
    const int remembered = settings_ ? settings_->pianoRollHeight : 0;
    const int height = remembered > 0 ? remembered : int(total * kRollShare);
    const int roll = std::clamp(height, 0, std::max(0, total - 40));
    splitter_->setSizes({total - roll, roll});
}

void CChildFrame::rollMoved() {
    if (!settings_) return;
    const int height = splitter_->sizes().value(1);
    // Pushed down to nothing, the roll is hidden: the toggle shows it again.
    settings_->pianoRoll = height > 0;
    wanted_ = height > 0;
    if (height > 0) settings_->pianoRollHeight = height;
}

// Until the user moves the splitter, the roll keeps its share of the window;
// after that, its height.
bool CChildFrame::eventFilter(QObject* watched, QEvent* event) {
    const bool remembered = settings_ && settings_->pianoRollHeight > 0;
    if (watched == splitter_ && event->type() == QEvent::Resize && roll_->isVisibleTo(this) &&
        (!remembered || !placed_)) {
        placeRoll();
        placed_ = true;
    }
    return QMdiSubWindow::eventFilter(watched, event);
}

void CChildFrame::closeEvent(QCloseEvent* event) {
    bool accept = true;
    if (!quiet_) emit closing(this, accept);
    if (accept) {
        QMdiSubWindow::closeEvent(event);
    } else {
        event->ignore();
    }
}

}  // namespace ui
