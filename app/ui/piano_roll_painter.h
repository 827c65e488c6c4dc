// Draws the piano roll's scene with a painter: the window's roll and the PNG
// of `velutto --roll` are this one picture, as the SVG of the command line is.
#pragma once

#include <QFont>
#include <QIcon>
#include <QImage>
#include <QPainter>
#include <QSize>

#include "app/core/roll_scene.h"

namespace ui {

// The roll's font: the SVG's size, in the desktop's family.
QFont rollFont(const QFont& base);
app::TextWidth textWidthOf(const QFont& font);

void paintRollScene(QPainter& painter, const app::RollScene& scene, const QFont& font);

// The whole song fitted into a picture of that size.
QImage rollPicture(const app::RollModel& model, QSize size, const QFont& base);
constexpr QSize kRollPictureSize{1280, 720};

// The toolbar's picture of the piano roll command.
QIcon pianoRollIcon();

// `velutto --roll song.mid picture.png`: the song's roll written as a PNG
// picture; 0, else 1 after the message on standard error.
int writeRollPicture(const char* song, const char* picture);

}  // namespace ui
