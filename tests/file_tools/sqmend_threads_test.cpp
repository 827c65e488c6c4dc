// A song large enough for the repair to mend its tracks on threads must come
// out as on one thread: the same bytes, messages and status, also where a
// GM-on of one track decides what a later one says, where the chunks are
// damaged and where a track says more than a thread holds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <thread>

#include "tests/support/smf_builder.h"
#include "tests/support/tool_run.h"
#include "tools/frame/tool_frame.h"
#include "tools/mend_io.h"
#include "tools/mend_report.h"
#include "tools/mend_threads.h"
#include "tools/mend_track.h"

namespace {

const Bytes kGmOn = {0x7E, 0x7F, 0x09, 0x01, 0xF7};
constexpr int kNoteTracks = 12;
constexpr int kNotePairs = 12000;             // about 100 kB a track
constexpr size_t kThreadedAtLeast = 1 << 20;  // the smallest song mended on threads

struct TrackShape {
    uint32_t firstTick = 0;  // of its first channel event
    bool gmOnAtStart = false;
    bool gmOnAtEnd = false;
    bool invalidControls = false;  // each event a controller with a value out of range
};

void addNotes(SmfBuilder& song, int channel, const TrackShape& shape) {
    song.delta(shape.firstTick);
    if (shape.invalidControls) {
        for (int i = 0; i < 2 * kNotePairs; ++i) song.control(channel, 7, 0x90).delta(1);
        return;
    }
    song.program(channel, channel * 5);
    for (int i = 0; i < kNotePairs; ++i) {
        const int note = 40 + (i * 7 + channel) % 40;
        song.noteOn(channel, note, 90).delta(2).noteOff(channel, note).delta(2);
    }
}

// A tempo track (track 0) and twelve tracks of notes.
Bytes bigSong(const std::function<TrackShape(int track)>& shapeOf) {
    SmfBuilder song(1, 96);
    for (int track = 0; track <= kNoteTracks; ++track) {
        const TrackShape shape = shapeOf(track);
        song.track();
        if (shape.gmOnAtStart) song.sysex(kGmOn);
        if (track == 0)
            song.tempo(500000).text(3, "Tempo");
        else
            addNotes(song, (track - 1) % 16, shape);
        if (shape.gmOnAtEnd) song.sysex(kGmOn);
    }
    return song.bytes();
}

TrackShape plain(int) {
    return {};
}

// The offset of a chunk's header: 0 is the file header, 1 the first track.
long chunkOffset(const Bytes& bytes, int chunk) {
    long at = 0;
    for (int i = 0; i < chunk; ++i) {
        const long length = long(bytes[at + 4]) << 24 | long(bytes[at + 5]) << 16 |
                            long(bytes[at + 6]) << 8 | long(bytes[at + 7]);
        at += 8 + length;
    }
    return at;
}

// Chunk damage of several kinds around GM-ons that cross tracks.
Bytes damagedChunks() {
    Bytes b = bigSong(
        [](int track) { return TrackShape{.gmOnAtStart = track == 0, .gmOnAtEnd = track == 6}; });
    const long fourth = chunkOffset(b, 4);
    const long ninth = chunkOffset(b, 9);
    const long tenth = chunkOffset(b, 10);
    const long sixth = chunkOffset(b, 6);
    b[tenth + 30] = 0x85;  // a note number out of range
    b[ninth + 3] = 'K';    // "MTrK"
    const Bytes garbage = {0x00, 0x01, 'M', 'T', 'r', 0x44, 0x90, 0x12};
    b.insert(b.begin() + sixth, garbage.begin(), garbage.end());
    b[fourth + 7] += 10;     // a length beyond its end of track
    b.resize(b.size() - 3);  // the last track without its end
    return b;
}

struct ThreadCase {
    const char* what;
    std::function<Bytes()> input;
    int gmWarnings;  // the warnings of a short pause behind a GM-on
    bool repaired;
};

const ThreadCase kCases[] = {
    {"an intact song", [] { return bigSong(plain); }, 0, false},
    {"a GM-on of the tempo track warns in the first track of notes",
     [] { return bigSong([](int track) { return TrackShape{.gmOnAtStart = track == 0}; }); }, 1,
     false},
    {"a GM-on carried past tracks that begin later warns where one begins too soon",
     [] {
         return bigSong([](int track) {
             return TrackShape{.firstTick = track == 5 ? 5u : 20u, .gmOnAtStart = track == 0};
         });
     },
     1, false},
    {"a GM-on at the end of a track warns in the next",
     [] { return bigSong([](int track) { return TrackShape{.gmOnAtEnd = track == 3}; }); }, 1,
     false},
    {"a GM-on at the start of every track",
     [] { return bigSong([](int) { return TrackShape{.gmOnAtStart = true}; }); },
     // the first track of notes also meets the tempo track's
     kNoteTracks + 1, false},
    {"a track of invalid controllers says more than a thread holds",
     [] {
         return bigSong([](int track) {
             return TrackShape{.gmOnAtStart = track == 0, .invalidControls = track == 4};
         });
     },
     1, true},
    {"a note out of range in one track, the one repair",
     [] {
         Bytes b = bigSong(plain);
         // The chunk header, the program change, then 8 bytes a pair of notes.
         b[chunkOffset(b, 8) + 8 + 3 + 8 * 500 + 2] |= 0x80;
         return b;
     },
     0, true},
    {"damaged chunks around GM-ons crossing tracks", damagedChunks, 2, true},
    {"a song cut short inside a track",
     [] {
         Bytes b = bigSong([](int track) { return TrackShape{.gmOnAtEnd = track == 2}; });
         b.resize(b.size() * 19 / 20);
         return b;
     },
     1, true},
};

int countOf(const std::string& text, const std::string& part) {
    int n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

struct Outcome {
    ToolResult result;
    Bytes output;
    std::vector<std::string> files;
};

Outcome mendIn(const TempDir& dir, const Bytes& input, bool oneThread) {
    const std::string in = dir.file("in.mid");
    writeFile(in, input);
    const std::string out = dir.file("out.mid");
    Outcome outcome;
    std::thread([&] {
        std::optional<tool::OneThreadEach> alone;
        if (oneThread) alone.emplace();
        outcome.result = runTool({"sqmend", in, out});
    }).join();
    if (fileExists(out)) outcome.output = readFileBytes(out);
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
        outcome.files.push_back(entry.path().filename().string());
    std::sort(outcome.files.begin(), outcome.files.end());
    std::remove(out.c_str());
    return outcome;
}

TEST(SqmendThreads, MendALargeSongAsOneThreadDoes) {
    if (tool::availableCores() < 2) GTEST_SKIP() << "the tool takes no threads on one core";
    for (const ThreadCase& c : kCases) {
        SCOPED_TRACE(c.what);
        const Bytes input = c.input();
        ASSERT_GT(input.size(), kThreadedAtLeast);
        TempDir dir;
        const Outcome alone = mendIn(dir, input, true);
        const Outcome shared = mendIn(dir, input, false);
        EXPECT_EQ(shared.result.status, alone.result.status);
        EXPECT_EQ(shared.result.out, alone.result.out);
        EXPECT_EQ(shared.result.err, alone.result.err);
        EXPECT_EQ(shared.output, alone.output);
        EXPECT_EQ(shared.files, alone.files);
        EXPECT_EQ(countOf(alone.result.out, "pause might be too small"), c.gmWarnings);
        EXPECT_EQ(countOf(alone.result.out, "contains errors"), c.repaired ? 1 : 0);
    }
}

// ---- the event layer alone, on as many threads as asked -------------------

struct Mended {
    Bytes bytes;
    std::string out, err;
    bool changed = false;
    int64_t gmOnTime = -1;
};

using MakeEvents = std::function<std::unique_ptr<mend::TrackEvents>(FILE*, long size)>;

// Gives the event layer the chunks in order, as the repair does.
Mended mendChunks(const std::string& path, const std::vector<mend::TrackChunk>& chunks,
                  const MakeEvents& make) {
    FILE* file = std::fopen(path.c_str(), "rb");
    const long size = long(std::filesystem::file_size(path));
    Mended mended;
    {
        mend::Input in(file, size);
        mend::Output out(mend::Output::InMemory{size_t(size)});
        mend::Report report("in.mid");
        mend::FileFacts facts{.format = 1};
        StreamCapture capture;
        {
            const std::unique_ptr<mend::TrackEvents> events = make(file, size);
            for (const mend::TrackChunk& chunk : chunks) {
                in.seek(chunk.from);
                events->copy(in, out, report, facts, chunk.length);
            }
        }
        capture.finish(mended.out, mended.err);
        const auto kept = out.kept();
        mended.bytes.assign(kept.begin(), kept.end());
        mended.changed = report.changed();
        mended.gmOnTime = facts.gmOnTime;
    }
    std::fclose(file);
    return mended;
}

std::vector<mend::TrackChunk> realChunks(const Bytes& bytes) {
    std::vector<mend::TrackChunk> chunks;
    for (int track = 1; track <= kNoteTracks + 1; ++track) {
        const long at = chunkOffset(bytes, track);
        chunks.push_back({at + 8, chunkOffset(bytes, track + 1) - at - 8});
    }
    return chunks;
}

TEST(SqmendThreads, GuessTheTracksOfAnIntactSongByTheirLengths) {
    const Bytes song = bigSong(plain);
    TempDir dir;
    const std::string path = dir.file("in.mid");
    writeFile(path, song);
    FILE* file = std::fopen(path.c_str(), "rb");
    mend::Input in(file, long(song.size()));
    const mend::TrackGuess guess = mend::guessTracks(in);
    std::fclose(file);
    const std::vector<mend::TrackChunk> real = realChunks(song);
    ASSERT_EQ(guess.chunks.size(), real.size());
    for (size_t i = 0; i < real.size(); ++i) {
        EXPECT_EQ(guess.chunks[i].from, real[i].from) << i;
        EXPECT_EQ(guess.chunks[i].length, real[i].length) << i;
    }
    EXPECT_EQ(guess.format, 1u);
}

TEST(SqmendThreads, TheEventLayerOnThreadsMendsAsInOrder) {
    // Cases whose chunks are intact: the event layer is given the real ones.
    const ThreadCase* eventCases[] = {&kCases[1], &kCases[2], &kCases[3],
                                      &kCases[4], &kCases[5], &kCases[6]};
    for (const ThreadCase* c : eventCases) {
        SCOPED_TRACE(c->what);
        const Bytes song = c->input();
        TempDir dir;
        const std::string path = dir.file("in.mid");
        writeFile(path, song);
        const std::vector<mend::TrackChunk> real = realChunks(song);
        std::vector<mend::TrackChunk> shortened = real;
        shortened[3].length -= 10;  // a chunk the repair ends elsewhere than guessed
        for (const bool asGuessed : {true, false}) {
            SCOPED_TRACE(asGuessed ? "the chunks as guessed" : "a chunk other than guessed");
            const std::vector<mend::TrackChunk>& chunks = asGuessed ? real : shortened;
            const Mended inOrder = mendChunks(
                path, chunks, [](FILE*, long) { return std::make_unique<mend::TrackEvents>(); });
            if (asGuessed) {
                EXPECT_EQ(countOf(inOrder.out, "pause might be too small"), c->gmWarnings);
            }
            for (const int threads : {2, 7, 16}) {
                SCOPED_TRACE(threads);
                const Mended threaded = mendChunks(path, chunks, [&](FILE* file, long size) {
                    mend::Input guessing(file, size);
                    return std::make_unique<mend::ThreadedTracks>(
                        file, size, "in.mid", mend::guessTracks(guessing), threads);
                });
                EXPECT_EQ(threaded.bytes, inOrder.bytes);
                EXPECT_EQ(threaded.out, inOrder.out);
                EXPECT_EQ(threaded.err, inOrder.err);
                EXPECT_EQ(threaded.changed, inOrder.changed);
                EXPECT_EQ(threaded.gmOnTime, inOrder.gmOnTime);
            }
        }
    }
}

}  // namespace
