// What must hold for any song: copies and round trips through the tools keep
// every event. Tried on generated songs of many shapes and on the example
// songs of the build.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "smf/midi_filter.h"
#include "tests/support/event_recorder.h"
#include "tests/support/random_song.h"
#include "tests/support/tool_run.h"
#include "tool_table/tool_table.h"
#include "tools/frame/conversion.h"

namespace {

struct Song {
    std::string name;
    Bytes bytes;
};

std::vector<Song> exampleSongs() {
    std::vector<Song> songs;
    const char* build = std::getenv("VELUTTO_BINARY_DIR");
    if (!build) return songs;
    const std::filesystem::path examples = std::filesystem::path(build) / "examples";
    std::error_code missing;
    // With an error code the iterator of a missing directory is simply at its end, so a build
    // without examples adds no songs and throws nothing.
    for (const auto& entry : std::filesystem::directory_iterator(examples, missing))
        if (entry.path().extension() == ".mid")
            songs.push_back({entry.path().filename().string(), readFileBytes(entry.path())});
    return songs;
}

std::vector<Song> allSongs() {
    std::vector<Song> songs = exampleSongs();
    // The seed goes into both the shape and the content, and its number in the name tells which
    // song a failure belongs to.
    for (uint32_t seed = 1; seed <= 60; ++seed)
        songs.push_back({"generated " + std::to_string(seed), randomSong(seed, randomShape(seed))});
    SongShape wide;
    wide.tracks = 64;
    wide.runningStatus = true;
    songs.push_back({"64 tracks with running status", randomSong(99, wide)});
    return songs;
}

bool isChannelEvent(const std::string& line) {
    // Each word has a blank on either side, so it matches only as a whole: " aftertouch " is not
    // found in a polyAftertouch line.
    for (const char* kind : {" noteOn ", " noteOff ", " control ", " program ", " pitchBend ",
                             " polyAftertouch ", " aftertouch "})
        if (line.find(kind) != std::string::npos) return true;
    return false;
}

// The channel events of a file as "tick what", sorted: tracks merged or
// split, and events of one tick interleaved anew, compare equal when every
// event kept its tick.
std::vector<std::string> channelEventsByTick(const std::string& path) {
    bool ok = false;
    std::vector<std::string> events;
    for (const std::string& line : recordEvents(path, OPT_GENERIC_CONTROLS, &ok, false))
        if (isChannelEvent(line)) events.push_back(line);
    // EXPECT and not ASSERT: a fatal check returns without a value and so compiles only in a void
    // function.
    EXPECT_TRUE(ok) << path;
    // Duplicates stay in the list, so an event lost or written twice still shows as a difference.
    std::sort(events.begin(), events.end());
    return events;
}

// Stricter than channelEventsByTick: tracks, metas and the order of events count too. Only the
// chunk lengths are taken out, since the same events may take another number of bytes when written
// again.
std::vector<std::string> everyEvent(const std::string& path) {
    bool ok = false;
    std::vector<std::string> lines = withoutChunkLengths(recordEvents(path, 0, &ok));
    EXPECT_TRUE(ok) << path;
    return lines;
}

struct Header {
    uint32_t format;
    int32_t division;
};

Header headerOf(const std::string& path) {
    MidiReader reader(path.c_str(), nullptr);
    // Only the header is wanted here, so the events are skipped.
    reader.setOptions(OPT_SKIP_EVENTS);
    reader.readFile();
    return {reader.format(), reader.division()};
}

class SongProperty : public testing::Test {
protected:
    // The songs are built once and shared by the tests of the suite, which only read them; the
    // files go to dir_, which is new for each test.
    static void SetUpTestSuite() { songs_ = new std::vector<Song>(allSongs()); }
    static void TearDownTestSuite() { delete songs_; }

    // Writes each song over in.mid and runs the check on it, so a check reads its input through
    // in().
    template <class Check>
    void forEverySong(Check check) {
        for (const Song& song : *songs_) {
            SCOPED_TRACE(song.name);
            writeFile(in(), song.bytes);
            check();
            // An ASSERT inside the check leaves only the check itself. Without this line the loop
            // would go on to the next song; after a failed EXPECT it does go on.
            if (HasFatalFailure()) return;
        }
    }
    std::string in() const { return dir_.file("in.mid"); }
    std::string file(const char* name) const { return dir_.file(name); }

    static std::vector<Song>* songs_;
    TempDir dir_;
};

std::vector<Song>* SongProperty::songs_ = nullptr;

TEST_F(SongProperty, ACopyThroughTheFilterKeepsEveryEvent) {
    forEverySong([&] {
        MidiFilter filter(in().c_str());
        std::FILE* messages = std::tmpfile();
        ASSERT_EQ(tool::convert(filter, in().c_str(), file("copy.mid").c_str(), messages), 0);
        std::fclose(messages);
        EXPECT_EQ(everyEvent(file("copy.mid")), everyEvent(in()));
    });
}

TEST_F(SongProperty, MergeThenSplitKeepsEveryChannelEventAtItsTick) {
    forEverySong([&] {
        // A format 0 song is merged already: the merge refuses it.
        std::string merged = in();
        if (headerOf(in()).format != 0) {
            merged = file("merged.mid");
            ASSERT_EQ(runTool({"sqmerge", "-q", in(), merged}).status, 0);
        }
        ASSERT_EQ(runTool({"sqsplit", merged, file("split.mid")}).status, 0);
        // Compared with the input and not with the merged file, so a loss in either step shows.
        EXPECT_EQ(channelEventsByTick(file("split.mid")), channelEventsByTick(in()));
    });
}

TEST_F(SongProperty, ACloneAtAHigherResolutionAndBackKeepsEveryTick) {
    forEverySong([&] {
        const int32_t division = headerOf(in()).division;
        for (int32_t factor : {2, 3, 10}) {
            // The division has 15 bits in the header, so 3840 * 10 = 38400 is passed over. A whole
            // factor keeps ticks exact both ways: tick 7 becomes 21 at factor 3 and 7 again.
            if (int64_t(division) * factor > 32767) continue;
            SCOPED_TRACE(factor);
            const std::string finer = std::to_string(division * factor);
            ASSERT_EQ(runTool({"sqclone", "-resolution", finer, in(), file("finer.mid")}).status,
                      0);
            ASSERT_EQ(runTool({"sqclone", "-resolution", std::to_string(division),
                               file("finer.mid"), file("back.mid")})
                          .status,
                      0);
            EXPECT_EQ(everyEvent(file("back.mid")), everyEvent(in()));
        }
    });
}

TEST_F(SongProperty, DumpThenBuildKeepsEveryEvent) {
    if (!tool::findTool("sqdump") || !tool::findTool("sqbuild"))
        GTEST_SKIP() << "no text form in this build";
    forEverySong([&] {
        ASSERT_EQ(runTool({"sqdump", in(), file("song.txt")}).status, 0);
        const ToolResult built = runTool({"sqbuild", file("song.txt"), file("built.mid")});
        ASSERT_EQ(built.status, 0) << built.out << built.err;
        EXPECT_EQ(everyEvent(file("built.mid")), everyEvent(in()));
    });
}

}  // namespace
