// The window beside a batch conversion: the file at work and an Abort button.
#pragma once

#include <QDialog>

#include "app/core/batch_conversion.h"

class QLabel;

namespace ui {

class BatchProgressWindow : public QDialog, public app::BatchProgress {
    Q_OBJECT
public:
    explicit BatchProgressWindow(QWidget* parent);
    using QDialog::show;
    // Shows the file and lets pending events run, so Abort can be clicked.
    void show(const std::string& line, const std::string& source,
              const std::string& destination) override;
    bool aborted() override { return aborted_; }
    // Abort, Escape and closing the window all stop the run; the window
    // stays until the run has ended.
    void reject() override { aborted_ = true; }

private:
    QLabel* line_;
    QLabel* source_;
    QLabel* destination_;
    bool aborted_ = false;
};

}  // namespace ui
