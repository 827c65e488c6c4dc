#include "app/ui/application_icon.h"

namespace ui {

QIcon applicationIcon() {
    QIcon icon;
    // Drawn once as a picture; the build renders these sizes from it.
    icon.addFile(":/icons/velutto-48.png", QSize(48, 48));
    icon.addFile(":/icons/velutto-256.png", QSize(256, 256));
    return icon;
}

}  // namespace ui
