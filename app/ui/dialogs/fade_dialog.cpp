/*
 * Asks for the two ends of a velocity fade and checks their text before OK goes through. The
 * constructor builds and connects the controls, then fills them from values with exchange(true);
 * the fade buttons read the controls, replace positions and velocities and write everything back.
 * A change of a position's type converts its text, which needs the song's resolution and the type
 * shown before, kept in shownType. Validation reads the edits themselves, start first, so that a
 * refusal can point to the edit concerned.
 */
#include "app/ui/dialogs/fade_dialog.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>
#include <algorithm>

#include "app/core/document.h"

namespace ui {
namespace {

// Three zeros after the milliseconds turn the fraction into microseconds, the form checkPosition()
// asks for: 75250 gives "1:15.250000".
QString timeText(long milliseconds) {
    return QString::asprintf("%ld:%02d.%03d000", milliseconds / 60000,
                             int(milliseconds / 1000 % 60), int(milliseconds % 1000));
}

// The combo box rows stand for the enum's values by number, so both must keep the same order. No
// current row, -1, counts as the first.
app::PositionType typeOf(const QComboBox* combo) {
    return app::PositionType(std::max(0, combo->currentIndex()));
}

}  // namespace

QString fadeInformationLine(SongLength song) {
    // Both are rounded to the nearest whole: 64600 ms give 65 seconds, shown as 1:05, and 1920
    // ticks at a resolution of 480 give 4 beats. A resolution of 0 gives 0 beats in place of a
    // division by zero.
    const long seconds = (song.milliseconds + 500) / 1000;
    const long beats = song.resolution ? (song.ticks + song.resolution / 2) / song.resolution : 0;
    const QString pattern =
        FadeDialog::tr("Time: 0:00 - %d:%02d\tUnits: 0 - %ld\tBeats: 0 - %ld\n");
    return QString::asprintf(pattern.toUtf8().constData(), int(seconds / 60), int(seconds % 60),
                             song.ticks, beats);
}

FadeDialog::FadeDialog(QWidget* parent, SongLength song, app::FadeValues start)
    : ParameterDialog(parent), values(std::move(start)), song_(song) {
    setWindowTitle(tr("Fade Velocity"));
    const QStringList types{tr("Time"), tr("Units"), tr("Beats")};
    start_ = {control<QLineEdit>(1000, this), comboWith(1001, this, types),
              comboWith(1004, this, percentEntries()), app::PositionType::Time};
    end_ = {control<QLineEdit>(1002, this), comboWith(1003, this, types),
            comboWith(1005, this, percentEntries()), app::PositionType::Time};
    channels_ = comboWith(1014, this, allChannelsEntries());
    auto* information = control<QLabel>(1010, this, fadeInformationLine(song));
    auto* fadeInButton = control<QPushButton>(1006, this, tr("Fade in"));
    auto* fadeOutButton = control<QPushButton>(1007, this, tr("Fade out"));
    // Keeps Enter in an edit from pressing a fade button.
    for (QPushButton* button : {fadeInButton, fadeOutButton}) button->setAutoDefault(false);

    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(tr("Position"), this), 0, 1);
    grid->addWidget(new QLabel(tr("Type"), this), 0, 2);
    grid->addWidget(new QLabel(tr("Velocity"), this), 0, 3);
    grid->addWidget(new QLabel(tr("Start:"), this), 1, 0);
    grid->addWidget(start_.edit, 1, 1);
    grid->addWidget(start_.type, 1, 2);
    grid->addWidget(start_.velocity, 1, 3);
    grid->addWidget(fadeInButton, 1, 4);
    grid->addWidget(new QLabel(tr("End:"), this), 2, 0);
    grid->addWidget(end_.edit, 2, 1);
    grid->addWidget(end_.type, 2, 2);
    grid->addWidget(end_.velocity, 2, 3);
    grid->addWidget(fadeOutButton, 2, 4);
    grid->addWidget(new QLabel(tr("Channels:"), this), 3, 0);
    grid->addWidget(channels_, 3, 1, 1, 2);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(information);
    layout->addWidget(okCancelButtons(this));

    connect(fadeInButton, &QPushButton::clicked, this, &FadeDialog::fadeIn);
    connect(fadeOutButton, &QPushButton::clicked, this, &FadeDialog::fadeOut);
    connect(start_.type, &QComboBox::currentIndexChanged, this, [this] { typeChanged(start_); });
    connect(end_.type, &QComboBox::currentIndexChanged, this, [this] { typeChanged(end_); });
    exchange(true);
}

