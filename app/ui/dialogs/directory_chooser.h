// Directory chooser: walks the folder tree by double clicks on "[name]"
// entries, switches file systems, and creates new folders.
#pragma once

#include <string>

#include "app/core/command_host.h"
#include "app/ui/dialogs/dialog_support.h"

class QLabel;
class QListWidget;
class QListWidgetItem;

namespace ui {

// The mounted file systems' root folders.
QStringList mountedRoots();
// The folder a path names, without a trailing "/" (except the root) and
// with "/.." and "/." resolved.
QString normalDirectory(QString path);

class DirectoryChooser : public QDialog {
    Q_OBJECT
public:
    DirectoryChooser(QWidget* parent, const QString& caption, const QString& initial,
                     const QStringList& roots = mountedRoots());
    void showDirectory(const QString& path);
    // The current folder with a trailing "/".
    QString directory() const;

private:
    void enter(QListWidgetItem* item);
    void rootChosen(int index);
    void newDirectory();

    QStringList roots_;
    QString current_;
    QListWidget* list_;
    QLabel* currentText_;
    QComboBox* drives_;
};

// The folder with a trailing "/", also after Cancel.
app::DirectoryChoice runDirectoryChooser(QWidget* parent, const std::string& caption,
                                         const std::string& initial);

}  // namespace ui
