// Karaoke to midi with lyrics: the sequencer convention of the lyrics.
#pragma once

#include <optional>
#include <string>

#include "app/ui/dialogs/dialog_support.h"

class QButtonGroup;

namespace ui {

class KaraokeDialog : public ParameterDialog {
    Q_OBJECT
public:
    explicit KaraokeDialog(QWidget* parent);
    void exchange(bool toControls) override;

    // The keyword of the radio clicked last.
    std::string format = "cakewalk";

private:
    QButtonGroup* formats_;
};

std::optional<std::string> runKaraokeDialog(QWidget* parent);

}  // namespace ui
