/*
 * Walks the source tree on the calling thread and mirrors its folders in the destination, while
 * worker threads convert the songs. TreeConversion::folder and subfolder call each other down the
 * tree; file hands each song to the workers, and finish waits for them and joins their report
 * lines in walk order. Folders are told apart by device and inode, which keeps the walk from going
 * round in links or into its own output. batchAllowed has to pass before the walk starts, and
 * convertTree checks it again for callers that did not.
 */
#include "app/core/batch_conversion.h"

#include <dirent.h>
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

#include "app/core/batch_workers.h"
#include "app/core/format.h"
#include "app/core/messages.h"
#include "app/core/paths.h"
#include "tools/frame/tool_frame.h"

namespace app {

namespace {

using FolderId = std::pair<dev_t, ino_t>;

// stat follows links, so a link to a folder gets the id of the folder it leads to. On failure, or
// when the path is no folder, id is left untouched.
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

// Only the part from the last dot counts, in any case: "a.b.Mid" gives ".MID" and passes, while
// "mid" has no dot and fails. The unsigned char parameter matters because toupper is undefined for
// negative values, which bytes above 127 can be as plain char.
bool isSongName(const std::string& name) {
    const size_t dot = name.rfind('.');
    if (dot == std::string::npos) return false;
    std::string extension = name.substr(dot);
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return char(std::toupper(c)); });
    return extension == ".MID" || extension == ".KAR";
}

// A folder that cannot be opened counts as not empty, since nothing is known of what it holds. "."
// and ".." are listed in an empty folder too and are passed over.
bool holdsNothing(const std::string& folder) {
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return false;
    bool empty = true;
    while (const dirent* entry = ::readdir(dir))
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0) {
            empty = false;
            break;
        }
    ::closedir(dir);
    return empty;
}

struct Entry {
    std::string name;
    bool folder;
};

// Reads the whole list and closes the folder before the walk goes deeper, so no folder stays open
// during the recursion. Entries that stat cannot reach, such as a link to nothing, are left out,
// and an unreadable folder gives an empty list.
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
    TreeConversion(const std::string& destination, BatchProgress* progress, int threads)
        : destination_(destination), progress_(progress), workers_(threads) {
        folderId(destination, destinationId_);
    }
    void folder(const std::string& source, const std::string& destination);
    BatchResult finish();

private:
    bool aborted() const { return progress_ && progress_->aborted(); }
    void subfolder(const std::string& source, const std::string& destination);
    void file(const std::string& source, const std::string& destination, bool fresh);

    std::string destination_;
    FolderId destinationId_{};
    BatchProgress* progress_;
    // Every source folder entered so far; folder() adds to it and turns back when the id is
    // already in.
    std::set<FolderId> visited_;
    int files_ = 0;
    BatchWorkers workers_;
};

void TreeConversion::folder(const std::string& source, const std::string& destination) {
    FolderId id;
    // A folder reached twice (a link back up the tree) is not walked again.
    if (!folderId(source, id) || !visited_.insert(id).second) return;
    // Made by the walk or empty before: it will hold only what the batch writes.
    const bool fresh = holdsNothing(destination);
    for (const Entry& entry : folderEntries(source)) {
        if (aborted()) return;
        const std::string from = source + "/" + entry.name;
        const std::string to = destination + "/" + entry.name;
        if (entry.folder)
            subfolder(from, to);
        else if (isSongName(entry.name))
            file(from, to, fresh);
    }
}

void TreeConversion::subfolder(const std::string& source, const std::string& destination) {
    // Folders whose own name starts with a dot are skipped: for "/songs/.old" the part behind the
    // last slash is ".old". Song files with such names are still converted.
    if (source.substr(source.rfind('/') + 1).starts_with(".")) return;
    FolderId id;
    // The destination may lie inside the source; entering it would convert the results again. The
    // id also catches it when it is reached by a link or another spelling of the path.
    if (source == destination_ || (folderId(source, id) && id == destinationId_)) return;
    // A file of that name is no folder to convert into, though it "exists".
    FolderId made;
    if ((::mkdir(destination.c_str(), 0777) != 0 && errno != EEXIST) ||
        !folderId(destination, made)) {
        // Queued like a file, so that the line stands in the report where the walk met the folder.
        workers_.addNote(format("cannot create directory %s\n", destination.c_str()));
        return;
    }
    folder(source, destination);
}

// The walk stays on the caller's thread, which shows the progress and sees
// Abort; the files are converted meanwhile.
void TreeConversion::file(const std::string& source, const std::string& destination, bool fresh) {
    // Counted when met, so a song whose conversion fails later is in the number as well.
    ++files_;
    // Shown before add(), which may wait for a worker; the display then names the file that is
    // waiting.
    if (progress_) progress_->show("convert format 1 to format 0", source, destination);
    workers_.add(source, destination, fresh);
}

BatchResult TreeConversion::finish() {
    BatchResult result;
    result.files = files_;
    for (const FileOutcome& outcome : workers_.finish()) {
        result.report += outcome.report;
        if (outcome.converted) ++result.converted;
    }
    // The tools write their messages with stdio; keep them in order with ours.
    std::fflush(stdout);
    std::fflush(stderr);
    return result;
}

}  // namespace

// refusal may be null when only the answer is wanted, as convertTree does.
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
    // Comparing the text settles "/songs/" against "/songs"; comparing the ids finds the same
    // folder behind links or "..". A destination that does not exist has no id and passes unless
    // the text is equal.
    const bool same = withoutTrailingSlash(source) == withoutTrailingSlash(destination) ||
                      (folderId(source, a) && folderId(destination, b) && a == b);
    if (same && refusal) *refusal = text::kSameDirectory;
    return !same;
}

BatchResult convertTree(const std::string& source, const std::string& destination,
                        BatchProgress* progress, int threads) {
    const std::string from = withoutTrailingSlash(source);
    const std::string to = withoutTrailingSlash(destination);
    TreeConversion conversion(to, progress, threads > 0 ? threads : tool::availableCores());
    // For a refused pair the walk is skipped, and finish() gives an empty report with both counts
    // at 0.
    if (batchAllowed(from, to, nullptr)) conversion.folder(from, to);
    return conversion.finish();
}

std::string writeBatchReport(const std::string& report) {
    const std::string folder = privateTempDir();
    if (folder.empty()) return "";
    std::string path = folder + "/outXXXXXX";
    // mkstemp replaces the six X in place, so path holds the real name of the new file afterwards.
    const int fd = ::mkstemp(path.data());
    if (fd < 0) return "";
    const std::string text = report + "*** ready ***";
    // A short write, as on a full disk, counts as failure, and the partial file is removed below.
    const bool ok = ::write(fd, text.data(), text.size()) == ssize_t(text.size());
    ::close(fd);
    if (ok) return path;
    ::unlink(path.c_str());
    return "";
}

}  // namespace app
