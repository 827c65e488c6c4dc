/*
 * Carries out with Qt widgets what the commands ask for through app::CommandHost. Messages,
 * questions and status texts pass through localized(); notices about documents go on to the frame
 * or to the views it lists for that document. The dialog methods hand their arguments to a run
 * function with the frame as parent and return its answer unchanged, so what an answer means is
 * decided by the dialog and the command. The batch progress window is the one widget remembered
 * between calls.
 */
#include "app/ui/qt_command_host.h"

#include <QApplication>
#include <QClipboard>
#include <QStatusBar>

#include "app/ui/dialogs/batch_progress_window.h"
#include "app/ui/dialogs/channel_map_dialog.h"
#include "app/ui/dialogs/chord_dialog.h"
#include "app/ui/dialogs/controller_dialog.h"
#include "app/ui/dialogs/cut_dialog.h"
#include "app/ui/dialogs/directory_chooser.h"
#include "app/ui/dialogs/fade_dialog.h"
#include "app/ui/dialogs/humanize_dialog.h"
#include "app/ui/dialogs/karaoke_dialog.h"
#include "app/ui/dialogs/medley_dialog.h"
#include "app/ui/dialogs/mute_dialog.h"
#include "app/ui/dialogs/output_device_dialog.h"
#include "app/ui/dialogs/replace_notes_dialog.h"
#include "app/ui/dialogs/resolution_dialog.h"
#include "app/ui/dialogs/setup_dialog.h"
#include "app/ui/dialogs/sort_tracks_dialog.h"
#include "app/ui/dialogs/stretch_dialog.h"
#include "app/ui/dialogs/text_dialog.h"
#include "app/ui/dialogs/track_titles_dialog.h"
#include "app/ui/dialogs/transpose_dialog.h"
#include "app/ui/dialogs/volume_dialog.h"
#include "app/ui/localized.h"
#include "app/ui/main_frame.h"
#include "app/ui/texts.h"

