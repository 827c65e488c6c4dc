// The pictures of the toolbar buttons: the desktop's icon theme where it has
// one for the command, else the command's short name on a button face.
#pragma once

#include <QIcon>
#include <QString>

#include "app/core/command_id.h"

namespace ui {

// Without a desktop session (no platform theme) Qt looks for icons nowhere;
// this points it at the themes of the system.
void useDesktopIcons();

QIcon commandIcon(app::CommandId id);

// What the face of a button without a theme icon reads: its own short name
// where the tool tip's initials would not tell the buttons apart.
QString buttonFace(app::CommandId id);

}  // namespace ui
