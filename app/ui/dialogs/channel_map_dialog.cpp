/*
 * Offers a target for each of sixteen channels, starting with every channel mapped to itself.
 * Inside the dialog a target is the combo's index and so counts from 0; runChannelMapDialog adds 1
 * to each for its callers and returns nothing when the dialog is cancelled.
 */
#include "app/ui/dialogs/channel_map_dialog.h"

#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace ui {

ChannelMapDialog::ChannelMapDialog(QWidget* parent) : ParameterDialog(parent) {
    setWindowTitle(tr("Map channels"));
    QStringList entries = numberEntries(1, 16);
    // Only the text changes; the entry's index stays 9 and is still what exchange stores.
    entries[9] = tr("10 (drums)");
    auto* grid = new QGridLayout;
    for (int channel = 0; channel < 16; ++channel) {
        targets[size_t(channel)] = channel;
        combos_[size_t(channel)] = comboWith(1054 + channel, this, entries);
        auto* label = new QLabel(QString::asprintf("Channel %2d ->", channel + 1), this);
        // Channels 0 to 7 fill columns 0 and 1, the rest columns 2 and 3: channel 10 lands in row
        // 2, column 2.
        const int column = channel / 8 * 2;
        grid->addWidget(label, channel % 8, column);
        grid->addWidget(combos_[size_t(channel)], channel % 8, column + 1);
    }
    grid->setColumnMinimumWidth(2, 140);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(okCancelButtons(this));
    exchange(true);
}

void ChannelMapDialog::exchange(bool toControls) {
    for (size_t channel = 0; channel < 16; ++channel) {
        if (toControls)
            combos_[channel]->setCurrentIndex(targets[channel]);
        else
            targets[channel] = combos_[channel]->currentIndex();
    }
}

std::optional<std::vector<int>> runChannelMapDialog(QWidget* parent) {
    ChannelMapDialog dialog(parent);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    std::vector<int> map;
    for (int target : dialog.targets) map.push_back(target + 1);
    return map;
}

}  // namespace ui
