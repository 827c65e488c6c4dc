// sqmend: checks a MIDI file byte by byte and writes a repaired copy, or
// deletes the copy when nothing was wrong. The reader rejects exactly the
// files this tool is for, so it scans the bytes itself: first where chunks
// really end (by identifiers and end-of-track events, not length fields),
// then the events inside each track. A song of a few megabytes has its
// tracks' events mended on every core (tools/mend_threads.h).
#include <strings.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "tools/frame/tool_frame.h"
#include "tools/mend_io.h"
#include "tools/mend_output.h"
#include "tools/mend_report.h"
#include "tools/mend_threads.h"
#include "tools/mend_track.h"

namespace sqmend {
namespace {

using mend::Input;
using mend::Output;
using mend::Report;

constexpr char kDefaultOutput[] = "sqmend.mid";
using mend::kHeaderId;
using mend::kOldHeaderId;
const std::string kTrackId = "MTrk";
const std::string kEndOfTrack("\xFF\x2F\x00", 3);
using mend::kHeaderSize;

struct Options {
    bool tracksOnly = false;
    bool quiet = false;
};

enum class Result { Unchanged, Changed, Failed };

const char* plural(long n) {
    return n == 1 ? "" : "s";
}

// A track name off by one byte, or only in case: "mTrk", "MTrK", "MTr\0".
bool isDamagedTrackId(const std::string& id) {
    if (id.size() != kTrackId.size() || id == kTrackId) return false;
    int differences = 0;
    int caseOnly = 0;
    for (size_t i = 0; i < id.size(); ++i) {
        if (id[i] == kTrackId[i]) continue;
        ++differences;
        caseOnly += (id[i] ^ 0x20) == kTrackId[i];
    }
    return differences == 1 || caseOnly == differences;
}

// The identifier as the messages show it: bytes that are no letters as \xNN.
std::string printable(const std::string& id) {
    std::string text;
    for (const char c : id) {
        if (c >= 0x20 && c < 0x7F) {
            text.push_back(c);
            continue;
        }
        char escaped[8];
        std::snprintf(escaped, sizeof escaped, "\\x%02X", unsigned(uint8_t(c)));
        text += escaped;
    }
    return text;
}

class Mender {
public:
    Mender(Input& in, Output& out, Report& report, const Options& options, const char* output,
           mend::TrackEvents& events)
        : in_(in),
          out_(out),
          report_(report),
          options_(options),
          outputName_(output),
          events_(events) {}

    Result run() {
        if (!findFirstHeader()) return Result::Failed;
        copyChunks();
        fixHeader();
        if (!splitOffTrailingData()) return Result::Failed;
        return report_.changed() ? Result::Changed : Result::Unchanged;
    }

private:
    bool findFirstHeader();
    // Where the piece that begins at chunkStart_ really ends.
    struct Piece {
        long end;           // -1: nowhere (garbage that no track follows)
        bool last;          // nothing of this MIDI file follows
        bool trackFollows;  // a track header lies ahead
    };
    Piece findPieceEnd(bool header, bool chunk, uint32_t length);
    bool lengthHolds(long dataStart, uint32_t length);
    // A chunk at the offset whose name is a damaged "MTrk" and whose length holds.
    bool damagedTrackAt(long offset);
    std::string idAt(long offset);
    // The 32-bit number at an offset; -1 when its bytes are not all there.
    long long numberAt(long offset);
    bool followedByTrack(const std::string& id) { return id == kTrackId || isDamagedTrackId(id); }
    void copyChunks();
    // Writes the chunk that began at chunkStart_ and really ends at end.
    void writeChunk(bool header, uint32_t length, long end);
    // A chunk of size data bytes from offset: a header's as they are, a
    // track's through the event layer.
    void writeChunkData(const std::string& id, long offset, long size);
    void copyEvents(long length);
    // A format 0 file whose track header is lost: events found behind the header.
    bool adoptLooseEvents(long from);
    void fixHeader();
    bool splitOffTrailingData();
    bool writeExtraFile(long start, long end);
    long nextHeader() { return mend::findHeader(in_); }
    long nextEnd() {
        const long found = in_.find(kEndOfTrack);
        return found >= 0 ? found + long(kEndOfTrack.size()) : -1;
    }

