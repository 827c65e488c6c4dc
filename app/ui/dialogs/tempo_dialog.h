// Tempo calculator (BPM): the user taps the beat; the dialog lists each
// interval's tempo and shows the average.
#pragma once

#include <cstdint>
#include <functional>

#include "app/core/tempo_calculator.h"
#include "app/ui/dialogs/dialog_support.h"

class QCheckBox;
class QLabel;
class QListWidget;

namespace ui {

// Milliseconds of a steady clock, like the system's tick count.
using TickClock = std::function<uint32_t()>;
uint32_t steadyTicks();

class TempoDialog : public QDialog {
    Q_OBJECT
public:
    explicit TempoDialog(QWidget* parent, TickClock clock = steadyTicks);
    void tap();

protected:
    // A key that reaches the dialog itself counts as a tap.
    void keyPressEvent(QKeyEvent* event) override;

private:
    TickClock clock_;
    app::TempoCalculator calculator_;
    QListWidget* intervals_;
    QLabel* result_;
    QCheckBox* tempoMayChange_;
};

void runTempoDialog(QWidget* parent);

}  // namespace ui
