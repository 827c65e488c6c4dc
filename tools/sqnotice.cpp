// sqnotice: shows the copyright notices of files, or adds one to a file in
// place. The new file is written completely beside the old one and then
// renamed over it, so a failure never leaves a damaged or empty file.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "smf/midi_filter.h"
#include "smf/midi_writer.h"
#include "tools/frame/tool_frame.h"

namespace sqnotice {
namespace {

constexpr int kCopyrightType = 2;
constexpr int32_t kCopyOptions = OPT_GENERIC_CONTROLS | OPT_PLAIN_SYSEX;
constexpr long kSmallestShown = 14;  // shorter files cannot hold a track

struct Options {
    bool showAll = false;
    const char* copyright = nullptr;
};

// ---- showing ---------------------------------------------------------------

class CopyrightScan : public MidiReader {
public:
    CopyrightScan(const char* name, bool showAll) : MidiReader(name, nullptr), showAll_(showAll) {
        setOptions(kCopyOptions);
    }

    void textEvent(int type, uint32_t length, const char*, const uint8_t* data) override {
        if (type != kCopyrightType) return;
        const int shown = int(length);
        std::fprintf(stdout, "%s: %*.*s\n", fileName(), shown, shown,
                     reinterpret_cast<const char*>(data));
        found_ = true;
        if (!showAll_) setAbort();
    }
    void endOfFile() override {
        if (showAll_ && !found_) std::fprintf(stdout, "%s: no copyright info found\n", fileName());
    }
    // A file that is no MIDI file at all is passed over without a word.
    void error(const char* message) override {
        if (currentTrack() == 0) return;
        std::fprintf(stderr, "%s: ", fileName());
        MidiReader::error(message);
    }
    void warning(const char* message) override {
        if (currentTrack() == 0) return;
        std::fprintf(stderr, "%s: ", fileName());
        MidiReader::warning(message);
    }

private:
    bool showAll_;
    bool found_ = false;
};

void showCopyright(const char* name, bool showAll) {
    if (!*name) return;
    CopyrightScan scan(name, showAll);
    if (!scan.isOpen()) {
        tool::printOpenError(name, scan.openErrno());
        return;
    }
    if (scan.fileSize() < kSmallestShown) return;
    scan.readFile();
}

// ---- adding ----------------------------------------------------------------

// The file is changed in place: a damaged copy must never replace it.
constexpr tool::MessagePrefixes kAdderMessages{"Error: "};

class CopyrightAdder : public tool::ToolMessages<MidiFilter, kAdderMessages> {
public:
    CopyrightAdder(const char* name, const char* text) : ToolMessages(name), text_(text) {
        setOptions(kCopyOptions);
    }

    void trackStart(int32_t track, uint32_t length, int32_t channel) override {
        MidiFilter::trackStart(track, length, channel);
        if (track == 1 && writer_ && *text_)
            writer_->meta(kCopyrightType, uint32_t(std::strlen(text_)),
                          reinterpret_cast<const uint8_t*>(text_));
    }

private:
    const char* text_;
};

// A writer that remembers whether a write went wrong.
class CheckedWriter : public MidiWriter {
public:
    CheckedWriter() : MidiWriter(static_cast<const char*>(nullptr)) {}
    bool failed() const { return failed_; }
    void error(const char* message) override {
        failed_ = true;
        MidiWriter::error(message);
    }

private:
    bool failed_ = false;
};

// A new file with a unique name in the folder of the file it will replace.
class TempFile {
public:
    explicit TempFile(const char* beside) {
        const std::filesystem::path folder = std::filesystem::path(beside).parent_path();
        path_ = (folder.empty() ? std::string(".") : folder.string()) + "/temp0000-XXXXXX.mid";
        const int fd = ::mkstemps(path_.data(), 4);
        if (fd < 0) {
            errno_ = errno;
            return;
        }
        stream_ = ::fdopen(fd, "wb");
        if (!stream_) {
            errno_ = errno;
            ::close(fd);
        }
    }
    ~TempFile() {
        if (stream_) std::fclose(stream_);
        if (!kept_) std::remove(path_.c_str());
    }
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;

