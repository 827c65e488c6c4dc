/*
 * Turns button clicks and key presses into beats and shows the tempo worked out from them. Both
 * ways end in tap(), which reads the clock, hands the time to the calculator and puts the texts it
 * returns into the list and the result label. The clock is a function given to the constructor, so
 * a caller can supply its own times.
 */
#include "app/ui/dialogs/tempo_dialog.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <chrono>

namespace ui {

uint32_t steadyTicks() {
    using namespace std::chrono;
    // The cast keeps the low 32 bits: the count wraps to 0 after 2^32 ms, about 49.7 days. A
    // difference taken in uint32_t stays right across the wrap.
    return uint32_t(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

TempoDialog::TempoDialog(QWidget* parent, TickClock clock)
    : QDialog(parent), clock_(std::move(clock)) {
    setWindowTitle(tr("Tempo calculator (BPM)"));
    keepCaptionWhole(this);
    auto* text = new QLabel(tr("Click with rhythm or press space at every beat"), this);
    intervals_ = control<QListWidget>(1078, this);
    // The list, Cancel and the check box refuse the focus, so that the space bar keeps going to
    // the click button.
    intervals_->setFocusPolicy(Qt::NoFocus);
    result_ = control<QLabel>(1079, this);
    QFont large = result_->font();
    large.setPointSizeF(large.pointSizeF() * 1.5);
    large.setBold(true);
    result_->setFont(large);
    result_->setMinimumWidth(120);
    auto* click = control<QPushButton>(1077, this, tr("Click at every beat"));
    click->setDefault(true);
    click->setMinimumHeight(48);
    auto* cancel = control<QPushButton>(2, this, tr("Cancel"));
    cancel->setFocusPolicy(Qt::NoFocus);
    tempoMayChange_ = control<QCheckBox>(1080, this, tr("Tempo can changes"));
    tempoMayChange_->setFocusPolicy(Qt::NoFocus);

    auto* grid = new QGridLayout(this);
    grid->addWidget(text, 0, 0, 1, 2);
    grid->addWidget(intervals_, 1, 0, 4, 1);
    grid->addWidget(result_, 1, 1);
    grid->addWidget(click, 2, 1);
    grid->addWidget(tempoMayChange_, 3, 1);
    grid->addWidget(cancel, 4, 1, Qt::AlignBottom);
    connect(click, &QPushButton::clicked, this, &TempoDialog::tap);
    connect(cancel, &QPushButton::clicked, this, &TempoDialog::reject);
    click->setFocus();
}

void TempoDialog::tap() {
    const app::TempoCalculator::Tap tap = calculator_.tap(clock_(), tempoMayChange_->isChecked());
    // The newest interval stands on top; a tap without an entry changes just the result.
    if (tap.entry) intervals_->insertItem(0, fromSongText(*tap.entry));
    result_->setText(fromSongText(tap.result));
}

void TempoDialog::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    // Return and Enter still count as beats, because QDialog clicks the default button for them;
    // Escape rejects.
    if (key == Qt::Key_Escape || key == Qt::Key_Return || key == Qt::Key_Enter) {
        QDialog::keyPressEvent(event);
        return;
    }
    // A key held down repeats, but it is one beat.
    if (!event->isAutoRepeat()) tap();
    event->accept();
}

void runTempoDialog(QWidget* parent) {
    TempoDialog dialog(parent);
    dialog.exec();
}

}  // namespace ui
