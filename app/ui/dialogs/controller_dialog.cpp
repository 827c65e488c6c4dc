/*
 * Collects the settings for generating a run of controller values. The constructor builds the
 * fields and fills them from values; exchange later reads them back into the same structure. Most
 * numbers stay text in both directions, while the controller, direction and loop are list indexes,
 * so the order of those entries is part of their meaning. Nothing here parses the texts or
 * compares the two ends of a range.
 */
#include "app/ui/dialogs/controller_dialog.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace ui {
namespace {

// Null for a number without a name here, which controllerEntry then shows as the bare number.
const char* controllerName(int controller) {
    switch (controller) {
        case 0:
            return "high bank";
        case 1:
            return "wheel";
        case 2:
            return "breath";
        case 4:
            return "foot";
        case 5:
            return "portamento time";
        case 6:
            return "data";
        case 7:
            return "volume";
        case 10:
            return "balance, pan";
        case 11:
            return "expression";
        case 32:
            return "low bank";
        case 64:
            return "hold";
        case 91:
            return "reverb";
        case 93:
            return "chorus";
        case 96:
            return "data increment";
        case 97:
            return "data decrement";
        case 100:
            return "low RPN";
        case 101:
            return "high RPN";
        default:
            return nullptr;
    }
}

// One entry for each number from 0 to 127 in order, so that an entry's index is the controller
// number; exchange relies on this in both directions.
QStringList controllerEntries() {
    QStringList entries;
    for (int controller = 0; controller < 128; ++controller) entries << controllerEntry(controller);
    return entries;
}

// Selects by text rather than by index, as the values hold the number as it is shown. A text that
// matches no entry gives -1 from findText, which leaves the combo with nothing selected.
void setComboText(QComboBox* combo, const std::string& text) {
    combo->setCurrentIndex(combo->findText(fromSongText(text)));
}

}  // namespace

QString controllerEntry(int controller) {
    const char* name = controllerName(controller);
    return name ? QString::asprintf("Control %d (%s)", controller, name)
                : QString::asprintf("Control %d", controller);
}

ControllerDialog::ControllerDialog(QWidget* parent, app::ControllerValues start)
    : ParameterDialog(parent), values(std::move(start)) {
    setWindowTitle(tr("Generate controls"));
    controller_ = comboWith(1019, this, controllerEntries(), true);
    channel_ = comboWith(1020, this, numberEntries(1, 16));
    track_ = comboWith(1021, this, QStringList{tr("any")} + numberEntries(1, 255));
    startMs_ = control<QLineEdit>(1022, this);
    endMs_ = control<QLineEdit>(1023, this);
    stepMs_ = control<QLineEdit>(1024, this);
    rangeLow_ = comboWith(1025, this, numberEntries(0, 127));
    rangeHigh_ = comboWith(1026, this, numberEntries(0, 127));
    initValue_ = comboWith(1027, this, numberEntries(0, 127));
    increment_ = control<QLineEdit>(1028, this);
    random_ = control<QCheckBox>(1029, this, tr("Random"));
    maxRandomStep_ = control<QLineEdit>(1030, this);
    // The stored direction is the position here: 0 increasing, 1 decreasing, 2 random. The loop
    // entries below work alike: 0 none, 1 cycle, 2 up and down.
    direction_ = comboWith(1031, this, {tr("increasing"), tr("decreasing"), tr("random")});
    loop_ = comboWith(1032, this, {tr("no loop"), tr("loop cycle"), tr("loop up and down")});

    auto* grid = new QGridLayout;
    // Lays out one line of the grid: the label in column 0, one field in column 1 and, for a pair
    // such as start and end time, another in column 2.
    auto row = [&](int line, const QString& label, QWidget* first, QWidget* second = nullptr) {
        grid->addWidget(new QLabel(label, this), line, 0);
        grid->addWidget(first, line, 1);
        if (second) grid->addWidget(second, line, 2);
    };
    grid->addWidget(new QLabel(tr("Controller:"), this), 0, 0);
    // Spans both field columns to make room for the long controller names, which the row helper
    // cannot do.
    grid->addWidget(controller_, 0, 1, 1, 2);
    row(1, tr("Channel:"), channel_);
    row(2, tr("Track:"), track_);
    row(3, tr("Time (ms):"), startMs_, endMs_);
    row(4, tr("Step time (ms):"), stepMs_);
    row(5, tr("Value range:"), rangeLow_, rangeHigh_);
    row(6, tr("Init value:"), initValue_);
    row(7, tr("Increment:"), increment_);
    // The check box itself takes the label's place, so this line is also laid out by hand, with
    // its limit in the last column.
    grid->addWidget(random_, 8, 0);
    grid->addWidget(new QLabel(tr("Max:"), this), 8, 1, Qt::AlignRight);
    grid->addWidget(maxRandomStep_, 8, 2);
    row(9, tr("Direction:"), direction_);
    row(10, tr("Loop:"), loop_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(okCancelButtons(this));
    // Needs every field above to exist, since it writes the starting values into them.
    exchange(true);
}

// With toControls set, values goes into the fields; otherwise the fields overwrite values.
void ControllerDialog::exchange(bool toControls) {
    if (toControls) {
        // The number serves directly as the index: controller 7 selects the eighth entry, "Control
        // 7 (volume)".
        controller_->setCurrentIndex(values.controller);
        setComboText(channel_, values.channel);
        startMs_->setText(fromSongText(values.startMs));
        endMs_->setText(fromSongText(values.endMs));
        stepMs_->setText(fromSongText(values.stepMs));
        setComboText(rangeLow_, values.rangeLow);
        setComboText(rangeHigh_, values.rangeHigh);
        setComboText(initValue_, values.initValue);
        increment_->setText(fromSongText(values.increment));
        random_->setChecked(values.random);
        maxRandomStep_->setText(fromSongText(values.maxRandomStep));
        direction_->setCurrentIndex(values.direction);
        loop_->setCurrentIndex(values.loop);
        return;
    }
    // A typed text names a controller only when it is one of the entries.
    values.controller = controller_->findText(controller_->currentText());
    // Takes the shown number, not the index: the channel list starts at 1, so its first entry has
    // index 0 but is stored as "1".
    values.channel = toSongText(channel_->currentText());
    values.startMs = toSongText(startMs_->text());
    values.endMs = toSongText(endMs_->text());
    values.stepMs = toSongText(stepMs_->text());
    values.rangeLow = toSongText(rangeLow_->currentText());
    values.rangeHigh = toSongText(rangeHigh_->currentText());
    values.initValue = toSongText(initValue_->currentText());
    values.increment = toSongText(increment_->text());
    values.random = random_->isChecked();
    values.maxRandomStep = toSongText(maxRandomStep_->text());
    // Indexes again, matching the order in which the constructor lists the entries.
    values.direction = direction_->currentIndex();
    values.loop = loop_->currentIndex();
}

std::optional<app::ControllerValues> runControllerDialog(QWidget* parent,
                                                         app::ControllerValues start) {
    // The start values hold several texts, so they are moved into the dialog rather than copied.
    ControllerDialog dialog(parent, std::move(start));
    return runForValues(dialog);
}

}  // namespace ui
