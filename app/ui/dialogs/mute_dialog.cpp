/*
 * Lets the user pick tracks and channels to mute and one of four ways of doing it. The constructor
 * builds two multiple-selection lists and a radio group, then fills them from values through
 * exchange(true); exchange(false) copies the other way. The widgets must exist before that first
 * exchange, because it works through the stored pointers.
 */
#include "app/ui/dialogs/mute_dialog.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QRadioButton>
#include <QVBoxLayout>
#include <algorithm>

namespace ui {
namespace {

constexpr int kMostTracks = 255;
// This is a button id within the method group: control 1096 gives 1096 - 1094 = 2, the third
// radio.
constexpr int kDeleteNotes = 2;

QListWidget* selectionList(int id, QWidget* parent, const QStringList& entries) {
    auto* list = control<QListWidget>(id, parent);
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list->addItems(entries);
    list->setMaximumWidth(90);
    return list;
}

}  // namespace

MuteDialog::MuteDialog(QWidget* parent, int trackCount) : ParameterDialog(parent) {
    setWindowTitle(tr("Mute"));
    values.method = kDeleteNotes;
    tracks_ = selectionList(1092, this, numberEntries(1, std::clamp(trackCount, 0, kMostTracks)));
    channels_ = selectionList(1093, this, numberEntries(1, 16));
    auto* methods = new QGroupBox(tr("M&ethod:"), this);
    auto* methodLayout = new QVBoxLayout(methods);
    method_ = new QButtonGroup(this);
    const std::pair<int, QString> radios[] = {{1094, tr("&Delete all events")},
                                              {1095, tr("&Silent (volume 0)")},
                                              {1096, tr("Delete  &notes")},
                                              {1097, tr("Si&lent notes (low velocity)")}};
    for (const auto& [id, text] : radios) {
        auto* radio = control<QRadioButton>(id, methods, text);
        // The group id runs from 0 to 3 and is what values.method holds, so the control ids must
        // stay consecutive and in this order.
        method_->addButton(radio, id - 1094);
        methodLayout->addWidget(radio);
    }
    methodLayout->addStretch();

    auto* tracksLabel = new QLabel(tr("&Tracks:"), this);
    tracksLabel->setBuddy(tracks_);
    auto* channelsLabel = new QLabel(tr("&Channels:"), this);
    channelsLabel->setBuddy(channels_);
    auto* grid = new QGridLayout;
    grid->addWidget(tracksLabel, 0, 0);
    grid->addWidget(channelsLabel, 0, 1);
    grid->addWidget(tracks_, 1, 0);
    grid->addWidget(channels_, 1, 1);
    grid->addWidget(methods, 1, 2);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(okCancelButtons(this));
    exchange(true);
}

void MuteDialog::exchange(bool toControls) {
    if (toControls) {
        method_->button(values.method)->setChecked(true);
        // Tracks are indexed by their number, so row 0 (track 1) reads index 1, while channels
        // below are indexed from zero.
        for (int row = 0; row < tracks_->count(); ++row)
            tracks_->item(row)->setSelected(values.tracks[size_t(row + 1)]);
        for (int row = 0; row < 16; ++row)
            channels_->item(row)->setSelected(values.channels[size_t(row)]);
        return;
    }
    values.method = method_->checkedId();
    // Clearing first also resets index 0 and the tracks beyond the last row, which the loop does
    // not reach.
    values.tracks.fill(false);
    for (int row = 0; row < tracks_->count(); ++row)
        values.tracks[size_t(row + 1)] = tracks_->item(row)->isSelected();
    for (int row = 0; row < 16; ++row)
        values.channels[size_t(row)] = channels_->item(row)->isSelected();
}

std::optional<app::MuteValues> runMuteDialog(QWidget* parent, int trackCount) {
    MuteDialog dialog(parent, trackCount);
    return runForValues(dialog);
}

}  // namespace ui
