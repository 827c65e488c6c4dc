/*
 * Builds a small modal box with the icon, the bold program name and the version in one row above
 * an OK button. runAboutDialog keeps it on the stack and blocks in exec until it is closed.
 */
#include "app/ui/dialogs/about_dialog.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include "app/ui/dialogs/dialog_support.h"

namespace ui {

AboutDialog::AboutDialog(QWidget* parent) : QDialog(parent) {
    setWindowTitle(tr("About velutto"));
    keepCaptionWhole(this);
    auto* icon = new QLabel(this);
    QIcon programIcon = QApplication::windowIcon();
    // An application without a window icon gets the style's volume icon, so the label is not left
    // blank.
    if (programIcon.isNull()) programIcon = style()->standardIcon(QStyle::SP_MediaVolume);
    icon->setPixmap(programIcon.pixmap(32, 32));
    auto* name = new QLabel(tr("velutto Version"), this);
    QFont bold = name->font();
    bold.setBold(true);
    name->setFont(bold);
    // The minor number is padded to two digits: 2 and 13 read "2.13", and a minor of 5 would read
    // "2.05".
    auto* version =
        control<QLabel>(1081, this, QString::asprintf("%d.%02d", kVersionMajor, kVersionMinor));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    buttons->setObjectName(QStringLiteral("buttons"));
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("ctl1"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

    auto* text = new QHBoxLayout;
    text->addWidget(name);
    text->addWidget(version);
    text->addStretch();
    auto* row = new QHBoxLayout;
    row->addWidget(icon);
    row->addSpacing(12);
    row->addLayout(text);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addWidget(buttons);
    setMinimumWidth(300);
}

void runAboutDialog(QWidget* parent) {
    AboutDialog dialog(parent);
    dialog.exec();
}

}  // namespace ui
