// Cut: the start and end time of the part to copy, as minutes:seconds.
#pragma once

#include <optional>

#include "app/core/dialog_values.h"
#include "app/ui/dialogs/dialog_support.h"

class QLineEdit;

namespace ui {

// " 1:30.5 " is 90500; none when the text is no time.
std::optional<long> parseCutTime(const QString& text);
// "1:30.500"
QString cutTimeText(long milliseconds);

class CutDialog : public ParameterDialog {
    Q_OBJECT
public:
    CutDialog(QWidget* parent, app::CutValues start);
    void exchange(bool toControls) override;
    Refusal validate() override;

    app::CutValues values;

private:
    QLineEdit* start_;
    QLineEdit* end_;
    QString startText_, endText_;
};

std::optional<app::CutValues> runCutDialog(QWidget* parent, app::CutValues start);

}  // namespace ui
