// Directory chooser: walks the folder tree by double clicks on "[name]"
// entries, switches file systems, and creates new folders.
#pragma once

#include <string>
#include <vector>

#include "app/core/command_host.h"
#include "app/ui/dialogs/dialog_support.h"

class QLabel;
class QListWidget;
class QListWidgetItem;

namespace ui {

// The mounted file systems' root folders.
std::vector<std::string> mountedRoots();
// The folder a path names, without a trailing "/" (except the root) and
// with "/.." and "/." resolved.
std::string normalDirectory(const std::string& path);

// Folders are the file system's bytes throughout: a name that is no UTF-8
// shows with replacement characters and still leads into its folder.
class DirectoryChooser : public QDialog {
    Q_OBJECT
public:
    DirectoryChooser(QWidget* parent, const QString& caption, const std::string& initial,
                     const std::vector<std::string>& roots = mountedRoots());
    void showDirectory(const std::string& path);
    // The current folder with a trailing "/".
    std::string directory() const;

private:
    void enter(QListWidgetItem* item);
    void rootChosen(int index);
    void newDirectory();

    std::vector<std::string> roots_;
    std::string current_;
    QListWidget* list_;
    QLabel* currentText_;
    QComboBox* drives_;
};

// The folder with a trailing "/", also after Cancel.
app::DirectoryChoice runDirectoryChooser(QWidget* parent, const std::string& caption,
                                         const std::string& initial);

}  // namespace ui
