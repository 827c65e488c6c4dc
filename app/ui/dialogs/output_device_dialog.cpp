/*
 * Shows the output devices in a single-selection list and hands back the chosen row as the device
 * number. The list is filled before exchange(true) selects the current device, since there would
 * be no row to select otherwise.
 */
#include "app/ui/dialogs/output_device_dialog.h"

#include <QListWidget>
#include <QVBoxLayout>

namespace ui {

OutputDeviceDialog::OutputDeviceDialog(QWidget* parent, const std::vector<std::string>& devices,
                                       int current)
    : ParameterDialog(parent), device(current) {
    setWindowTitle(tr("MIDI Output Device Selection"));
    list_ = new QListWidget(this);
    list_->setObjectName(QStringLiteral("devices"));
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setMinimumWidth(360);
    // Rows are added in vector order, so row N is device N; sorting or filtering here would break
    // that match.
    for (const std::string& name : devices) list_->addItem(fromSongText(name));
    connect(list_, &QListWidget::itemDoubleClicked, this, &OutputDeviceDialog::accept);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(list_);
    layout->addWidget(okCancelButtons(this));
    exchange(true);
}

void OutputDeviceDialog::exchange(bool toControls) {
    if (toControls)
        selectRow(list_, device);
    else
        device = selectedRow(list_);
}

std::optional<int> runOutputDeviceDialog(QWidget* parent, const std::vector<std::string>& devices,
                                         int current) {
    OutputDeviceDialog dialog(parent, devices, current);
    // Cancel gives an empty optional, which callers can tell apart from -1, an accepted dialog
    // with no device selected.
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.device;
}

}  // namespace ui
