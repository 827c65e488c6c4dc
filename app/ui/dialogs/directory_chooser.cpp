/*
 * Lets the user pick a folder by walking the tree. The constructor, a double click on a folder, a
 * choice of root and a new folder all lead to showDirectory(), which normalizes the path, stores
 * it in current_ and rebuilds the label and the list from it. Each list item carries the entry's
 * name as raw bytes beside the text shown, and paths are built from those bytes. The rows of the
 * root combo box match roots_ index for index, which rootOf() and rootChosen() rely on.
 */
#include "app/ui/dialogs/directory_chooser.h"

#include <dirent.h>
#include <sys/stat.h>

#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStorageInfo>
#include <algorithm>

#include "app/ui/dialogs/text_dialog.h"

namespace ui {
namespace {

// The name the entry stands for, as the file system's bytes.
constexpr int kNameRole = Qt::UserRole;

// The closing slash lets paths be compared by whole names: "/mnt2/" does not start with "/mnt/".
std::string withSlash(const std::string& path) {
    return path.ends_with('/') ? path : path + '/';
}

bool isBracketed(const QString& text) {
    return text.size() >= 2 && text.startsWith(QLatin1Char('[')) && text.endsWith(QLatin1Char(']'));
}

// The root whose folder holds the path most closely.
int rootOf(const std::vector<std::string>& roots, const std::string& path) {
    // The longest matching root wins: with "/" and "/home", the path "/home/music" gives the index
    // of "/home". Without a match the result stays -1, which selects no row in the combo box.
    int best = -1;
    for (size_t index = 0; index < roots.size(); ++index) {
        const std::string root = withSlash(roots[index]);
        if (withSlash(path).starts_with(root) &&
            (best < 0 || root.size() > roots[size_t(best)].size()))
            best = int(index);
    }
    return best;
}

struct FolderEntries {
    std::vector<std::string> folders;
    std::vector<std::string> files;
};

// Every entry but "." and "..", hidden ones too, each sorted by its bytes;
// a link counts as what it leads to.
FolderEntries entriesOf(const std::string& folder) {
    FolderEntries entries;
    DIR* dir = ::opendir(folder.c_str());
    // A folder that can't be opened looks empty.
    if (!dir) return entries;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        struct stat info {};
        // When stat() fails, as for a link that leads nowhere, the entry is listed as a file.
        const bool isFolder =
            ::stat((withSlash(folder) + name).c_str(), &info) == 0 && S_ISDIR(info.st_mode);
        (isFolder ? entries.folders : entries.files).push_back(name);
    }
    ::closedir(dir);
    std::sort(entries.folders.begin(), entries.folders.end());
    std::sort(entries.files.begin(), entries.files.end());
    return entries;
}

void addEntry(QListWidget* list, const QString& text, const std::string& name) {
    auto* item = new QListWidgetItem(text, list);
    item->setData(kNameRole, QByteArray(name.data(), qsizetype(name.size())));
}

}  // namespace

std::vector<std::string> mountedRoots() {
    std::vector<std::string> roots;
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes())
        if (volume.isValid() && volume.isReady()) roots.push_back(toPath(volume.rootPath()));
    // unique() drops only adjacent duplicates, so the sort has to come first.
    std::sort(roots.begin(), roots.end());
    roots.erase(std::unique(roots.begin(), roots.end()), roots.end());
    return roots;
}

// Every "." and ".." is resolved, not only trailing ones: a folder named in
// the profile may hold them anywhere. Above the root is the root.
std::string normalDirectory(const std::string& path) {
    // Works on the text alone and asks the file system nothing, so ".." after a link drops the
    // link's name. "/a/./b/../c/" collects a and b, drops b, adds c and gives "/a/c"; an empty
    // path gives "/", and a relative one is taken from the root.
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= path.size()) {
        // Without a further slash find() gives npos, which min() turns into the path's end; start
        // then passes the size and the loop ends.
        const size_t end = std::min(path.find('/', start), path.size());
        const std::string part = path.substr(start, end - start);
        if (part == "..") {
            if (!parts.empty()) parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        start = end + 1;
    }
    std::string folder;
    for (const std::string& part : parts) folder += '/' + part;
    return folder.empty() ? "/" : folder;
}

