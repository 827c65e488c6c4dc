// About velutto: the program's name, icon and version.
#pragma once

#include <QDialog>

namespace ui {

constexpr int kVersionMajor = 2;
constexpr int kVersionMinor = 13;

class AboutDialog : public QDialog {
    Q_OBJECT
public:
    explicit AboutDialog(QWidget* parent);
};

void runAboutDialog(QWidget* parent);

}  // namespace ui
