// What the window program provides to the commands: message boxes, the
// status bar, document windows, the lyric highlight and the dialogs.
#pragma once

#include <QMessageBox>
#include <QPointer>
#include <QString>

#include "app/core/command_host.h"

namespace ui {

// Declarations are enough here, as the header uses the two classes only through a reference and
// pointers. Files that include it need not pull in the frame and the dialog.
class BatchProgressWindow;
class CMainFrame;

// Holds no document of its own: a call that concerns one receives it as an argument. As the
// methods create or touch widgets, they have to be called on the GUI thread.
class QtCommandHost : public app::CommandHost {
public:
    explicit QtCommandHost(CMainFrame& frame);
    ~QtCommandHost() override;

    void message(const std::string& text) override;
    void warning(const std::string& text) override;
    void status(const std::string& text) override;
    // Cancel is offered as a button only if withCancel is true; a caller that sets it has to
    // handle three answers.
    app::Answer ask(const std::string& question, bool withCancel) override;
    void copyToClipboard(const std::string& text) override;
    void redrawAllViews() override;
    void documentOpened(app::Document& document) override;
    void documentClosed(app::Document& document) override;
    void highlightStarted(app::Document& document) override;
    void highlightStopped(app::Document& document) override;
    void showPianoRolls(bool shown) override;

    // the dialogs
    std::optional<app::FadeValues> fadeDialog(const app::Document&, app::FadeValues) override;
    std::optional<app::VolumeValues> volumeDialog(app::VolumeValues) override;
    std::optional<app::CutValues> cutDialog(app::CutValues) override;
    std::optional<app::ControllerValues> controllerDialog(app::ControllerValues) override;
    std::optional<std::string> karaokeDialog() override;
    std::optional<app::HumanizeValues> humanizeDialog(app::HumanizeValues) override;
    std::optional<app::TransposeValues> transposeDialog(app::TransposeValues) override;
    std::optional<std::string> resolutionDialog(int oldResolution) override;
    std::optional<app::ChordValues> chordDialog(app::ChordValues) override;
    std::optional<app::StretchValues> stretchDialog(app::StretchValues) override;
    std::optional<app::SetupValues> setupDialog(app::SetupValues) override;
    std::optional<std::string> textDialog(const std::string& caption, const std::string& prompt,
                                          const std::string& text) override;
    std::optional<std::vector<int>> trackOrderDialog(const app::Document&) override;
    std::optional<std::vector<int>> channelMapDialog(const app::Document&) override;
    std::optional<app::TrackTitleValues> trackTitleDialog(const app::Document&) override;
    std::optional<app::MuteValues> muteDialog(const app::Document&) override;
    bool replaceNotesDialog(const std::string& rulesPath) override;
    bool medleyDialog(std::vector<std::string>& songs) override;
    app::DirectoryChoice chooseDirectory(const std::string& caption,
                                         const std::string& initial) override;
    // The caller borrows the pointer: it must not delete it, nor use it after the next call, which
    // destroys that window.
    app::BatchProgress* batchProgress() override;
    std::optional<int> outputDeviceDialog(const std::vector<std::string>& names,
                                          int selected) override;

private:
    // Shared by message() and warning(), which differ only in the icon.
    void showMessageBox(QMessageBox::Icon icon, const std::string& text);

    // Held by reference and used by nearly every method, so the frame has to outlive calls to the
    // host.
    CMainFrame& frame_;
    // The window of the last batch conversion; the main frame owns it.
    QPointer<BatchProgressWindow> progress_;
};

}  // namespace ui
