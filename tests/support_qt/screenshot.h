// Saves a picture of a widget into the build tree, as a user would see it.
#pragma once

#include <QString>

class QWidget;

// Grabs the widget (a window or dialog) into VELUTTO_SCREENSHOT_DIR/name.png;
// returns the path, empty when it could not be saved.
QString saveScreenshot(QWidget& widget, const QString& name);