namespace ui {

QtCommandHost::QtCommandHost(CMainFrame& frame) : frame_(frame) {}
// Leaves the progress window alone: a QPointer does not delete what it points to.
QtCommandHost::~QtCommandHost() = default;

void QtCommandHost::message(const std::string& text) {
    showMessageBox(QMessageBox::Information, text);
}

void QtCommandHost::warning(const std::string& text) {
    showMessageBox(QMessageBox::Warning, text);
}

// exec() returns only when the box is closed, so the calling command waits for the user. The box
// can therefore live on the stack.
void QtCommandHost::showMessageBox(QMessageBox::Icon icon, const std::string& text) {
    QMessageBox box(icon, "velutto", localized(text), QMessageBox::Ok, &frame_);
    box.setObjectName("messageBox");
    box.exec();
}

void QtCommandHost::status(const std::string& text) {
    // Given without a timeout, the text stays until another message replaces it or it is cleared.
    frame_.statusBar()->showMessage(localized(text));
}

void QtCommandHost::copyToClipboard(const std::string& text) {
    // This is content and not a message, so it is only decoded from UTF-8 and not passed through
    // localized().
    QApplication::clipboard()->setText(fromCoreText(text));
}

// The loop reaches only CVeluttoView objects, so the piano rolls need the separate call after it.
void QtCommandHost::redrawAllViews() {
    for (CVeluttoView* view : frame_.views()) view->refresh();
    frame_.refreshRollTexts();
}

// With the Cancel button, Escape or closing the box answers Cancel. Without it Qt takes No as the
// escape button, so closing the box answers No, and a command that offers no cancel should treat
// No as the harmless choice.
app::Answer QtCommandHost::ask(const std::string& question, bool withCancel) {
    QMessageBox::StandardButtons buttons = QMessageBox::Yes | QMessageBox::No;
    if (withCancel) buttons |= QMessageBox::Cancel;
    QMessageBox box(QMessageBox::Question, "velutto", localized(question), buttons, &frame_);
    box.setObjectName("questionBox");
    switch (box.exec()) {
        case QMessageBox::Yes:
            return app::Answer::Yes;
        case QMessageBox::No:
            return app::Answer::No;
        default:
            return app::Answer::Cancel;
    }
}

void QtCommandHost::documentOpened(app::Document& document) {
    frame_.openWindow(document);
}
void QtCommandHost::documentClosed(app::Document& document) {
    frame_.closeWindows(document);
}
void QtCommandHost::highlightStarted(app::Document& document) {
    // Passing the document limits the loop to its own views; if it is shown in several, they all
    // start.
    for (CVeluttoView* view : frame_.views(&document)) view->startHighlight();
}
void QtCommandHost::highlightStopped(app::Document& document) {
    for (CVeluttoView* view : frame_.views(&document)) view->stopHighlight();
}
void QtCommandHost::showPianoRolls(bool shown) {
    frame_.showPianoRolls(shown);
}

// ---- the dialogs, each modal over the main frame ------------------------------

std::optional<app::FadeValues> QtCommandHost::fadeDialog(const app::Document& document,
                                                         app::FadeValues start) {
    // start is a copy here and in the dialogs below, so the caller's values stay as they were and
    // a new choice arrives only in the returned optional.
    return runFadeDialog(&frame_, document, start);
}
std::optional<app::VolumeValues> QtCommandHost::volumeDialog(app::VolumeValues start) {
    return runVolumeDialog(&frame_, start);
}
std::optional<app::CutValues> QtCommandHost::cutDialog(app::CutValues start) {
    return runCutDialog(&frame_, start);
}
std::optional<app::ControllerValues> QtCommandHost::controllerDialog(app::ControllerValues start) {
    return runControllerDialog(&frame_, start);
}
std::optional<std::string> QtCommandHost::karaokeDialog() {
    return runKaraokeDialog(&frame_);
}
std::optional<app::HumanizeValues> QtCommandHost::humanizeDialog(app::HumanizeValues start) {
    return runHumanizeDialog(&frame_, start);
}
std::optional<app::TransposeValues> QtCommandHost::transposeDialog(app::TransposeValues start) {
    return runTransposeDialog(&frame_, start);
}
// The old resolution goes in as a number but the new one comes back as text, so the command has to
// convert it.
std::optional<std::string> QtCommandHost::resolutionDialog(int oldResolution) {
    return runResolutionDialog(&frame_, oldResolution);
}
std::optional<app::ChordValues> QtCommandHost::chordDialog(app::ChordValues start) {
    return runChordDialog(&frame_, start);
}
std::optional<app::StretchValues> QtCommandHost::stretchDialog(app::StretchValues start) {
    return runStretchDialog(&frame_, start);
}
std::optional<app::SetupValues> QtCommandHost::setupDialog(app::SetupValues start) {
    return runSetupDialog(&frame_, start);
}
std::optional<std::string> QtCommandHost::textDialog(const std::string& caption,
                                                     const std::string& prompt,
                                                     const std::string& text) {
    return runTextDialog(&frame_, caption, prompt, text);
}
std::optional<std::vector<int>> QtCommandHost::trackOrderDialog(const app::Document& document) {
    return runSortTracksDialog(&frame_, document);
}
// The document is required by the interface but not used: the dialog gets only the frame, so it
// cannot depend on the song.
std::optional<std::vector<int>> QtCommandHost::channelMapDialog(const app::Document&) {
    return runChannelMapDialog(&frame_);
}
std::optional<app::TrackTitleValues> QtCommandHost::trackTitleDialog(
    const app::Document& document) {
    return runTrackTitlesDialog(&frame_, document);
}
std::optional<app::MuteValues> QtCommandHost::muteDialog(const app::Document& document) {
    // Only the tracks entry of the document's facts is passed on; the dialog sees nothing else of
    // the song.
    return runMuteDialog(&frame_, document.facts().tracks);
}
// Only a bool comes back: the rules themselves are reached through the path and not through the
// result.
bool QtCommandHost::replaceNotesDialog(const std::string& rulesPath) {
    return runReplaceNotesDialog(&frame_, rulesPath);
}
// songs goes in and out: the dialog receives the caller's own list and can change it, so the list
// has to be read together with the returned bool.
bool QtCommandHost::medleyDialog(std::vector<std::string>& songs) {
    return runMedleyDialog(&frame_, songs);
}
app::DirectoryChoice QtCommandHost::chooseDirectory(const std::string& caption,
                                                    const std::string& initial) {
    return runDirectoryChooser(&frame_, caption, initial);
}
// If the frame has already destroyed the last window, progress_ has become null by itself and the
// delete does nothing. Otherwise the old window goes here, and pointers handed out earlier become
// invalid.
app::BatchProgress* QtCommandHost::batchProgress() {
    // A new window for every run; the last one goes with the next or with the frame.
    delete progress_;
    progress_ = new BatchProgressWindow(&frame_);
    // show() returns at once, unlike the exec() of the message boxes, so the command can go on
    // working while the window is open.
    progress_->show();
    return progress_;
}
std::optional<int> QtCommandHost::outputDeviceDialog(const std::vector<std::string>& names,
                                                     int selected) {
    return runOutputDeviceDialog(&frame_, names, selected);
}

}  // namespace ui
