#pragma once

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScrollBar>

#include "app/ui/main_frame.h"
#include "app/ui/velutto_view.h"

// For the pictures of the documentation: the active document's window fills
// the workspace and its text is scrolled to its end, where the lyrics stand,
// above the piano roll.
inline void showLyricsForPicture(ui::CMainFrame& frame) {
    QMdiSubWindow* window = frame.mdiArea()->activeSubWindow();
    if (!window) return;
    window->showMaximized();
    QApplication::processEvents();
    if (auto* view = window->findChild<ui::CVeluttoView*>())
        view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum());
    QApplication::processEvents();
}
