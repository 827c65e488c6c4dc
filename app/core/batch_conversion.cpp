#include "app/core/batch_conversion.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <set>
#include <utility>
#include <vector>

#include "app/core/arg_vector.h"
#include "app/core/format.h"
#include "app/core/messages.h"
#include "app/core/paths.h"
#include "app/core/run_tool.h"
#include "smf/midi_reader.h"

namespace app {

namespace {

using FolderId = std::pair<dev_t, ino_t>;

bool folderId(const std::string& path, FolderId& id) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return false;
    id = {info.st_dev, info.st_ino};
    return true;
}

std::string withoutTrailingSlash(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

class HeaderReader : public MidiReader {
public:
    explicit HeaderReader(const std::string& path) : MidiReader(path.c_str(), nullptr) {}
    void error(const char*) override {}
    void warning(const char*) override {}
};

bool isSongName(const std::string& name) {
    const size_t dot = name.rfind('.');
    if (dot == std::string::npos) return false;
    std::string extension = name.substr(dot);
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return char(std::toupper(c)); });
    return extension == ".MID" || extension == ".KAR";
}

struct Entry {
    std::string name;
    bool folder;
};

std::vector<Entry> folderEntries(const std::string& folder) {
    std::vector<Entry> entries;
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return entries;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        struct stat info {};
        if (::stat((folder + "/" + name).c_str(), &info) != 0) continue;
        entries.push_back({name, S_ISDIR(info.st_mode)});
    }
    ::closedir(dir);
    // A stable order makes the report reproducible.
    std::sort(entries.begin(), entries.end(),
              [](const Entry& a, const Entry& b) { return a.name < b.name; });
    return entries;
}

class TreeConversion {
public:
    TreeConversion(const std::string& destination, BatchProgress* progress)
        : destination_(destination), progress_(progress) {
        folderId(destination, destinationId_);
    }
    void folder(const std::string& source, const std::string& destination);
    BatchResult result;

private:
    bool aborted() const { return progress_ && progress_->aborted(); }
    void subfolder(const std::string& source, const std::string& destination);
    void file(const std::string& source, const std::string& destination);
    void copy(const std::string& source, const std::string& destination);
    void note(const std::string& line) { result.report += line; }

    std::string destination_;
    FolderId destinationId_{};
    BatchProgress* progress_;
    std::set<FolderId> visited_;
};

void TreeConversion::folder(const std::string& source, const std::string& destination) {
    FolderId id;
    // A folder reached twice (a link back up the tree) is not walked again.
    if (!folderId(source, id) || !visited_.insert(id).second) return;
    for (const Entry& entry : folderEntries(source)) {
        if (aborted()) return;
        const std::string from = source + "/" + entry.name;
        const std::string to = destination + "/" + entry.name;
        if (entry.folder)
            subfolder(from, to);
        else if (isSongName(entry.name))
            file(from, to);
    }
}

void TreeConversion::subfolder(const std::string& source, const std::string& destination) {
    if (source.substr(source.rfind('/') + 1).starts_with(".")) return;
    FolderId id;
    if (source == destination_ || (folderId(source, id) && id == destinationId_)) return;
    // A file of that name is no folder to convert into, though it "exists".
    FolderId made;
    if ((::mkdir(destination.c_str(), 0777) != 0 && errno != EEXIST) ||
        !folderId(destination, made)) {
        note(format("cannot create directory %s\n", destination.c_str()));
        return;
    }
    folder(source, destination);
}

void TreeConversion::file(const std::string& source, const std::string& destination) {
    ++result.files;
    if (progress_) progress_->show("convert format 1 to format 0", source, destination);
    HeaderReader reader(source);
    if (!reader.isOpen()) return note(format("%s not found\n", source.c_str()));
    if (!reader.readHeader()) {
        note(format("%s is not valid midi format\n", source.c_str()));
        return copy(source, destination);
    }
    const uint32_t songFormat = reader.format();
    reader.close();
    if (songFormat == 0) {
        note(format("%s is already midi format 0\n", source.c_str()));
        return copy(source, destination);
    }
    if (songFormat != 1) {
        note(format("%s has format that cannot be converted with this utility\n", source.c_str()));
        return copy(source, destination);
    }
    ArgVector& args = programArgVector();
    args.reset("sqmerge");
    args.add(source);
    args.add(destination);
    if (RunTool(args) == 0) {
        ++result.converted;
        return;
    }
    note(format("%s format conversion failed. Maybe file contains errors or disk full.\n",
                source.c_str()));
    // What the failed merge left would keep the copy out.
    std::remove(destination.c_str());
    copy(source, destination);
}

void TreeConversion::copy(const std::string& source, const std::string& destination) {
    const int in = ::open(source.c_str(), O_RDONLY);
    const int out = in < 0 ? -1 : ::open(destination.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666);
    bool ok = out >= 0;
    const bool existed = !ok && errno == EEXIST;
    char buffer[65536];
    ssize_t got = 0;
    while (ok && (got = ::read(in, buffer, sizeof buffer)) > 0)
        ok = ::write(out, buffer, size_t(got)) == got;
    if (got < 0) ok = false;
    if (in >= 0) ::close(in);
    if (out >= 0 && ::close(out) != 0) ok = false;
    if (ok) return;
    if (out >= 0) ::unlink(destination.c_str());
    if (existed)
        note(format("file %s already exists\n", destination.c_str()));
    else
        note(format("could not copy %s to %s\n", source.c_str(), destination.c_str()));
}

}  // namespace

bool batchAllowed(const std::string& source, const std::string& destination, std::string* refusal) {
    // Before anything is made for it: a mistyped source would give an empty
    // report and an empty destination.
    if (DIR* folder = ::opendir(source.c_str())) {
        ::closedir(folder);
    } else {
        if (refusal) *refusal = format("%s: %s", source.c_str(), std::strerror(errno));
        return false;
    }
    FolderId a, b;
    const bool same = withoutTrailingSlash(source) == withoutTrailingSlash(destination) ||
                      (folderId(source, a) && folderId(destination, b) && a == b);
    if (same && refusal) *refusal = text::kSameDirectory;
    return !same;
}

BatchResult convertTree(const std::string& source, const std::string& destination,
                        BatchProgress* progress) {
    const std::string from = withoutTrailingSlash(source);
    const std::string to = withoutTrailingSlash(destination);
    TreeConversion conversion(to, progress);
    if (batchAllowed(from, to, nullptr)) conversion.folder(from, to);
    return conversion.result;
}

std::string writeBatchReport(const std::string& report) {
    const std::string folder = privateTempDir();
    if (folder.empty()) return "";
    std::string path = folder + "/outXXXXXX";
    const int fd = ::mkstemp(path.data());
    if (fd < 0) return "";
    const std::string text = report + "*** ready ***";
    const bool ok = ::write(fd, text.data(), text.size()) == ssize_t(text.size());
    ::close(fd);
    if (ok) return path;
    ::unlink(path.c_str());
    return "";
}

}  // namespace app
