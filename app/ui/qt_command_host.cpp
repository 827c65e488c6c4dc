#include "app/ui/qt_command_host.h"

#include <QMessageBox>
#include <QStatusBar>

#include "app/ui/localized.h"
#include "app/ui/main_frame.h"

namespace ui {

QString fromBytes(const std::string& text) {
    return QString::fromLatin1(text.data(), qsizetype(text.size()));
}

void QtCommandHost::message(const std::string& text) {
    QMessageBox box(QMessageBox::Information, "velutto", localized(text), QMessageBox::Ok, &frame_);
    box.setObjectName("messageBox");
    box.exec();
}

void QtCommandHost::status(const std::string& text) {
    frame_.statusBar()->showMessage(localized(text));
}

app::Answer QtCommandHost::ask(const std::string& question, bool withCancel) {
    QMessageBox::StandardButtons buttons = QMessageBox::Yes | QMessageBox::No;
    if (withCancel) buttons |= QMessageBox::Cancel;
    QMessageBox box(QMessageBox::Question, "velutto", localized(question), buttons, &frame_);
    box.setObjectName("questionBox");
    switch (box.exec()) {
        case QMessageBox::Yes: return app::Answer::Yes;
        case QMessageBox::No: return app::Answer::No;
        default: return app::Answer::Cancel;
    }
}

void QtCommandHost::documentOpened(app::Document& document) { frame_.openWindow(document); }
void QtCommandHost::documentClosed(app::Document& document) { frame_.closeWindows(document); }
void QtCommandHost::highlightStarted(app::Document& document) {
    for (CVeluttoView* view : frame_.views(&document)) view->startHighlight();
}
void QtCommandHost::highlightStopped(app::Document& document) {
    for (CVeluttoView* view : frame_.views(&document)) view->stopHighlight();
}

}  // namespace ui
