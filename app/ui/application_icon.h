// The program's own icon, embedded: the same picture the desktop shows for
// it, whether or not the program is installed.
#pragma once

#include <QIcon>

namespace ui {

QIcon applicationIcon();

}  // namespace ui
