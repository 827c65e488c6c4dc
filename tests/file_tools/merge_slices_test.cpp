// A song merged in slices of time on many threads must come out as the
// merge of one reader per track writes it: the same bytes, the same
// percentages. Where a track is not plain, the slices decline and the song is
// merged the other way, messages and all.
#include "tools/merge_slices.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <random>
#include <sstream>

#include "smf/midi_writer.h"
#include "tests/support/random_events.h"
#include "tests/support/smf_builder.h"
#include "tests/support/tool_run.h"

namespace {

// Six random tracks, three with running status, a crowd of events at one
// tick, and the ways a track may end: with a later end of track, with an end
// of track alone, empty, without an end of track, with a delta at its end.
SmfBuilder plainSong() {
    std::mt19937 random(5);
    SmfBuilder song(1, 192);
    for (int t = 0; t < 6; ++t) {
        song.track().runningStatus(t % 2 == 0);
        addRandomEvents(song, random, 52000);
    }
    // On one channel, a silent note-off at every tick and behind it, from a
    // later track, a controller or a note: each slice starts with an event
    // whose status depends on the slice before.
    song.track().runningStatus(true);
    for (int i = 0; i < 30000; ++i) song.delta(i ? 1 : 0).noteOn(0, i % 128, 0);
    song.track().runningStatus(true);
    for (int i = 0; i < 30000; ++i) {
        song.delta(i ? 1 : 0);
        random() % 2 ? song.control(0, 7, i % 128) : song.noteOn(0, i % 128, 100);
    }
    song.track().runningStatus(true).delta(100000);
    for (int i = 0; i < 3000; ++i) song.noteOn(i % 16, i % 128, i % 2 ? 0 : 90);
    song.delta(70000).endOfTrack();
    song.track().delta(9000000).endOfTrack();
    song.track().noEndOfTrack();
    song.track().delta(40).noteOn(3, 60, 0).noEndOfTrack();
    song.track().delta(5).control(0, 7, 100).raw({0x81, 0x00}).noEndOfTrack();
    return song;
}

struct SongCase {
    const char* name;
    bool plain;
    std::function<void(SmfBuilder&)> lastTrack;
};

const SongCase kSongs[] = {
    {"plain", true, [](SmfBuilder&) {}},
    {"a tune request", false,
     [](SmfBuilder& s) {
         s.raw({0x03, 0xF6});
     }},
    {"bytes behind the end of track", false,
     [](SmfBuilder& s) {
         s.delta(3).endOfTrack().raw({0x00, 0x90, 0x3C, 0x40});
     }},
    {"an F7 inside a system-exclusive body", false,
     [](SmfBuilder& s) {
         s.delta(3).sysex({0x41, 0xF7, 0x10, 0xF7});
     }},
    {"a system-exclusive body with an F0 in front", false,
     [](SmfBuilder& s) {
         s.delta(3).sysex({0xF0, 0x41, 0x10, 0xF7});
     }},
    {"a data byte with the high bit", false,
     [](SmfBuilder& s) {
         s.delta(3).channelEvent(0xB0, {7, 0x90});
     }},
    {"a pause too long to write", false, [](SmfBuilder& s) { s.delta(20000000).noteOn(0, 60, 1); }},
    {"running status with no status before", false,
     [](SmfBuilder& s) {
         s.raw({0x00, 0x3C, 0x40});
     }},
};

struct Chunks {
    std::vector<sqmerge::TrackBytes> tracks;
    int64_t totalBytes = 0;
};

Chunks chunksOf(const Bytes& song) {
    Chunks chunks;
    for (size_t at = 14; at + 8 <= song.size();) {
        const uint32_t length = uint32_t(song[at + 4]) << 24 | uint32_t(song[at + 5]) << 16 |
                                uint32_t(song[at + 6]) << 8 | song[at + 7];
        chunks.tracks.push_back({int32_t(at + 8), int32_t(at + 8 + length)});
        chunks.totalBytes += length;
        at += 8 + length;
    }
    return chunks;
}

std::vector<int> percentagesIn(const std::string& err) {
    std::vector<int> percentages;
    std::istringstream lines(err);
    for (std::string line; std::getline(lines, line, '\r');)
        if (!line.empty() && line.back() == '%') percentages.push_back(std::stoi(line));
    return percentages;
}

TEST(MergeSlices, GiveTheBytesAndPercentagesOfOneReaderPerTrack) {
    for (const SongCase& songCase : kSongs) {
        SCOPED_TRACE(songCase.name);
        SmfBuilder song = plainSong();
        song.track();
        songCase.lastTrack(song);
        TempDir dir;
        const std::string in = song.writeTo(dir.file("in.mid"));
        const std::string out = dir.file("out.mid");

        const ToolResult alone = expectEveryCoreAsOne({"sqmerge", in, out}, out);
        const Bytes expected = readFileBytes(out);
        if (songCase.plain) {
            EXPECT_EQ(alone.status, 0);
            EXPECT_GT(expected.size(), 1u << 20);
            EXPECT_GE(percentagesIn(alone.err).size(), 90u);
        }

        // The slices themselves: how many there are follows the threads.
        const Bytes bytes = song.bytes();
        const Chunks chunks = chunksOf(bytes);
        for (const int threads : {2, 7}) {
            SCOPED_TRACE(threads);
            const std::string direct = dir.file("direct.mid");
            std::unique_ptr<MidiWriter> writer;
            std::vector<int> percentages;
            const sqmerge::SliceMerge merge = {
                .song = bytes,
                .tracks = chunks.tracks,
                .totalBytes = chunks.totalBytes,
                .threads = threads,
                .percentage = [&](int p) { percentages.push_back(p); },
                .openWriter =
                    [&] {
                        writer = std::make_unique<MidiWriter>(direct.c_str());
                        writer->header(0, 1, 192);
                        writer->startTrack();
                        return writer.get();
                    }};
            const sqmerge::SliceMergeEnd end = sqmerge::mergeInSlices(merge);
            if (!songCase.plain) {
                EXPECT_EQ(end, sqmerge::SliceMergeEnd::Declined);
                EXPECT_FALSE(writer);
                continue;
            }
            ASSERT_EQ(end, sqmerge::SliceMergeEnd::Merged);
            writer.reset();
            EXPECT_EQ(readFileBytes(direct), expected);
            EXPECT_EQ(percentages, percentagesIn(alone.err));
        }
    }
}

// Threads take address space for their stacks; where there is none to be
// had, the readers merge the song alone, to the same bytes.
TEST(MergeSlices, LeaveTheSongToTheReadersWhereNoThreadsCanBeHad) {
    if (!memoryLimitsReachTheTool()) GTEST_SKIP() << "address-space limits do not reach the tool";
    TempDir dir;
    const std::string in = plainSong().writeTo(dir.file("in.mid"));
    const std::vector<std::string> argv = {"sqmerge", in, dir.file("out.mid")};
    const ToolResult cramped = runToolWithMemoryLeft(argv, 8 << 20);
    EXPECT_EQ(cramped.status, 0);
    const Bytes written = readFileBytes(dir.file("out.mid"));
    std::remove(dir.file("out.mid").c_str());
    const ToolResult roomy = runTool(argv);
    ASSERT_EQ(roomy.status, 0);
    EXPECT_EQ(cramped.err, roomy.err);
    EXPECT_EQ(readFileBytes(dir.file("out.mid")), written);
}

TEST(MergeSlices, StopWhereTheWriterCannotBeHad) {
    const Bytes bytes = plainSong().bytes();
    const Chunks chunks = chunksOf(bytes);
    int asked = 0;
    const sqmerge::SliceMerge merge = {.song = bytes,
                                       .tracks = chunks.tracks,
                                       .totalBytes = chunks.totalBytes,
                                       .threads = 4,
                                       .percentage = {},
                                       .openWriter = [&]() -> MidiWriter* {
                                           ++asked;
                                           return nullptr;
                                       }};
    EXPECT_EQ(sqmerge::mergeInSlices(merge), sqmerge::SliceMergeEnd::NoWriter);
    EXPECT_EQ(asked, 1);
}

}  // namespace
