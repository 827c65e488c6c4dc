/*
 * Shared pieces the dialogs are put together from: the button row, combo box lists, list selection
 * helpers, a minimum width for captions and the common OK path. A ParameterDialog installs the
 * caption filter in its constructor and routes OK through exchange(false), validate() and, without
 * a refusal, QDialog::accept(). The list builders put each value at a row that can be computed
 * from it, so a dialog can store a combo box index directly as the value.
 */
#include "app/ui/dialogs/dialog_support.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QEvent>
#include <QFontMetrics>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QStyle>
#include <algorithm>

namespace ui {

QDialogButtonBox* okCancelButtons(QDialog* dialog) {
    auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    box->setObjectName(QStringLiteral("buttons"));
    box->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("ctl1"));
    box->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("ctl2"));
    QObject::connect(box, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(box, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    return box;
}

QStringList allChannelsEntries() {
    return QStringList{QObject::tr("all channels")} + numberEntries(1, 16);
}

QStringList percentEntries() {
    QStringList entries;
    for (int percent = 0; percent < 150; ++percent) entries << QStringLiteral("%1%").arg(percent);
    return entries;
}

QStringList numberEntries(int first, int last) {
    QStringList entries;
    for (int number = first; number <= last; ++number) entries << QString::number(number);
    return entries;
}

QString noteEntryName(int note) {
    static const char* const pitches[12] = {"C",  "C#", "D",  "D#", "E",  "F",
                                            "F#", "G",  "G#", "A",  "A#", "B"};
    // Note 60 gives C4: 60 % 12 is 0, so C, and 60 / 12 - 1 is 4; note 0 gives C-1. The note must
    // not be negative, as the remainder indexes the table.
    QString name = QString::asprintf("#%d (%s%d)", note, pitches[note % 12], note / 12 - 1);
    if (note == 60) name += QObject::tr(" middle C");
    return name;
}

QStringList noteEntries() {
    QStringList entries;
    for (int note = 0; note < 128; ++note) entries << noteEntryName(note);
    return entries;
}

QComboBox* comboWith(int id, QWidget* parent, const QStringList& entries, bool editable) {
    auto* combo = control<QComboBox>(id, parent);
    combo->setEditable(editable);
    combo->setMaxVisibleItems(16);
    combo->addItems(entries);
    return combo;
}

void showMessage(QWidget* parent, const QString& text) {
    QMessageBox::warning(parent, QStringLiteral("velutto"), text);
}

namespace {

// Widens its window when it shows, after the layout has given it its size.
class CaptionKeeper : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show) {
            auto* window = static_cast<QWidget*>(watched);
            // The caption is measured at each show and not at installation, because dialogs set
            // their title after the base constructor has installed the filter.
            const int width = captionWidth(*window);
            window->setMinimumSize(window->minimumSizeHint().expandedTo(QSize(width, 0)));
            if (window->width() < width) window->resize(width, window->height());
        }
        // False lets the window handle the event itself as well.
        return false;
    }
};

}  // namespace

int captionWidth(const QWidget& window) {
    QFont font = QApplication::font("QMdiSubWindowTitleBar");
    font.setBold(true);
    const QFontMetrics metrics(font);
    const int button =
        std::max(window.style()->pixelMetric(QStyle::PM_TitleBarHeight), metrics.height() + 8);
    return metrics.horizontalAdvance(window.windowTitle()) + 4 * button +
           4 * metrics.averageCharWidth();
}

void keepCaptionWhole(QWidget* window) {
    // The window owns the filter as its child, so both end together.
    window->installEventFilter(new CaptionKeeper(window));
}

ParameterDialog::ParameterDialog(QWidget* parent) : QDialog(parent) {
    keepCaptionWhole(this);
}

// A derived validate() can rely on fields just read from the controls. When it refuses, the dialog
// stays open and the fields keep the refused input.
void ParameterDialog::accept() {
    exchange(false);
    const Refusal refusal = validate();
    if (!refusal) {
        QDialog::accept();
        return;
    }
    showMessage(this, refusal.message);
    // After the message box: losing the focus to it would drop the selection.
    if (!refusal.field) return;
    refusal.field->setFocus();
    refusal.field->selectAll();
}

QString midiOpenFilter() {
    return QObject::tr(
        "Midi Files (*.mid);;Karaoke Midi Files (*.kar);;"
        "RIFF Midi Files (*.rmi);;All Files (*)");
}

int selectedRow(const QListWidget* list) {
    // Goes by the selection and not by the current row, which a list can have with nothing
    // selected.
    const QList<QListWidgetItem*> selected = list->selectedItems();
    return selected.isEmpty() ? -1 : list->row(selected.front());
}

void selectRow(QListWidget* list, int row) {
    list->clearSelection();
    // A row outside the list, such as -1, leaves nothing selected and no current row.
    if (row < 0 || row >= list->count()) {
        list->setCurrentRow(-1);
        return;
    }
    list->setCurrentRow(row, QItemSelectionModel::ClearAndSelect);
}

}  // namespace ui