    FILE* stream() const { return stream_; }
    const char* path() const { return path_.c_str(); }
    int openErrno() const { return errno_; }

    // Writes everything to the disk; false with the reason printed.
    bool finish() {
        const bool ok = std::fflush(stream_) == 0 && ::fsync(::fileno(stream_)) == 0;
        const int flushErrno = errno;
        const bool closed = std::fclose(stream_) == 0;
        stream_ = nullptr;
        if (ok && closed) return true;
        tool::printOpenError(path(), ok ? errno : flushErrno);
        return false;
    }
    // Puts the finished file in the place of target, with target's permissions.
    bool replace(const char* target) {
        struct stat old {};
        if (::stat(target, &old) == 0) ::chmod(path(), old.st_mode & 07777);
        if (std::rename(path(), target) != 0) {
            tool::printOpenError(target, errno);
            return false;
        }
        kept_ = true;
        return true;
    }

private:
    std::string path_;
    FILE* stream_ = nullptr;
    int errno_ = 0;
    bool kept_ = false;
};

// The file a name stands for: the new file must replace the target of a
// link, not the link.
std::string realFile(const char* name) {
    std::error_code failed;
    const std::filesystem::path real = std::filesystem::canonical(name, failed);
    return failed ? std::string(name) : real.string();
}

int addCopyright(const char* name, const char* text) {
    CopyrightAdder adder(name, text);
    if (!adder.isOpen()) {
        tool::printOpenError(name, adder.openErrno());
        return 1;
    }
    const std::string target = realFile(name);
    TempFile temp(target.c_str());
    if (!temp.stream()) {
        tool::printOpenError(temp.path(), temp.openErrno());
        return 1;
    }
    bool readOk = false;
    bool writeOk = false;
    {
        CheckedWriter writer;
        writer.open(temp.path(), temp.stream(), MidiFileBuffer::kWrite);
        adder.setWriter(&writer);
        readOk = adder.readFile();
        if (!readOk) tool::printReadError(stderr, name, long(adder.eventStart()));
        adder.detachWriter();
        writer.close();
        writeOk = !writer.failed();
    }
    adder.close();
    // Only a complete copy replaces the file; otherwise it stays as it was.
    if (!readOk || !writeOk || !temp.finish()) return 1;
    return temp.replace(target.c_str()) ? 0 : 1;
}

}  // namespace

int tool_main(int argc, char** argv) {
    Options options;
    const tool::Interface interface = {
        .name = "sqnotice",
        .version = "1.1",
        .bannerStream = stderr,
        .usageStream = stdout,
        .usage = {"sqnotice shows copyright info of midi files\n",
                  "usage: sqnotice [-h][-all][-c text] [files] ...\n",
                  "-h\t\tshow this usage help\n", "-all\t\tshow all copyright notices\n",
                  "-c\t\tadd a new copyright notice\n", "-version\tget program version\n"},
        .options = {tool::usageOption("-help", 2),
                    tool::valueOption(
                        "-c", 2,
                        [&options](const char* text) {
                            options.copyright = text;
                            return true;
                        },
                        "option -c needs a copyright text as parameter\n"),
                    tool::flagOption("-all", 2, options.showAll), tool::versionOption(2)},
        .fileArgs = 0};
    // Showing takes any number of files, adding exactly one.
    const tool::Parsed args = tool::parseArguments(interface, argc, argv);
    if (!args.run) return args.status;

    if (args.files.empty()) {
        showCopyright("*.*", options.showAll);
        return 0;
    }
    if (options.copyright) {
        if (args.files.size() > 1) {
            std::fputs("sqnotice: adding copyright to multiple files not allowed!\n", stderr);
            tool::printUsage(interface);
            return 1;
        }
        return addCopyright(args.files[0], options.copyright);
    }
    for (const char* name : args.files) showCopyright(name, options.showAll);
    return 0;
}

}  // namespace sqnotice
