/*
 * Shows which file is being converted and collects the wish to abort. Each show call updates the
 * labels and handles pending events, during which a click on Abort can reach reject; that sets
 * aborted_, which the caller reads through aborted().
 */
#include "app/ui/dialogs/batch_progress_window.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/ui/dialogs/dialog_support.h"

namespace ui {

BatchProgressWindow::BatchProgressWindow(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QString());
    setWindowFlag(Qt::WindowCloseButtonHint, false);
    line_ = control<QLabel>(1042, this);
    source_ = control<QLabel>(1044, this);
    destination_ = control<QLabel>(1043, this);
    for (QLabel* label : {source_, destination_}) label->setMinimumWidth(420);
    auto* abort = control<QPushButton>(2, this, tr("Abort"));
    connect(abort, &QPushButton::clicked, this, &BatchProgressWindow::reject);
    auto* layout = new QVBoxLayout(this);
    for (QLabel* label : {line_, source_, destination_}) layout->addWidget(label);
    layout->addWidget(abort, 0, Qt::AlignHCenter);
}

void BatchProgressWindow::show(const std::string& line, const std::string& source,
                               const std::string& destination) {
    // After an abort the labels keep the file they named last.
    if (aborted_) return;
    line_->setText(fromSongText(line));
    source_->setText(fromPath(source));
    destination_->setText(fromPath(destination));
    if (!isVisible()) QDialog::show();
    // Draws the new texts at once instead of waiting for a paint event; the 10 ms bound keeps
    // event handling from holding up the run.
    repaint();
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

}  // namespace ui
