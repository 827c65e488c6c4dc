#include "app/ui/dialogs/directory_chooser.h"

#include <QDir>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStorageInfo>
#include <algorithm>

#include "app/ui/dialogs/text_dialog.h"

namespace ui {
namespace {

// Sorted by their bytes, as the file system gives them.
QStringList byteSorted(QStringList names) {
    std::sort(names.begin(), names.end(),
              [](const QString& a, const QString& b) { return a.toUtf8() < b.toUtf8(); });
    return names;
}

QString withSlash(const QString& path) {
    return path.endsWith(QLatin1Char('/')) ? path : path + QLatin1Char('/');
}

bool isBracketed(const QString& text) {
    return text.size() >= 2 && text.startsWith(QLatin1Char('[')) && text.endsWith(QLatin1Char(']'));
}

// The root whose folder holds the path most closely.
int rootOf(const QStringList& roots, const QString& path) {
    int best = -1;
    for (int index = 0; index < roots.size(); ++index) {
        const QString root = withSlash(roots[index]);
        if (withSlash(path).startsWith(root) && (best < 0 || root.size() > roots[best].size()))
            best = index;
    }
    return best;
}

}  // namespace

QStringList mountedRoots() {
    QStringList roots;
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes())
        if (volume.isValid() && volume.isReady()) roots << volume.rootPath();
    roots.removeDuplicates();
    return byteSorted(roots);
}

// Every "." and ".." is resolved, not only trailing ones: a folder named in
// the profile may hold them anywhere.
QString normalDirectory(QString path) {
    path = QDir::cleanPath(path);
    // Above the root is the root.
    while (path == QLatin1String("/..") || path.startsWith(QLatin1String("/../")))
        path.remove(0, 3);
    return path.isEmpty() ? QStringLiteral("/") : path;
}

DirectoryChooser::DirectoryChooser(QWidget* parent, const QString& caption, const QString& initial,
                                   const QStringList& roots)
    : QDialog(parent), roots_(roots) {
    setWindowTitle(tr("Directory chooser"));
    if (!caption.isEmpty()) setWindowTitle(caption);
    keepCaptionWhole(this);
    list_ = control<QListWidget>(1060, this);
    list_->setMinimumSize(320, 240);
    currentText_ = control<QLabel>(1061, this);
    currentText_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    drives_ = control<QComboBox>(1063, this);
    for (const QString& root : roots_) drives_->addItem(QStringLiteral("[-%1-]").arg(root));
    auto* newFolder = control<QPushButton>(3, this, tr("&New directory"));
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
    connect(drives_, &QComboBox::activated, this, &DirectoryChooser::rootChosen);
    connect(newFolder, &QPushButton::clicked, this, &DirectoryChooser::newDirectory);

    drives_->setCurrentIndex(rootOf(roots_, initial));
    showDirectory(initial);
}

void DirectoryChooser::showDirectory(const QString& path) {
    current_ = normalDirectory(path);
    currentText_->setText(current_);
    list_->clear();
    if (current_.size() > 1) list_->addItem(QStringLiteral("[..]"));
    const QDir folder(current_);
    const QDir::Filters hidden = QDir::Hidden | QDir::System;
    for (const QString& name :
         byteSorted(folder.entryList(QDir::Dirs | QDir::NoDotAndDotDot | hidden)))
        list_->addItem(QStringLiteral("[%1]").arg(name));
    list_->addItems(byteSorted(folder.entryList(QDir::Files | hidden)));
}

QString DirectoryChooser::directory() const {
    return withSlash(current_);
}

void DirectoryChooser::enter(QListWidgetItem* item) {
    const QString text = item->text();
    if (!isBracketed(text)) return;
    showDirectory(directory() + text.mid(1, text.size() - 2) + QLatin1Char('/'));
}

void DirectoryChooser::rootChosen(int index) {
    if (index >= 0 && index < roots_.size()) showDirectory(withSlash(roots_[index]));
}

void DirectoryChooser::newDirectory() {
    TextDialog ask(this, toSongText(tr("Create a new directory")),
                   toSongText(tr("Enter name of new directory")), "");
    if (ask.exec() != QDialog::Accepted || ask.text.empty()) return;
    const QString name = ask.typedText();
    static const QString illegal = QStringLiteral("\\:/[]?*");
    if (std::any_of(name.begin(), name.end(), [](QChar c) { return illegal.contains(c); })) {
        showMessage(this, tr("Name contains illegal characters"));
        return;
    }
    QDir(current_).mkdir(name);  // a failure shows in the list that follows
    showDirectory(current_);
}

app::DirectoryChoice runDirectoryChooser(QWidget* parent, const std::string& caption,
                                         const std::string& initial) {
    DirectoryChooser chooser(parent, fromSongText(caption), fromPath(initial));
    const bool ok = chooser.exec() == QDialog::Accepted;
    return {ok, toPath(chooser.directory())};
}

}  // namespace ui
