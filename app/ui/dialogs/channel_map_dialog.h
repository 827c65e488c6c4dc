// Map channels: a target channel for each of the sixteen channels.
#pragma once

#include <array>
#include <optional>
#include <vector>

#include "app/ui/dialogs/dialog_support.h"

namespace ui {

class ChannelMapDialog : public ParameterDialog {
    Q_OBJECT
public:
    explicit ChannelMapDialog(QWidget* parent);
    void exchange(bool toControls) override;

    // Target channel 0..15 of each channel 0..15.
    std::array<int, 16> targets{};

private:
    std::array<QComboBox*, 16> combos_{};
};

// Target channel 1..16 of each channel 1..16.
std::optional<std::vector<int>> runChannelMapDialog(QWidget* parent);

}  // namespace ui
