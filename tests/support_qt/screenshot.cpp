/*
 * Renders a widget to a PNG file in the folder named by the environment, or in the temporary
 * folder when none is set.
 */
#include "tests/support_qt/screenshot.h"

#include <QDir>
#include <QPixmap>
#include <QWidget>
#include <cstdlib>

QString saveScreenshot(QWidget& widget, const QString& name) {
    const char* folder = std::getenv("VELUTTO_SCREENSHOT_DIR");
    const QString dir = folder ? QString::fromLocal8Bit(folder) : QDir::tempPath();
    // Saving a pixmap does not create missing folders.
    QDir().mkpath(dir);
    const QString path = dir + "/" + name + ".png";
    return widget.grab().save(path) ? path : QString();
}