DirectoryChooser::DirectoryChooser(QWidget* parent, const QString& caption,
                                   const std::string& initial,
                                   const std::vector<std::string>& roots)
    : QDialog(parent), roots_(roots) {
    setWindowTitle(tr("Directory chooser"));
    if (!caption.isEmpty()) setWindowTitle(caption);
    keepCaptionWhole(this);
    list_ = control<QListWidget>(1060, this);
    list_->setMinimumSize(320, 240);
    currentText_ = control<QLabel>(1061, this);
    currentText_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    drives_ = control<QComboBox>(1063, this);
    for (const std::string& root : roots_)
        drives_->addItem(QStringLiteral("[-%1-]").arg(fromPath(root)));
    auto* newFolder = control<QPushButton>(3, this, tr("&New directory"));
    // Enter in the dialog must not press this button in place of OK.
    newFolder->setAutoDefault(false);
    auto* listLabel = new QLabel(tr("&Directory:"), this);
    listLabel->setBuddy(list_);
    auto* driveLabel = new QLabel(tr("D&rive:"), this);
    driveLabel->setBuddy(drives_);

    auto* grid = new QGridLayout(this);
    grid->addWidget(listLabel, 0, 0);
    grid->addWidget(currentText_, 1, 0, 1, 2);
    grid->addWidget(list_, 2, 0, 1, 2);
    grid->addWidget(driveLabel, 3, 0);
    grid->addWidget(drives_, 3, 1);
    grid->addWidget(newFolder, 4, 0);
    grid->addWidget(okCancelButtons(this), 4, 1);
    connect(list_, &QListWidget::itemDoubleClicked, this, &DirectoryChooser::enter);
    // The activated signal comes from the user's choice only, so setting the index below doesn't
    // call rootChosen().
    connect(drives_, &QComboBox::activated, this, &DirectoryChooser::rootChosen);
    connect(newFolder, &QPushButton::clicked, this, &DirectoryChooser::newDirectory);

    drives_->setCurrentIndex(rootOf(roots_, initial));
    showDirectory(initial);
}

void DirectoryChooser::showDirectory(const std::string& path) {
    current_ = normalDirectory(path);
    currentText_->setText(fromPath(current_));
    list_->clear();
    // Only the root has a path of one character, and it has no parent to offer.
    if (current_.size() > 1) addEntry(list_, QStringLiteral("[..]"), "..");
    const FolderEntries entries = entriesOf(current_);
    for (const std::string& name : entries.folders)
        addEntry(list_, QStringLiteral("[%1]").arg(fromPath(name)), name);
    for (const std::string& name : entries.files) addEntry(list_, fromPath(name), name);
}

std::string DirectoryChooser::directory() const {
    return withSlash(current_);
}

void DirectoryChooser::enter(QListWidgetItem* item) {
    if (!isBracketed(item->text())) return;
    // The path is a new string, complete before showDirectory() clears the list and deletes the
    // item. From "/a/b", the entry ".." makes "/a/b/../", which normalizes to "/a".
    showDirectory(directory() + item->data(kNameRole).toByteArray().toStdString() + '/');
}

void DirectoryChooser::rootChosen(int index) {
    if (index >= 0 && size_t(index) < roots_.size())
        showDirectory(withSlash(roots_[size_t(index)]));
}

void DirectoryChooser::newDirectory() {
    TextDialog ask(this, toSongText(tr("Create a new directory")),
                   toSongText(tr("Enter name of new directory")), "");
    if (ask.exec() != QDialog::Accepted || ask.text.empty()) return;
    const QString name = ask.typedText();
    static const QString illegal = QStringLiteral("\\:/[]?*");
    // Refusing the slash keeps the name to a single path component.
    if (std::any_of(name.begin(), name.end(), [](QChar c) { return illegal.contains(c); })) {
        showMessage(this, tr("Name contains illegal characters"));
        return;
    }
    ::mkdir((directory() + toPath(name)).c_str(),
            0777);  // a failure shows in the list that follows
    // Reads the folder again, so that a folder just made shows at its sorted place.
    showDirectory(current_);
}

app::DirectoryChoice runDirectoryChooser(QWidget* parent, const std::string& caption,
                                         const std::string& initial) {
    DirectoryChooser chooser(parent, fromSongText(caption), initial);
    const bool ok = chooser.exec() == QDialog::Accepted;
    return {ok, chooser.directory()};
}

}  // namespace ui
