/*
 * Edits how note lengths are stretched, by a percentage or by a signed increment, along with a
 * channel and a unit range. The mode and the number live in values and are updated as soon as the
 * user types, clicks an arrow or picks a radio button; showValue() then rewrites the edit field in
 * the form of the current mode. The channel and the two range texts are read only in
 * exchange(false).
 */
#include "app/ui/dialogs/stretch_dialog.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QRegularExpression>
#include <QToolButton>
#include <QVBoxLayout>

namespace ui {
namespace {

// Limits the value in both directions, which also keeps the sums in step() and the conversion in
// valueEdited() within int.
constexpr int kLargestValue = 1000000;

// Two arrow buttons that step the value, like a spin box without its edit.
QWidget* upDownControl(QWidget* parent, const std::function<void(int)>& step) {
    auto* box = control<QWidget>(1085, parent);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (int by : {1, -1}) {
        auto* arrow = new QToolButton(box);
        arrow->setObjectName(by > 0 ? QStringLiteral("up") : QStringLiteral("down"));
        arrow->setArrowType(by > 0 ? Qt::UpArrow : Qt::DownArrow);
        // Holding an arrow down repeats its clicked signal, so the value keeps stepping.
        arrow->setAutoRepeat(true);
        arrow->setFixedSize(18, 11);
        // The function is captured by copy, because the reference may be to a temporary that is
        // gone once the caller's statement ends.
        QObject::connect(arrow, &QToolButton::clicked, box, [step, by] { step(by); });
        layout->addWidget(arrow);
    }
    return box;
}

}  // namespace

StretchDialog::StretchDialog(QWidget* parent, app::StretchValues start)
    : ParameterDialog(parent), values(std::move(start)) {
    setWindowTitle(tr("Stretch note durations"));
    percentage_ = control<QRadioButton>(1084, this, tr("stretch note length by percentage (%)"));
    increment_ = control<QRadioButton>(1089, this, tr("stretch note length by incrementation (+)"));
    value_ = control<QLineEdit>(1086, this);
    channel_ = comboWith(1014, this, allChannelsEntries());
    minUnit_ = control<QLineEdit>(1087, this);
    maxUnit_ = control<QLineEdit>(1088, this);

    auto* valueRow = new QHBoxLayout;
    valueRow->addWidget(value_);
    valueRow->addWidget(upDownControl(this, [this](int by) { step(by); }));
    auto* range = new QHBoxLayout;
    range->addWidget(new QLabel(tr("min. unit:"), this));
    range->addWidget(minUnit_);
    range->addWidget(new QLabel(tr("max. unit:"), this));
    range->addWidget(maxUnit_);
    auto* form = new QFormLayout;
    form->addRow(percentage_);
    form->addRow(increment_);
    form->addRow(valueRow);
    form->addRow(tr("Channel:"), channel_);
    form->addRow(tr("Range:"), range);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(okCancelButtons(this));

    connect(percentage_, &QRadioButton::clicked, this, &StretchDialog::percentageChosen);
    connect(increment_, &QRadioButton::clicked, this, &StretchDialog::incrementChosen);
    // textEdited comes from typing but not from setText(), so showValue() can rewrite the field
    // without calling valueEdited() again.
    connect(value_, &QLineEdit::textEdited, this, &StretchDialog::valueEdited);
    exchange(true);
}

void StretchDialog::exchange(bool toControls) {
    if (toControls) {
        (values.percentage ? percentage_ : increment_)->setChecked(true);
        showValue();
        channel_->setCurrentIndex(values.channel);
        minUnit_->setText(qt(values.minUnit));
        maxUnit_->setText(qt(values.maxUnit));
        return;
    }
    // The mode and the value are not read here, since the handlers have already stored them.
    values.channel = channel_->currentIndex();
    values.minUnit = std8(minUnit_->text());
    values.maxUnit = std8(maxUnit_->text());
}

void StretchDialog::showValue() {
    // The text shows the mode: 150 appears as "150%" in percentage mode and as "+150" in increment
    // mode.
    value_->setText(values.percentage ? QString::asprintf("%d%%", values.value)
                                      : QString::asprintf("%+d", values.value));
    value_->setCursorPosition(int(value_->text().size()));
}

void StretchDialog::step(int by) {
    values.value = std::clamp(values.value + by, -kLargestValue, kLargestValue);
    // Percentages stop at zero, while increments may go down to -kLargestValue.
    if (values.percentage && values.value < 0) values.value = 0;
    showValue();
}

void StretchDialog::percentageChosen() {
    values.percentage = true;
    // A negative increment has no percentage form, so switching turns -20 into 0%; going back does
    // not restore it.
    if (values.value < 0) values.value = 0;
    showValue();
}

void StretchDialog::incrementChosen() {
    values.percentage = false;
    showValue();
}

// A text that reads as a value decides the mode by its "%"; anything else
// stays as typed until it does.
void StretchDialog::valueEdited(const QString& text) {
    // Accepts an optional sign, digits and an optional "%". A lone "-" does not match, which lets
    // the user go on to type "-20".
    static const QRegularExpression form(QStringLiteral("^\\s*([+-]?)([0-9]+)\\s*(%?)\\s*$"));
    const QRegularExpressionMatch match = form.match(text);
    if (!match.hasMatch()) return;
    // Deleting the "%" from "150%" therefore switches to an increment of +150.
    values.percentage = match.capturedLength(3) > 0;
    bool fits = false;
    const qlonglong digits = match.captured(2).toLongLong(&fits);
    // Numbers too long for 64 bits clear fits and get the limit, as do those that fit but exceed
    // it: "2000000" becomes 1000000.
    const int magnitude = fits ? int(std::min<qlonglong>(digits, kLargestValue)) : kLargestValue;
    // The sign counts only for increments: "-20" gives -20, but "-20%" gives 20%.
    const bool negative = match.captured(1) == QLatin1String("-") && !values.percentage;
    values.value = negative ? -magnitude : magnitude;
    (values.percentage ? percentage_ : increment_)->setChecked(true);
    showValue();
}

std::optional<app::StretchValues> runStretchDialog(QWidget* parent, app::StretchValues start) {
    StretchDialog dialog(parent, std::move(start));
    return runForValues(dialog);
}

}  // namespace ui
