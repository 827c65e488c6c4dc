/*
 * Checks how sqorder works out a new track order and how it writes the tracks in that order. The
 * first half calls TrackOrder directly with a table of four-track cases. The second half runs the
 * tool on built songs and compares the events of each output track with those of the input track
 * expected at that place. The last tests use damaged songs, where the output must still be a
 * readable file.
 */
#include <gtest/gtest.h>

#include "smf/midi_reader.h"
#include "tests/file_tools/track_events.h"
#include "tests/support/event_recorder.h"
#include "tools/track_order.h"

namespace {

// Besides its use in the table, this value must be negative, since namedTracks gives notes to
// tracks with a channel of 0 or more.
constexpr int32_t kNone = kNoChannel;

// Channels count from 0, but track numbers in requested and order count from 1. The steps run in
// the order of the fields: the request, then the empty tracks, then the channels.
struct OrderCase {
    const char* what;
    std::vector<int32_t> channels;  // of tracks 1..n
    std::vector<int32_t> requested;
    bool moveEmpty, byChannel;
    std::vector<int32_t> order;
    std::string messages;
};

// GoogleTest finds this function by the argument's type and prints the name of a failing case;
// without it the struct would appear as a dump of its bytes.
void PrintTo(const OrderCase& c, std::ostream* os) {
    *os << c.what;
}

class TrackOrderCases : public testing::TestWithParam<OrderCase> {};

TEST_P(TrackOrderCases, BuildsTheOrder) {
    const OrderCase& c = GetParam();
    TempDir dir;
    // TrackOrder writes its messages to a FILE, so they go to a file in a temporary folder and are
    // read back from there.
    FILE* messages = std::fopen(dir.file("messages").c_str(), "w+");
    ASSERT_NE(messages, nullptr);
    TrackOrder order(c.channels);
    order.applyRequested(c.requested, messages);
    if (c.moveEmpty) order.moveEmptyToEnd();
    if (c.byChannel) order.sortByChannel();
    // Closing flushes the buffered messages; reading the file before this could miss them.
    std::fclose(messages);
    const Bytes printed = readFileBytes(dir.file("messages"));
    EXPECT_EQ(order.tracks(), c.order) << c.what;
    EXPECT_EQ(std::string(printed.begin(), printed.end()), c.messages) << c.what;
    // Each case has four tracks, so the order counts as unchanged exactly when it is 1 2 3 4, even
    // if a step was asked for and had no effect.
    EXPECT_EQ(order.unchanged(), c.order == std::vector<int32_t>({1, 2, 3, 4})) << c.what;
}

// Track 1 has no channel, and the others are already in channel order.
const std::vector<int32_t> kFour = {kNone, 0, 1, 2};

// Requested tracks come first and the rest follow in file order. Of a repeated number only the
// last one counts: 2 3 2 becomes 3 2, then 1 4. Track 1 may be named only in first place;
// elsewhere it is reported and treated as not named, so 2 1 gives 2, then 1 3 4. In the last case
// 1 2 3 4 becomes 1 3 4 2 when empty track 2 moves to the end, and then 1 4 3 2, as channel 2
// sorts before channel 4.
INSTANTIATE_TEST_SUITE_P(
    Cases, TrackOrderCases,
    testing::Values(
        OrderCase{"nothing asked", kFour, {}, false, false, {1, 2, 3, 4}, ""},
        OrderCase{"1 3 2", kFour, {1, 3, 2}, false, false, {1, 3, 2, 4}, ""},
        OrderCase{"3 2 displaces track 1", kFour, {3, 2}, false, false, {3, 2, 1, 4}, ""},
        OrderCase{"2 1", kFour, {2, 1}, false, false, {2, 1, 3, 4}, "track 1 cannot be moved!\n"},
        OrderCase{"2 3 2: the last 2 counts", kFour, {2, 3, 2}, false, false, {3, 2, 1, 4}, ""},
        OrderCase{"1 named twice, last not first",
                  kFour,
                  {1, 3, 1},
                  false,
                  false,
                  {3, 1, 2, 4},
                  "track 1 cannot be moved!\n"},
        OrderCase{"a track the file lacks", kFour, {9, 4}, false, false, {4, 1, 2, 3}, ""},
        OrderCase{"move empty", {kNone, 0, kNone, 1}, {}, true, false, {1, 2, 4, 3}, ""},
        OrderCase{"move empty keeps the first",
                  {kNone, kNone, 3, kNone},
                  {},
                  true,
                  false,
                  {1, 3, 2, 4},
                  ""},
        OrderCase{"by channel", {kNone, 3, 1, 2}, {}, false, true, {1, 3, 4, 2}, ""},
        OrderCase{"by channel skips multi and none",
                  {0, kMultiChannel, 5, kNone},
                  {},
                  false,
                  true,
                  {1, 2, 3, 4},
                  ""},
        OrderCase{"by channel, equal ones stay in order",
                  {kNone, 2, 1, 1},
                  {},
                  false,
                  true,
                  {1, 3, 4, 2},
                  ""},
        OrderCase{"order, then empty, then channel",
                  {kNone, kNone, 4, 2},
                  {1, 2},
                  true,
                  true,
                  {1, 4, 3, 2},
                  ""}));

// Track k has its name "Tk" and notes on the channel given for it.
SmfBuilder namedTracks(const std::vector<int32_t>& channels) {
    SmfBuilder song(1, 120);
    for (size_t k = 0; k < channels.size(); ++k) {
        // The builder starts with its first track open, so only the later ones need a call.
        if (k > 0) song.track();
        song.text(3, "T" + std::to_string(k + 1));
        // Each track starts its note 5 ticks later than the one before, so tracks differ in more
        // than their names: the third one sounds from tick 10 to 40.
        if (channels[k] >= 0)
            song.delta(int(k) * 5).noteOn(channels[k], 60, 90).delta(30).noteOff(channels[k], 60);
    }
    return song;
}

// The numbers count from 1 as on the command line. The at() call throws for a track that does not
// exist, so a short output cannot pass unnoticed.
std::vector<TrackLines> inOrder(const std::vector<TrackLines>& tracks,
                                const std::vector<int>& order) {
    std::vector<TrackLines> result;
    for (int t : order) result.push_back(tracks.at(size_t(t - 1)));
    return result;
}

TEST(Sqorder, WritesTheTracksInTheRequestedOrderUnchanged) {
    ToolOnFile t(namedTracks({kNone, 0, 1, 2}));
    ASSERT_EQ(t.run("sqorder", {"-order", "3", "2"}).status, 0);
    // The success message goes to the error stream.
    EXPECT_EQ(t.result.err, "output written to " + t.out + "\n");
    EXPECT_EQ(headerLine(t.out), "header 1 4 120");
    EXPECT_EQ(trackEvents(t.out), inOrder(trackEvents(t.in), {3, 2, 1, 4}));
}

TEST(Sqorder, MovesEmptyTracksAndSortsByChannel) {
    ToolOnFile t(namedTracks({kNone, 3, kNone, 1, 2}));
    ASSERT_EQ(t.run("sqorder", {"-moveempty", "-channel"}).status, 0);
    // Moving empty track 3 to the end gives 1 2 4 5 3. Tracks 2, 4 and 5 have channels 3, 1 and 2,
    // so sorting turns them into 4 5 2. Track 1 is empty too but keeps its place.
    EXPECT_EQ(trackEvents(t.out), inOrder(trackEvents(t.in), {1, 4, 5, 2, 3}));
}

TEST(Sqorder, WithoutAnyChangeWritesASafeCopy) {
    SmfBuilder song = namedTracks({kNone, 0, 1});
    // These events land in the last track and bring in kinds that namedTracks does not produce, so
    // the copy is checked for them as well.
    song.sysex({0x7E, 0x7F, 0x09, 0x01, 0xF7}).delta(7).control(1, 7, 100).pitchBend(1, 8000);
    ToolOnFile t(song);
    ASSERT_EQ(t.run("sqorder").status, 0);
    EXPECT_EQ(t.result.err, "Tracks of " + t.in + " are already sorted. Building a safe copy.\n" +
                                "output written to " + t.out + "\n");
    EXPECT_EQ(withoutChunkLengths(recordEvents(t.out)), withoutChunkLengths(recordEvents(t.in)));
}

TEST(Sqorder, KeepsExtraHeaderBytesAndTheFormat) {
    SmfBuilder song(0, 96);
    song.headerExtra({1, 2}).noteOn(0, 60, 1);
    ToolOnFile t(song);
    ASSERT_EQ(t.run("sqorder").status, 0);
    const Bytes out = readFileBytes(t.out);
    ASSERT_GE(out.size(), 16u);
    // The header length is 8, the usual 6 bytes plus the 2 extra ones. After it come format 0, one
    // track, 0x60 for division 96, and the extra bytes 01 02.
    EXPECT_EQ(hex(Bytes(out.begin(), out.begin() + 16)),
              "4D 54 68 64 00 00 00 08 00 00 00 01 00 60 01 02");
}

TEST(Sqorder, ListsTheTracksInsteadOfWriting) {
    SmfBuilder song(1, 96);
    song.tempo(500000).track().text(3, "Piano").program(0, 0).noteOn(0, 60, 1);
    ToolOnFile t(song);
    // For a listing the source file alone is enough. Its channel is printed counting from 1, so
    // index 0 appears as [1].
    ASSERT_EQ(t.run("sqorder", {"-track"}, {t.in}).status, 0);
    EXPECT_EQ(t.result.out,
              "Track 1 [NOCHANNEL]: tempo track \nTrack 2 [1]: \"Piano\" (GrandPno)\n");
    EXPECT_FALSE(fileExists(t.out));
}

TEST(Sqorder, OrderNumbers) {
    // The files need not exist, as the number is refused before they are opened.
    const ToolResult invalid = runTool({"sqorder", "-order", "2", "0", "a.mid", "b.mid"});
    EXPECT_EQ(invalid.status, 1);
    EXPECT_EQ(invalid.err, "invalid order number 0 (should be 1..150)\n");

    const ToolResult nothingLeft = runTool({"sqorder", "-order"});
    EXPECT_EQ(nothingLeft.status, 1);
    EXPECT_EQ(
        nothingLeft.err.rfind("option -order needs tracknumbers as parameters\nusage: sqorder", 0),
        0u);

    // Without numbers the option is reported, and the parsing goes on.
    ToolOnFile t(namedTracks({kNone, 2, 1}));
    ASSERT_EQ(t.run("sqorder", {"-order", "-channel"}).status, 0);
    EXPECT_EQ(t.result.err.rfind("option -order needs tracknumbers as parameters\n", 0), 0u);
    EXPECT_EQ(trackEvents(t.out), inOrder(trackEvents(t.in), {1, 3, 2}));
}

TEST(Sqorder, TakesAtMost150OrderNumbers) {
    ToolOnFile t(namedTracks({kNone, 0, 1, 2}));
    // The first entry is replaced by the option itself, which leaves 150 fours. If the 2 after
    // them counted as well, the order would be 4 2 1 3.
    std::vector<std::string> options(151, "4");
    options.front() = "-order";
    options.push_back("2");  // the 151st number
    ASSERT_EQ(t.run("sqorder", options).status, 0) << t.result.err;
    EXPECT_EQ(trackEvents(t.out), inOrder(trackEvents(t.in), {4, 1, 2, 3}));
}

TEST(Sqorder, RunsStartFromTheDefaults) {
    ToolOnFile t(namedTracks({kNone, 2, 1}));
    ASSERT_EQ(t.run("sqorder", {"-order", "3", "-channel"}).status, 0);
    // Nothing of the first run may carry over. A remembered -order 3 would give 3 1 2 here, a
    // remembered -channel 1 3 2.
    ASSERT_EQ(t.run("sqorder").status, 0);
    EXPECT_EQ(trackEvents(t.out), trackEvents(t.in));
}

TEST(Sqorder, Failures) {
    ToolOnFile t(namedTracks({kNone, 0}));
    const std::string missing = t.dir.file("missing.mid");
    EXPECT_EQ(t.run("sqorder", {}, {missing, t.out}).status, 1);
    EXPECT_EQ(t.result.err, "could not open " + missing + "\n");

    // Without -track a single file is not enough, and the usage text is shown.
    EXPECT_EQ(t.run("sqorder", {}, {t.in}).status, 1);
    EXPECT_EQ(t.result.err.rfind("usage: sqorder [-track]", 0), 0u);

    EXPECT_EQ(t.run("sqorder", {}, {t.in, t.in}).status, 1);
    EXPECT_EQ(t.result.err, "cannot sort midi to same file\n");
    // Another spelling of the input would be truncated while it is copied.
    EXPECT_EQ(t.run("sqorder", {}, {t.in, t.dir.path() + "/./in.mid"}).status, 1);
    EXPECT_EQ(t.result.err, "cannot sort midi to same file\n");

    EXPECT_EQ(t.run("sqorder", {"-x"}).status, 1);
    EXPECT_EQ(t.result.err.rfind("invalid option -x\nusage: sqorder", 0), 0u);
    // None of the five failing runs above may have created the output file.
    EXPECT_FALSE(fileExists(t.out));
}

TEST(Sqorder, SortsUpTo149TracksAndRefusesMore) {
    SmfBuilder song(1, 96);
    for (int k = 1; k <= 149; ++k) song.track().text(3, "T" + std::to_string(k));
    ToolOnFile most(song);
    ASSERT_EQ(most.run("sqorder", {"-order", "149"}).status, 0);
    const std::vector<TrackLines> out = trackEvents(most.out);
    ASSERT_EQ(out.size(), 149u);
    EXPECT_EQ(out[0].at(0), "0 text 3 trackname 'T149'");

    // One more track makes 150, which is refused, although -order accepts the number 150.
    ToolOnFile tooMany(song.track());
    EXPECT_EQ(tooMany.run("sqorder").status, 1);
    EXPECT_EQ(tooMany.result.err, "Too many tracks. Cannot sort\n");
    EXPECT_FALSE(fileExists(tooMany.out));
}

TEST(SqorderDamage, CopiesTheTracksThatExistWhenTheHeaderPromisesMore) {
    SmfBuilder song = namedTracks({kNone, 0, 1});
    song.announceTracks(6);
    ToolOnFile t(song);
    // Track 5 is within the 6 announced but has no chunk, so it is left out, and the new header
    // must give the 3 tracks really written.
    ASSERT_EQ(t.run("sqorder", {"-order", "3", "5"}).status, 0);
    EXPECT_EQ(headerLine(t.out), "header 1 3 120");
    EXPECT_EQ(trackEvents(t.out), inOrder(trackEvents(t.in), {3, 1, 2}));
}

TEST(SqorderDamage, StopsCopyingAtABrokenEventAndCompletesTheFile) {
    SmfBuilder song = namedTracks({kNone, 0});
    song.track().text(3, "T3").raw({0x00, 0x60, 0x40});  // data byte without a status
    ToolOnFile t(song);
    // The broken track is written first. Copying ends there, so tracks 1 and 2 do not appear in
    // the output, yet the status is 0.
    ASSERT_EQ(t.run("sqorder", {"-order", "3"}).status, 0);
    // The first line is the track listing's reading, the second the copy's.
    EXPECT_EQ(t.result.out, "error: illegal midi command 60\n// error: illegal midi command 60\n");
    bool readOk = false;
    // The comma runs recordEvents only to set readOk and drops its list; the value stored is that
    // of trackEvents.
    const std::vector<TrackLines> out = (recordEvents(t.out, 0, &readOk), trackEvents(t.out));
    EXPECT_TRUE(readOk);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].at(0), "0 text 3 trackname 'T3'");
}

}  // namespace
