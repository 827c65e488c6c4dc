// MIDI Output Device Selection: the devices by number, the current one chosen.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/ui/dialogs/dialog_support.h"

class QListWidget;

namespace ui {

class OutputDeviceDialog : public ParameterDialog {
    Q_OBJECT
public:
    OutputDeviceDialog(QWidget* parent, const std::vector<std::string>& devices, int current);
    void exchange(bool toControls) override;

    int device;  // -1: none chosen

private:
    QListWidget* list_;
};

// The chosen device number, -1 when none is selected; nothing on Cancel.
std::optional<int> runOutputDeviceDialog(QWidget* parent, const std::vector<std::string>& devices,
                                         int current);

}  // namespace ui
