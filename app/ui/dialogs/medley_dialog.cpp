/*
 * Lets the user collect and order the songs of a medley. While the dialog is open the list widget
 * holds the working order, each item with its path; exchange() copies songs into it at the start
 * and back at the end, after OK and Cancel alike. runMedleyDialog() therefore hands the edited
 * list back to its caller in both cases, and its result tells only whether to make the medley.
 * updateButtons() has to follow changes of the rows as well as of the selection.
 */
#include "app/ui/dialogs/medley_dialog.h"

#include <QApplication>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

namespace ui {

namespace {

// Each entry keeps its song's path as bytes: the text shown may have lost
// some of them.
constexpr int kPathRole = Qt::UserRole;

QListWidgetItem* songItem(const std::string& path) {
    auto* item = new QListWidgetItem(fromPath(path));
    item->setData(kPathRole, QByteArray(path.data(), qsizetype(path.size())));
    return item;
}

}  // namespace

QString chooseSongFile(QWidget* parent) {
    return QFileDialog::getOpenFileName(parent, QObject::tr("Open"), QString(), midiOpenFilter());
}

MedleyDialog::MedleyDialog(QWidget* parent, std::vector<std::string> start, SongChooser chooser)
    : ParameterDialog(parent), songs(std::move(start)), chooser_(std::move(chooser)) {
    setWindowTitle(tr("Medley"));
    list_ = control<QListWidget>(1016, this);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setMinimumWidth(360);
    auto* label = new QLabel(tr("Song &List:"), this);
    label->setBuddy(list_);
    make_ = control<QPushButton>(1, this, tr("Make Medley"));
    auto* cancel = control<QPushButton>(2, this, tr("Cancel"));
    insert_ = control<QPushButton>(3, this, tr("&Insert Midi"));
    remove_ = control<QPushButton>(4, this, tr("&Remove Midi"));
    up_ = control<QPushButton>(5, this, tr("Move &Up"));
    down_ = control<QPushButton>(6, this, tr("Move &Down"));
    make_->setDefault(true);

    auto* grid = new QGridLayout(this);
    grid->addWidget(label, 0, 0);
    grid->addWidget(list_, 1, 0, 8, 1);
    int row = 1;
    for (QPushButton* button : {make_, cancel, insert_, remove_, up_, down_})
        grid->addWidget(button, row++, 1);
    grid->setRowStretch(8, 1);

    connect(make_, &QPushButton::clicked, this, &MedleyDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &MedleyDialog::reject);
    connect(insert_, &QPushButton::clicked, this, &MedleyDialog::insertSong);
    connect(remove_, &QPushButton::clicked, this, &MedleyDialog::removeSong);
    connect(up_, &QPushButton::clicked, this, &MedleyDialog::moveUp);
    connect(down_, &QPushButton::clicked, this, &MedleyDialog::moveDown);
    connect(list_, &QListWidget::itemSelectionChanged, this, &MedleyDialog::updateButtons);
    exchange(true);
}

void MedleyDialog::exchange(bool toControls) {
    if (toControls) {
        list_->clear();
        for (const std::string& song : songs) list_->addItem(songItem(song));
        updateButtons();
        return;
    }
    songs.clear();
    for (int row = 0; row < list_->count(); ++row)
        songs.push_back(list_->item(row)->data(kPathRole).toByteArray().toStdString());
}

void MedleyDialog::reject() {
    // Cancel, Escape and closing the window come through here, so the list's order is kept in
    // songs before the dialog ends.
    exchange(false);
    QDialog::reject();
}

void MedleyDialog::insertSong() {
    const QString path = chooser_(this);
    if (path.isEmpty()) return;
    const int row = selectedRow(list_);
    // Goes in before the selected song, or at the end when none is selected.
    list_->insertItem(row < 0 ? list_->count() : row, songItem(toPath(path)));
    // The number of songs can change with the selection unchanged, so the selection signal alone
    // wouldn't update the make button.
    updateButtons();
}

void MedleyDialog::removeSong() {
    const int row = selectedRow(list_);
    if (row < 0) {
        QApplication::beep();
        return;
    }
    // takeItem() gives up ownership, so the item has to be deleted here.
    delete list_->takeItem(row);
    updateButtons();
}

void MedleyDialog::moveUp() {
    const int row = selectedRow(list_);
    if (row <= 0) {
        QApplication::beep();
        return;
    }
    swapRows(row, row - 1);
}

void MedleyDialog::moveDown() {
    const int row = selectedRow(list_);
    if (row < 0) {
        QApplication::beep();
        return;
    }
    // The last song can't move further down; the step clears the selection instead, and a song
    // inserted next is appended.
    if (row == list_->count() - 1) {
        selectRow(list_, -1);
        return;
    }
    swapRows(row, row + 1);
}

void MedleyDialog::swapRows(int row, int other) {
    // Works for neighbours in both directions: in A B C, moving A down takes it out, leaving B C,
    // and inserts it at 1 for B A C. The selection follows the moved song, so repeated clicks
    // carry it on.
    QListWidgetItem* item = list_->takeItem(row);
    list_->insertItem(other, item);
    selectRow(list_, other);
    updateButtons();
}

void MedleyDialog::updateButtons() {
    const int row = selectedRow(list_);
    down_->setEnabled(row >= 0);
    remove_->setEnabled(row >= 0);
    up_->setEnabled(row > 0);
    // Making a medley takes at least two songs.
    make_->setEnabled(list_->count() > 1);
}

bool runMedleyDialog(QWidget* parent, std::vector<std::string>& songs, SongChooser chooser) {
    MedleyDialog dialog(parent, songs, std::move(chooser));
    const bool make = dialog.exec() == QDialog::Accepted;
    songs = dialog.songs;
    return make;
}

}  // namespace ui
