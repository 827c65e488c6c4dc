/*
 * Reads the song's header and lets its format choose the way: format 1 is merged by the sqmerge
 * tool, and the others are copied. A song with a bad header or a failed merge is copied too, so
 * the destination still gets the song where it can be written. A source that cannot be opened
 * leaves only a report line. Failures come back as lines in the outcome, whose report stays empty
 * only after a successful merge.
 */
#include "app/core/batch_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <optional>

#include "app/core/arg_vector.h"
#include "app/core/format.h"
#include "app/core/run_tool.h"
#include "smf/midi_reader.h"
#include "tools/frame/tool_frame.h"

namespace app {

namespace {

// Keeps the reader's own messages quiet; convertSongFile writes its line for the report instead.
class HeaderReader : public MidiReader {
public:
    explicit HeaderReader(const std::string& path) : MidiReader(path.c_str(), nullptr) {}
    void error(const char*) override {}
    void warning(const char*) override {}
};

// Without overwriting; a failure is a line of the report.
void copy(const std::string& source, const std::string& destination, FileOutcome& outcome) {
    const int in = ::open(source.c_str(), O_RDONLY);
    const int out = in < 0 ? -1 : ::open(destination.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666);
    bool ok = out >= 0;
    // errno is read at once, before the calls below can change it; it chooses between the two
    // report lines at the end.
    const bool existed = !ok && errno == EEXIST;
    char buffer[65536];
    // Starts at 0 so that a loop that never ran is not taken for a read error.
    ssize_t got = 0;
    while (ok && (got = ::read(in, buffer, sizeof buffer)) > 0)
        ok = ::write(out, buffer, size_t(got)) == got;
    if (got < 0) ok = false;
    if (in >= 0) ::close(in);
    // Some file systems report a failed write only on closing, so the result of close counts too.
    if (out >= 0 && ::close(out) != 0) ok = false;
    if (ok) return;
    // out is valid only if this call created the file, so a file that was there before is not
    // removed.
    if (out >= 0) ::unlink(destination.c_str());
    if (existed)
        outcome.report += format("file %s already exists\n", destination.c_str());
    else
        outcome.report += format("could not copy %s to %s\n", source.c_str(), destination.c_str());
}

// On an argument vector of this file's own: the program's one vector belongs
// to the commands of the window program's thread.
int merge(const std::string& source, const std::string& destination, bool inFreshFolder) {
    ArgVector args;
    args.reset("sqmerge");
    args.add(source);
    args.add(destination);
    // The optional makes the object only for a fresh folder and keeps it alive until RunTool has
    // returned.
    std::optional<tool::OutputsInFreshFolders> fresh;
    if (inFreshFolder) fresh.emplace();
    return RunTool(args);
}

}  // namespace

FileOutcome convertSongFile(const std::string& source, const std::string& destination,
                            bool inFreshFolder) {
    FileOutcome outcome;
    HeaderReader reader(source);
    if (!reader.isOpen()) {
        outcome.report = format("%s not found\n", source.c_str());
        return outcome;
    }
    if (!reader.readHeader()) {
        outcome.report = format("%s is not valid midi format\n", source.c_str());
        copy(source, destination, outcome);
        return outcome;
    }
    const uint32_t songFormat = reader.format();
    // The format was taken before; merge and copy open the source again by its path.
    reader.close();
    if (songFormat == 0) {
        outcome.report = format("%s is already midi format 0\n", source.c_str());
    } else if (songFormat != 1) {
        outcome.report =
            format("%s has format that cannot be converted with this utility\n", source.c_str());
    } else if (merge(source, destination, inFreshFolder) == 0) {
        outcome.converted = true;
        return outcome;
    } else {
        outcome.report =
            format("%s format conversion failed. Maybe file contains errors or disk full.\n",
                   source.c_str());
        // What the failed merge left would keep the copy out.
        std::remove(destination.c_str());
    }
    copy(source, destination, outcome);
    return outcome;
}

}  // namespace app
