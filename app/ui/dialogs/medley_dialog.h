// Medley: the list of songs to join, in order. The list is kept whether the
// medley is made or not.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "app/ui/dialogs/dialog_support.h"

class QListWidget;
class QPushButton;

namespace ui {

// Asks for one file to add; empty when none was chosen.
using SongChooser = std::function<QString(QWidget* parent)>;
// The file-open dialog of the Open command.
QString chooseSongFile(QWidget* parent);

class MedleyDialog : public ParameterDialog {
    Q_OBJECT
public:
    MedleyDialog(QWidget* parent, std::vector<std::string> songs,
                 SongChooser chooser = chooseSongFile);
    void exchange(bool toControls) override;
    void reject() override;

    std::vector<std::string> songs;

private:
    void insertSong();
    void removeSong();
    void moveUp();
    void moveDown();
    void swapRows(int row, int other);
    void updateButtons();

    SongChooser chooser_;
    QListWidget* list_;
    QPushButton *make_, *insert_, *remove_, *up_, *down_;
};

// True for "Make Medley"; the songs are the edited list either way.
bool runMedleyDialog(QWidget* parent, std::vector<std::string>& songs,
                     SongChooser chooser = chooseSongFile);

}  // namespace ui