    Input& in_;
    Output& out_;
    Report& report_;
    const Options& options_;
    const char* outputName_;
    mend::TrackEvents& events_;
    mend::FileFacts facts_;
    uint32_t announced_ = 0;
    long chunkStart_ = 0;
    int chunks_ = -1;  // the header is chunk 0, the tracks 1, 2, ...
    int extraFiles_ = 0;
};

bool Mender::findFirstHeader() {
    const long at = mend::findFirstHeader(in_);
    if (at < 0) {
        report_.note("No midi data found.\n");
        return false;
    }
    // Whatever came before (a RIFF wrapper, say) is dropped.
    if (at > 0) report_.markChanged();
    uint8_t header[kHeaderSize];
    in_.seek(at);
    if (!in_.read(header, sizeof header)) return false;
    const std::string id(reinterpret_cast<const char*>(header), 4);
    if (id != kHeaderId && id != kOldHeaderId) {
        report_.note("not a midifile (missing %s)\n", kHeaderId.c_str());
        return false;
    }
    facts_.format = mend::bigEndian16(header + 8);
    announced_ = mend::bigEndian16(header + 10);
    chunkStart_ = at;
    return true;
}

// A track's own length is believed when the track ends there with an end of
// track and a chunk, another file or the end of the file follows: the end
// pattern or a chunk name can also occur inside an event's data.
bool Mender::lengthHolds(long dataStart, uint32_t length) {
    const long end = dataStart + long(length);
    if (length < kEndOfTrack.size() || end > in_.size()) return false;
    for (size_t i = 0; i < kEndOfTrack.size(); ++i)
        if (in_.byteAt(end - long(kEndOfTrack.size() - i)) != uint8_t(kEndOfTrack[i])) return false;
    if (end == in_.size()) return true;
    const std::string next = idAt(end);
    return followedByTrack(next) || next == kHeaderId || next == kOldHeaderId;
}

bool Mender::damagedTrackAt(long offset) {
    if (!isDamagedTrackId(idAt(offset))) return false;
    const long long length = numberAt(offset + 4);
    return length >= 0 && lengthHolds(offset + 8, uint32_t(length));
}

long long Mender::numberAt(long offset) {
    long long value = 0;
    for (long i = 0; i < 4; ++i) {
        const int byte = in_.byteAt(offset + i);
        if (byte < 0) return -1;
        value = value << 8 | byte;
    }
    return value;
}

std::string Mender::idAt(long offset) {
    std::string id;
    for (long i = 0; i < 4; ++i) {
        const int byte = in_.byteAt(offset + i);
        if (byte < 0) break;
        id.push_back(char(byte));
    }
    return id;
}

Mender::Piece Mender::findPieceEnd(bool header, bool chunk, uint32_t length) {
    const long here = in_.position();
    if (chunk && !header && lengthHolds(here, length)) {
        const long end = here + long(length);
        const std::string next = idAt(end);
        return {end, next == kHeaderId || next == kOldHeaderId, followedByTrack(next)};
    }
    // A damaged track name right behind the header would otherwise make the
    // header reach to the next intact one.
    if (header && length >= kHeaderSize - 8 && damagedTrackAt(here + long(length)))
        return {here + long(length), false, true};
    // The header holds at least its six bytes, whatever follows.
    if (header) in_.seek(chunkStart_ + kHeaderSize);
    const long e = nextHeader();
    long f = chunk && !header ? nextEnd() : -1;
    long g = in_.find(kTrackId);
    in_.seek(here);
    // What lies behind another MIDI file's header belongs to that file.
    if (e >= 0) {
        if (g > e) g = -1;
        if (f > e) f = -1;
    }
    Piece piece{-1, false, g >= 0};
    for (const long candidate : {g, e, f})
        if (candidate >= 0 && (piece.end < 0 || candidate < piece.end)) piece.end = candidate;
    if (piece.end < 0 && chunk) {
        piece.end = header ? chunkStart_ + kHeaderSize : in_.size();
        piece.last = !header;
    }
    if (piece.end == e) piece.last = true;
    return piece;
}

void Mender::copyChunks() {
    uint8_t bytes[4];
    in_.seek(chunkStart_);
    if (!in_.read(bytes, 4)) return;
    std::string id(reinterpret_cast<const char*>(bytes), 4);
    while (true) {
        const bool header = id == kHeaderId || id == kOldHeaderId;
        // A second header begins another MIDI file, whatever the searches
        // preferred: it is trailing data, not a chunk of this file.
        if (header && chunks_ >= 0) {
            in_.seek(chunkStart_);
            break;
        }
        const bool damagedTrack = !header && id != kTrackId && damagedTrackAt(chunkStart_);
        const bool chunk = header || id == kTrackId || damagedTrack;
        uint32_t length = 0;
        if (chunk) {
            if (!in_.read(bytes, 4)) {
                in_.seek(chunkStart_);
                break;
            }
            length = mend::bigEndian32(bytes);
            ++chunks_;
        } else {
            in_.seek(chunkStart_);
        }
        if (id == kOldHeaderId) report_.repair("SNio changed to MThd\n");
        if (damagedTrack)
            report_.repair("%s changed to MTrk in track %d\n", printable(id).c_str(), chunks_);

        const Piece piece = findPieceEnd(header, chunk, length);
        if (!chunk && !piece.trackFollows) break;
        if (chunk) {
            writeChunk(header, length, piece.end);
        } else if (piece.last) {
            break;
        } else {
            const long garbage = piece.end - chunkStart_;
            report_.repair("remove garbage at end of track (%ld byte%s)\n", garbage,
                           plural(garbage));
        }
        in_.seek(piece.end);
        chunkStart_ = piece.end;
        // Nothing but the header, and no track behind it: the track header
        // of a format 0 file may be what was lost.
        if (chunk && !piece.trackFollows) {
            if (header && facts_.format == 0) adoptLooseEvents(piece.end);
            break;
        }
        if (piece.last) break;
        if (!in_.read(bytes, 4)) {
            in_.seek(piece.end);
            break;
        }
        id.assign(reinterpret_cast<const char*>(bytes), 4);
    }
}

void Mender::writeChunk(bool header, uint32_t length, long end) {
    const long size = end - chunkStart_ - 8;
    if (size != long(length)) {
        if (header)
            report_.repair("length of header updated\n");
        else
            report_.repair("length of track %d updated\n", chunks_);
    }
    writeChunkData(header ? kHeaderId : kTrackId, chunkStart_ + 8, size);
}

void Mender::writeChunkData(const std::string& id, long offset, long size) {
    out_.write(reinterpret_cast<const uint8_t*>(id.data()), 4);
    const long lengthField = out_.position();
    out_.write32(uint32_t(size));
    in_.seek(offset);
    const long dataStart = out_.position();
    if (id == kHeaderId || options_.tracksOnly)
        out_.copy(in_, size);
    else
        copyEvents(size);
    out_.patch32(lengthField, uint32_t(out_.position() - dataStart));
}

void Mender::copyEvents(long length) {
    events_.copy(in_, out_, report_, facts_, length);
}

bool Mender::adoptLooseEvents(long from) {
    constexpr long kConvincing = 100;
    constexpr long kTrackHeaderSize = 8;
    // The events begin where the track header would have begun, or behind
    // it: a stream from inside it would begin with its bytes, the last of a
    // length 0xFB, say, taken for a real-time message.
    const auto next = [&](long start) {
        return start == from ? from + kTrackHeaderSize : start + 1;
    };
    for (long start = from; in_.size() - start > kConvincing; start = next(start)) {
        if (!mend::looksLikeEvents(in_, start)) continue;
        ++chunks_;
        report_.markChanged();
        // Through the event layer (unless tracks only), so that the new
        // track is complete.
        writeChunkData(kTrackId, start, in_.size() - start);
        return true;
    }
    in_.seek(from);
    return false;
}

void Mender::fixHeader() {
    const long found = chunks_;
    if (found != long(announced_)) {
        const long difference = found > long(announced_) ? found - announced_ : announced_ - found;
        if (found > long(announced_))
            report_.repair("%ld new track%s found\n", difference, plural(difference));
        else
            report_.repair("%ld track%s missing\n", difference, plural(difference));
        out_.patch16(10, uint32_t(found));
        report_.repair("number of tracks updated: %ld\n", found);
    }
    if (facts_.format == 0 && found > 1) {
        report_.repair("wrong midi type %d used together with %ld tracks\n", 0, found);
        out_.patch16(8, 1);
        report_.repair("midi type updated: %d\n", 1);
    } else if (facts_.format > 2) {
        // No reader takes a format beyond 2.
        const int format = found > 1 ? 1 : 0;
        out_.patch16(8, uint32_t(format));
        report_.repair("midi type updated: %d\n", format);
    }
}

bool Mender::splitOffTrailingData() {
    while (in_.position() < in_.size()) {
        const long header = nextHeader();
        const long garbage = (header < 0 ? in_.size() : header) - in_.position();
        if (garbage > 0)
            report_.repair("remove garbage at end of midi (%ld byte%s)\n", garbage,
                           plural(garbage));
        if (header < 0) break;
        in_.seek(header + 4);
        const long next = nextHeader();
        const long end = next < 0 ? in_.size() : next;
        in_.seek(header);
        if (!writeExtraFile(header, end)) return false;
        in_.seek(end);
    }
    return true;
}

bool Mender::writeExtraFile(long start, long end) {
    // Numbered within the run; a number whose file is the input or the
    // output is passed over, so neither is ever overwritten.
    char name[32];
    do {
        std::snprintf(name, sizeof name, "extra%d.mid", ++extraFiles_);
    } while (tool::sameFileOnDisk(name, report_.input()) || mend::sameFile(name, outputName_));
    FILE* file = std::fopen(name, "wb");
    if (!file) {
        tool::printOpenError(name, errno);
        return false;
    }
    Output extra(file);
    const bool copied = extra.copy(in_, end - start);
    extra.flush();
    const int writeErrno = extra.errorNumber();
    const bool closed = std::fclose(file) == 0;
    if (!copied || extra.failed() || !closed) {
        tool::printOpenError(name, writeErrno ? writeErrno : EIO);
        return false;
    }
    report_.repair("Extra midi file found. Written to %s\n", name);
    return true;
}

// The bytes CR LF behind the first byte hint at a file once sent as text.
bool hasLineEnds(Input& in) {
    in.seek(1);
    return in.find("\r\n") >= 0;
}

long regularFileSize(FILE* file) {
    struct stat info {};
    if (::fstat(::fileno(file), &info) != 0) return -1;
    if (S_ISDIR(info.st_mode)) {
        errno = EISDIR;
        return -1;
    }
    return long(info.st_size);
}

// Threads cost more than they save on a smaller song; a larger one streams
// through the windows, its mended tracks not held in memory.
constexpr long kThreadedAtLeast = 1 << 20;
constexpr long kThreadedAtMost = 32 << 20;

// The event layer on threads, for a song worth it; null: mended in order.
std::unique_ptr<mend::TrackEvents> threadedEvents(FILE* in, long size, const char* input,
                                                  const Options& options) {
    if (options.tracksOnly || size < kThreadedAtLeast || size > kThreadedAtMost) return nullptr;
    const int cores = tool::readingThreads();
    if (cores < 2) return nullptr;
    try {
        Input guessing(in, size);
        const mend::TrackGuess guess = mend::guessTracks(guessing);
        if (guessing.failed() || guess.chunks.size() < 2) return nullptr;
        return std::make_unique<mend::ThreadedTracks>(in, size, input, guess, cores);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

Result mend(const char* input, const char* output, const Options& options) {
    FILE* in = std::fopen(input, "rb");
    const long size = in ? regularFileSize(in) : -1;
    if (size < 0) {
        tool::printOpenError(input, errno);
        if (in) std::fclose(in);
        return Result::Failed;
    }
    mend::PendingFile pending;
    if (!pending.create(output)) {
        tool::printOpenError(output, errno);
        std::fclose(in);
        return Result::Failed;
    }
    Input source(in, size);
    Output target(pending.stream());
    Report report(input);
    std::unique_ptr<mend::TrackEvents> threaded = threadedEvents(in, size, input, options);
    mend::TrackEvents inOrder;
    Result result =
        Mender(source, target, report, options, output, threaded ? *threaded : inOrder).run();
    // Its threads read the input.
    threaded.reset();
    const bool lineEnds = result == Result::Changed && hasLineEnds(source);
    std::fclose(in);
    target.flush();
    const int writeErrno = target.errorNumber();
    const bool closed = pending.close();
    if (source.failed()) {
        tool::printOpenError(input, source.errorNumber());
        result = Result::Failed;
    } else if (result == Result::Changed && (target.failed() || !closed || !pending.commit())) {
        tool::printOpenError(output, writeErrno ? writeErrno : errno);
        result = Result::Failed;
    }
    if (result != Result::Changed) {
        pending.discard();
        if (result == Result::Unchanged && !options.quiet)
            std::fprintf(stdout, "%s is ok.\n", input);
        return result;
    }
    std::fprintf(stdout, "%s contains errors. Fixed output written to %s\n", input, output);
    if (lineEnds)
        std::fputs(
            "if the results are not sufficient then try sqnewline,\n"
            "because this file might contain cr/lf problems\n",
            stdout);
    return result;
}

bool sameName(const char* a, const char* b) {
    return ::strcasecmp(a, b) == 0 || tool::sameFileOnDisk(a, b);
}

}  // namespace

int tool_main(int argc, char** argv) {
    Options options;
    const tool::Interface interface = {
        .name = "sqmend",
        .version = "1.7",
        .bannerStream = stdout,
        .usageStream = stdout,
        .usage = {"usage: sqmend [-tracksonly] filename.mid [result.mid]\n",
                  "-tracksonly\tcheck and repair only track headers\n",
                  "if output filename is not given and changes are necessary then\n",
                  "output will be written to sqmend.mid\n"},
        .options = {tool::flagOption("-tracksonly", 2, options.tracksOnly),
                    {"-version", 2, tool::OptionKind::Banner, {}},
                    tool::flagOption("-quiet", 2, options.quiet)},
        .fileArgs = 1,
        .invalidOptionStream = stderr,
        .skipUnknownOptions = true,
        .invalidOptionText = "Invalid option %s.\n"};
    const tool::Parsed args = tool::parseArguments(interface, argc, argv);
    if (!args.run) return args.status;
    const char* input = args.files[0];
    const char* output = args.files.size() > 1 ? args.files[1] : kDefaultOutput;
    if (sameName(input, output)) {
        if (sameName(input, kDefaultOutput)) {
            std::fprintf(stdout, "Cannot write to %s. Must specify alternate outputname!\n",
                         kDefaultOutput);
            return 1;
        }
        std::fprintf(stdout, "Cannot change input file. Write output to %s!\n", kDefaultOutput);
        output = kDefaultOutput;
    }
    return mend(input, output, options) == Result::Failed ? 1 : 0;
}

}  // namespace sqmend
