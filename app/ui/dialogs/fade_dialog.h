// Fade Velocity: two positions, each with its type and velocity, and the
// channels the fade applies to.
#pragma once

#include <optional>

#include "app/core/dialog_values.h"
#include "app/ui/dialogs/dialog_support.h"

class QLabel;
class QLineEdit;

namespace app {
class Document;
}

namespace ui {

// What the fade needs of the song.
struct SongLength {
    long milliseconds = 0;
    long ticks = 0;
    int resolution = 0;
};

class FadeDialog : public ParameterDialog {
    Q_OBJECT
public:
    FadeDialog(QWidget* parent, SongLength song, app::FadeValues start);
    void exchange(bool toControls) override;
    Refusal validate() override;

    app::FadeValues values;

private:
    struct Position {
        QLineEdit* edit;
        QComboBox* type;
        QComboBox* velocity;
        app::PositionType shownType;
    };
    void fadeIn();
    void fadeOut();
    void typeChanged(Position& position);
    Refusal checkPosition(const Position& position) const;

    SongLength song_;
    Position start_{}, end_{};
    QComboBox* channels_;
    bool exchanging_ = false;
};

// "Time: 0:00 - 1:05\tUnits: 0 - 1920\tBeats: 0 - 4\n".
QString fadeInformationLine(SongLength song);

std::optional<app::FadeValues> runFadeDialog(QWidget* parent, const app::Document& document,
                                             app::FadeValues start);

}  // namespace ui
