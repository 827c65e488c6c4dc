/*
 * Asks for the start and end of a cut as typed times and turns them into milliseconds. exchange
 * only moves text between the fields and the dialog; validate parses what exchange last read and
 * is the step that stores new times in values, so it has to run after exchange(false). cutTimeText
 * writes times in a form that parseCutTime reads back.
 */
#include "app/ui/dialogs/cut_dialog.h"

#include <QFormLayout>
#include <QLineEdit>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace ui {

// Accepts seconds or minutes:seconds, each with an optional fraction: "1:30.5" gives 1 * 60 + 30 =
// 90 seconds plus 500, so 90500. Other text, a sign included, gives nothing.
std::optional<long> parseCutTime(const QString& text) {
    static const QRegularExpression form(
        QStringLiteral("^\\s*([0-9]+)(?::([0-9]+))?(?:\\.([0-9]+))?\\s*$"));
    const QRegularExpressionMatch match = form.match(text);
    if (!match.hasMatch()) return std::nullopt;
    // A colon makes the first number minutes; seconds are not limited to 59.
    const bool minutes = match.capturedLength(2) > 0;
    // toLongLong clears its flag when the digits do not fit 64 bits; the pattern alone sets no
    // limit on their number.
    bool minutesOk = true, secondsOk = true;
    const qlonglong first = match.captured(1).toLongLong(&minutesOk);
    const qlonglong seconds = minutes ? match.captured(2).toLongLong(&secondsOk) : first;
    // Padded and cut to three digits: "5" becomes 500, "1239" becomes 123 without rounding, and a
    // missing fraction counts as 0.
    const QString fraction = (match.captured(3) + QStringLiteral("00")).left(3);
    const qlonglong total = (minutes ? first * 60 : 0) + seconds;
    constexpr qlonglong kLargest = 2147483647 / 1000;  // the tools take 32-bit milliseconds
    if (!minutesOk || !secondsOk || first > kLargest || total > kLargest) return std::nullopt;
    return long(total * 1000 + fraction.toInt());
}

// Minutes are not split into hours: 90500 gives "1:30.500" and 3600000 gives "60:00.000".
QString cutTimeText(long milliseconds) {
    return QString::asprintf("%d:%02d.%03ld", int(milliseconds / 60000),
                             int(milliseconds / 1000 % 60), milliseconds % 1000);
}

CutDialog::CutDialog(QWidget* parent, app::CutValues start)
    : ParameterDialog(parent), values(start) {
    setWindowTitle(tr("Cut"));
    start_ = control<QLineEdit>(1018, this);
    end_ = control<QLineEdit>(1019, this);
    auto* form = new QFormLayout;
    form->addRow(tr("&Starttime:"), start_);
    form->addRow(tr("&Endtime:"), end_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(okCancelButtons(this));
    exchange(true);
}

void CutDialog::exchange(bool toControls) {
    if (toControls) {
        // An end before the start stands for no times yet, and both fields begin empty.
        const bool ordered = values.endMs >= values.startMs;
        start_->setText(ordered ? cutTimeText(values.startMs) : QString());
        end_->setText(ordered ? cutTimeText(values.endMs) : QString());
        return;
    }
    startText_ = start_->text();
    endText_ = end_->text();
}

// The start is checked first, so it is the field reported when both are wrong. values changes only
// once both texts have parsed.
Refusal CutDialog::validate() {
    const QString message = tr("Invalid time specified. Time must be seconds or minutes:seconds");
    const std::optional<long> start = parseCutTime(startText_);
    if (!start) return {message, start_};
    const std::optional<long> end = parseCutTime(endText_);
    if (!end) return {message, end_};
    values.startMs = *start;
    values.endMs = *end;
    return {};
}

std::optional<app::CutValues> runCutDialog(QWidget* parent, app::CutValues start) {
    CutDialog dialog(parent, start);
    return runForValues(dialog);
}

}  // namespace ui
