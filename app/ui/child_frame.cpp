#include "app/ui/child_frame.h"

#include <QCloseEvent>

#include "app/ui/application_icon.h"

namespace ui {

CChildFrame::CChildFrame(CVeluttoView* view, QWidget* parent) : QMdiSubWindow(parent), view_(view) {
    setObjectName("childFrame");
    setWindowIcon(applicationIcon());
    setWidget(view);
    setAttribute(Qt::WA_DeleteOnClose);
}

void CChildFrame::closeQuietly() {
    quiet_ = true;
    close();
}

void CChildFrame::closeEvent(QCloseEvent* event) {
    bool accept = true;
    if (!quiet_) emit closing(this, accept);
    if (accept) {
        QMdiSubWindow::closeEvent(event);
    } else {
        event->ignore();
    }
}

}  // namespace ui