void FadeDialog::exchange(bool toControls) {
    if (toControls) {
        // Setting the type rows emits currentIndexChanged; without the flag typeChanged() could
        // convert or clear the text just set.
        exchanging_ = true;
        start_.edit->setText(fromSongText(values.start));
        start_.type->setCurrentIndex(int(values.startType));
        start_.velocity->setCurrentIndex(values.startPercent);
        end_.edit->setText(fromSongText(values.end));
        end_.type->setCurrentIndex(int(values.endType));
        end_.velocity->setCurrentIndex(values.endPercent);
        channels_->setCurrentIndex(values.channel);
        // Set by hand, as typeChanged() returned early; the user's next change converts from this
        // type.
        start_.shownType = values.startType;
        end_.shownType = values.endType;
        exchanging_ = false;
        return;
    }
    values.start = toSongText(start_.edit->text());
    values.startType = typeOf(start_.type);
    values.startPercent = start_.velocity->currentIndex();
    values.end = toSongText(end_.edit->text());
    values.endType = typeOf(end_.type);
    values.endPercent = end_.velocity->currentIndex();
    values.channel = channels_->currentIndex();
}

void FadeDialog::fadeIn() {
    // Reads the controls first so that the chosen channel survives the exchange(true) below.
    exchange(false);
    values.start = "0:00";
    values.end = "0:10";
    values.startType = values.endType = app::PositionType::Time;
    values.startPercent = 0;
    values.endPercent = 100;
    exchange(true);
}

void FadeDialog::fadeOut() {
    exchange(false);
    // The last ten seconds of the song: a length of 75250 ms starts the fade at "1:05.250000". A
    // shorter song fades from 0.
    values.start = toSongText(timeText(std::max(0L, song_.milliseconds - 10000)));
    values.end = toSongText(timeText(song_.milliseconds));
    values.startType = values.endType = app::PositionType::Time;
    values.startPercent = 100;
    values.endPercent = 0;
    exchange(true);
}

// Units and beats convert into each other; any other change leaves
// nothing that would still mean the same position.
void FadeDialog::typeChanged(Position& position) {
    if (exchanging_) return;
    const app::PositionType from = position.shownType, to = typeOf(position.type);
    // Recorded before the return below, so shownType follows the combo box even when the text
    // stays as it is.
    position.shownType = to;
    // Without a resolution there is no factor between units and beats, and the text is left alone.
    if (song_.resolution == 0 || from == to) return;
    // Text that is no whole number counts as 0. At a resolution of 480, 1000 units become 2 beats,
    // as the division drops the rest, and 2 beats become 960 units.
    const long number = position.edit->text().toLong();
    if (from == app::PositionType::Units && to == app::PositionType::Beats)
        position.edit->setText(QString::number(number / song_.resolution));
    else if (from == app::PositionType::Beats && to == app::PositionType::Units)
        position.edit->setText(QString::number(number * song_.resolution));
    else
        position.edit->clear();
}

Refusal FadeDialog::checkPosition(const Position& position) const {
    const QString text = position.edit->text();
    if (text.isEmpty()) return {tr("Field must contain a valid position"), position.edit};
    const bool time = typeOf(position.type) == app::PositionType::Time;
    static const QRegularExpression digits(QStringLiteral("^[0-9]+$"));
    static const QRegularExpression timeCharacters(QStringLiteral("^[0-9.:]+$"));
    static const QRegularExpression timeForm(QStringLiteral("^[0-9]+(:[0-9]+)?(\\.[0-9]+)?$"));
    // Characters are checked before the form, so "1x" is reported for its character and "1:2:3",
    // made of allowed ones, for its syntax. The colon part is optional: "10" and "10.5" pass as
    // times.
    if (!(time ? timeCharacters : digits).match(text).hasMatch())
        return {tr("Illegal character in %1 found").arg(text), position.edit};
    if (time && !timeForm.match(text).hasMatch())
        return {tr("Invalid syntax used for time %1\nusage: min:seconds[.microseconds]").arg(text),
                position.edit};
    return {};
}

Refusal FadeDialog::validate() {
    if (Refusal refusal = checkPosition(start_)) return refusal;
    return checkPosition(end_);
}

std::optional<app::FadeValues> runFadeDialog(QWidget* parent, const app::Document& document,
                                             app::FadeValues start) {
    const app::SongFacts& facts = document.facts();
    FadeDialog dialog(parent,
                      {long(facts.songLengthMs), long(facts.songLengthTicks), facts.resolution},
                      std::move(start));
    return runForValues(dialog);
}

}  // namespace ui
