// Tracks compiled on threads must come out as one compile makes them: the
// same bytes, messages, percentages and status. Where a piece of the text
// cannot be proven to compile alone as it does in the whole, the threads
// step back and the one compile tells it.
#include "text/tracks_side_by_side.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "tests/support/random_events.h"
#include "tests/text_form/text_form_support.h"
#include "text/memory_file.h"
#include "text/ordered_output.h"
#include "text/text_file.h"
#include "text/track_starts.h"
#include "tools/frame/tool_frame.h"

namespace {

// A text as the writer prints it: a head, a first track of tempo and a 3/4
// meter, then tracks of notes on channels 1 and 2 whose "." marks hold only
// under the first track's meter. Cases change a track's lines.
struct SongText {
    std::string head = "// a song\nmthd\n  version 1\n  unit 480\nend mthd\n\n";
    std::vector<std::string> bodies;
    std::string tail;

    // Without marks, no statement of a later track reads the position.
    explicit SongText(int tracks, bool marks = true, int measures = 40) {
        // The constructor adds this track whatever the count, so a text without tracks needs its
        // bodies cleared afterwards. At 480 ticks a quarter its 3/4 measure lasts 1440 ticks.
        bodies.push_back("  beats 120.00000\n  tact 3 / 4 24 8\n");
        for (int t = 1; t < tracks; ++t) {
            std::string body = "  trackname \"part\"\n";
            // Each round plays two notes and a rest of 480 ticks each, together 1440, which is
            // exactly one 3/4 measure. The "." therefore stands on a measure end as long as the
            // meter of the first track is known. The second note moves through e3 to e6.
            for (int m = 0; m < measures; ++m)
                body += "  +c4 $40;\n  480;-c4 $00;\n  +e" + std::to_string(3 + m % 4) +
                        ";\n  480;-e" + std::to_string(3 + m % 4) +
                        (marks ? ";\n  480 .\n" : ";\n  480;\n");
            bodies.push_back(body);
        }
    }
    // The index counts from 0 and the printed number from 1. Index 1 gives "mtrk($2)  // track 2"
    // and index 2 gives "mtrk($1)  // track 3". trackLineOf searches for the closing comment, so
    // its form must stay the same in both.
    std::string trackLine(size_t track) const {
        return track == 0 ? "mtrk  // track 1\n"
                          : "mtrk($" + std::to_string(1 + track % 2) + ")  // track " +
                                std::to_string(track + 1) + "\n";
    }
    std::string text() const {
        std::string all = head;
        for (size_t t = 0; t < bodies.size(); ++t)
            all += trackLine(t) + bodies[t] + "\nend mtrk\n\n";
        return all + tail;
    }
};

using TextChange = std::function<void(SongText&)>;

// Takes the song by value, so a case changes its own copy and the base stays as it was.
std::string changed(SongText song, const TextChange& change) {
    change(song);
    return song.text();
}

// Where the line of a track (1-based) begins.
size_t trackLineOf(const std::string& text, int track) {
    // Finds the comment with the track's number and goes back to the nearest line that begins with
    // mtrk. The line feed behind the number keeps track 1 from matching track 10, and the added 1
    // steps over the line feed before the word.
    return text.rfind("\nmtrk", text.find("// track " + std::to_string(track) + "\n")) + 1;
}

// Changes the first match only. A text without a match comes back as it was.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
    const size_t at = text.find(from);
    return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

// The text is built from a base when the case runs, so one entry serves bases with and without
// marks.
struct TextCase {
    const char* name;
    bool sideBySide;  // the threads compile it
    std::function<std::string(const SongText& base)> text;
};

// These cases run twice, with marks and whole tracks, then without marks and with tracks in parts.
// The expected answer has to hold for both. The base has six tracks, so bodies[2] is the body of
// track 3 and bodies.back() that of track 6.
const TextCase kTexts[] = {
    {"plain", true, [](const SongText& base) { return changed(base, [](SongText&) {}); }},
    {"strings and line comments naming the track word", true,
     [](const SongText& base) {
         // None of these words stands directly behind a line feed: a quote or the comment signs
         // come between. So none of them is a track start.
         return changed(base, [](SongText& s) {
             s.bodies[2] = "  text \"mtrk\"\n  // mtrk\n" + s.bodies[2];
             s.tail = "// mtrk\n";
         });
     }},
    {"returns before the line feeds", true,
     [](const SongText& base) { return replaced(changed(base, [](SongText&) {}), "\n", "\r\n"); }},
    {"the first track transposes what later tracks play", true,
     [](const SongText& base) {
         return changed(base,
                        [](SongText& s) { s.bodies[0] += "  [1] program 3\n  transpose 2;\n"; });
     }},
    {"the first track sets the velocity of later notes", true,
     [](const SongText& base) {
         return changed(base, [](SongText& s) { s.bodies[0] += "  velocon 33\n  velocoff 12\n"; });
     }},
    {"the last track sets the velocity", true,
     [](const SongText& base) {
         // No track follows the last one, so the setting can change no notes outside it.
         return changed(base,
                        [](SongText& s) { s.bodies.back() = "  velocon 33\n" + s.bodies.back(); });
     }},
    {"a track between sets the velocity", false,
     [](const SongText& base) {
         // The same line as in the case above, but here tracks 4 to 6 follow and would take over
         // the velocity. Compiled alone they would not know of it.
         return changed(base, [](SongText& s) { s.bodies[2] = "  velocon 33\n" + s.bodies[2]; });
     }},
    {"a track between transposes", false,
     [](const SongText& base) {
         return changed(base, [](SongText& s) { s.bodies[2] = "  transpose 5;\n" + s.bodies[2]; });
     }},
    {"an error in a later track", false,
     [](const SongText& base) {
         // Channels are written from 1 to 16, so 17 is the error. It stands in track 5, behind
         // tracks that compile well, and the messages must still be those of one compile.
         return changed(base, [](SongText& s) { s.bodies[4] = "  [17] +c4 $40;\n" + s.bodies[4]; });
     }},
    {"an unknown word", false,
     [](const SongText& base) {
         return changed(base, [](SongText& s) { s.bodies[3] += "  blorp\n"; });
     }},
    {"a mark off the measures", false,
     [](const SongText& base) {
         // One tick into the track no measure ends, so this mark is wrong with either base. In the
         // base with marks it also moves the later marks of the track by a tick.
         return changed(base, [](SongText& s) { s.bodies[4] = "  1 .\n" + s.bodies[4]; });
     }},
    {"an invalid program name", false,
     [](const SongText& base) {
         return changed(base,
                        [](SongText& s) { s.bodies[3] = "  program Nothing\n" + s.bodies[3]; });
     }},
    {"an include line", false,
     [](const SongText& base) {
         // The case does not create the named file. What counts is that both runs tell the same
         // about it.
         return changed(base,
                        [](SongText& s) { s.bodies[3] = "#include <none.inc>\n" + s.bodies[3]; });
     }},
    {"a muted channel", false,
     [](const SongText& base) {
         // Stands before the header and so ahead of all tracks. Channel 2 is the one of tracks 2,
         // 4 and 6.
         return changed(base, [](SongText& s) { s.head = "mute 2\n" + s.head; });
     }},
    {"a loop", false,
     [](const SongText& base) {
         // A loop with count 2 is left to the one compile, while the loops with count 1 among the
         // part cases go to the threads.
         return changed(
             base, [](SongText& s) { s.bodies[3] += "  loop 2 +c4 $40; 10; -c4 $00; end loop\n"; });
     }},
    {"a copied part", false,
     [](const SongText& base) {
         return changed(base, [](SongText& s) {
             s.bodies[3] +=
                 "  part \"a\" +c4 $40; 10; -c4 $00; end part \"a\"\n  copy part \"a\"\n";
         });
     }},
    {"a print statement", false,
     [](const SongText& base) {
         return changed(base, [](SongText& s) { s.bodies[3] = "  print;\n" + s.bodies[3]; });
     }},
    {"a comment holding track lines", false,
     [](const SongText& base) {
         // The mtrk inside the comment stands alone at a line start, just as a real track word
         // does, and only the comment signs around it tell them apart. The last mtrk opens a real
         // track, which the "end mtrk" added by text() closes.
         return changed(base,
                        [](SongText& s) { s.bodies[2] += "\nend mtrk\n/*\nmtrk\n*/\nmtrk\n"; });
     }},
    {"a comment hiding a whole track", false,
     [](const SongText& base) {
         std::string text = changed(base, [](SongText&) {});
         const size_t fourth = trackLineOf(text, 4), fifth = trackLineOf(text, 5);
         // The later place is filled first. Inserting at the fourth track's line would move the
         // fifth and make its offset wrong.
         text.insert(fifth, "*/\n");
         return text.insert(fourth, "/*\n");
     }},
    {"a comment opened before a track and never closed", false,
     [](const SongText& base) {
         // With the comment open, tracks 5 and 6 still look like tracks at their line starts but
         // belong to the comment.
         std::string text = changed(base, [](SongText&) {});
         return text.insert(trackLineOf(text, 5), "/*\n");
     }},
    {"a text cut in a track", false,
     [](const SongText& base) {
         const std::string text = changed(base, [](SongText&) {});
         // A body with 40 measures takes about 2,000 bytes, so cutting off 300 ends the text
         // inside track 6, before its "end mtrk".
         return text.substr(0, text.size() - 300);
     }},
    {"a track ended twice", false,
     [](const SongText& base) {
         // Only the first "end mtrk" is replaced, so it is track 1 that ends twice.
         return replaced(changed(base, [](SongText&) {}), "end mtrk\n", "end mtrk\nend mtrk\n");
     }},
    {"a word behind the last track", false,
     [](const SongText& base) { return changed(base, [](SongText& s) { s.tail = "foo\n"; }); }},
    {"a track word spelled otherwise", false,
     [](const SongText& base) {
         // The search for track starts knows the word in small letters only, so this line is not
         // among its results and track 3 would pass as more of track 2.
         std::string text = changed(base, [](SongText&) {});
         return text.replace(trackLineOf(text, 3), 4, "MTrk");
     }},
    {"an indented track word", false,
     [](const SongText& base) {
         std::string text = changed(base, [](SongText&) {});
         return text.insert(trackLineOf(text, 3), " ");
     }},
    {"no header", false,
     [](const SongText& base) {
         return changed(base, [](SongText& s) { s.head = "// no header\n"; });
     }},
};

// Cases of tracks compiled in parts, a part a few lines long.
const TextCase kPartTexts[] = {
    {"a long event broken over lines", true,
     [](const SongText& base) {
         return changed(base, [](SongText& s) {
             // Every measure of the body begins with a "+c4" line. Searching from the middle of
             // the body puts the event between two measures, well away from both ends of the
             // track, where the parts meet.
             s.bodies[3].insert(s.bodies[3].find("  +c4", s.bodies[3].size() / 2),
                                "  sysevent $41 $10\n    $11 $12\n    $13 $14\n  end sysevent\n");
         });
     }},
    {"a time signature within a later track", true,
     [](const SongText& base) {
         return changed(base, [](SongText& s) {
             // These cases run on the base without marks, so no statement behind the new meter
             // depends on where its measures fall.
             const size_t line = s.bodies[3].find("  +c4", s.bodies[3].size() / 2);
             s.bodies[3].insert(line, "  tact 2 / 4 24 8\n");
         });
     }},
    {"a track without a channel", true,
     [](const SongText& base) {
         std::string text =
             changed(base, [](SongText& s) { s.bodies[3] = "  [1] program 1\n" + s.bodies[3]; });
         const size_t line = trackLineOf(text, 4);
         // Replaces everything from the line start through the bracket, so "mtrk($2)" becomes
         // "mtrk". The notes then take their channel from the [1] at the beginning of the body,
         // which a part from further down does not contain.
         return text.replace(line, text.find(')', line) + 1 - line, "mtrk");
     }},
    {"a part name defined at both ends of a track", false,
     [](const SongText& base) {
         return changed(base, [](SongText& s) {
             const std::string part = "  part \"a\" +c4 $40; 10; -c4 $00; end part \"a\"\n";
             // Compiled apart, neither end would see that the other defines the same name.
             s.bodies[3] = part + s.bodies[3] + part;
         });
     }},
    // A part beginning at any line of the track lies a tick behind a measure
    // start, as do the marks: alone it would find them on measure starts.
    {"marks a tick off the measures behind the first part", false,
     [](const SongText& base) {
         return changed(base, [](SongText& s) {
             std::string body = "  1;\n";
             // These 60 measures have no marks and take 27 bytes each, 1,620 in all, which is more
             // than two parts of 600. The first mark comes one measure later, at tick 1 + 61 *
             // 1440 = 87,841, and so lies well behind the first part.
             for (int i = 0; i < 60; ++i) body += "  +c4 $40;\n  1440;-c4 $00;\n";
             for (int i = 0; i < 30; ++i) body += "  +c4 $40;\n  1440 .\n  -c4 $00;\n";
             s.bodies[3] = body;
         });
     }},
    // A part may begin with a loop, whose body starts from no running status.
    {"loops at the beginnings of parts", true,
     [](const SongText& base) {
         return changed(base, [](SongText& s) {
             // Every third added line is a loop, which gives the borders between parts many
             // chances to fall on one.
             for (int i = 0; i < 60; ++i)
                 s.bodies[3] +=
                     "  +c4 $40;\n  10;-c4 $00;\n  loop 1 +e4 $40; 10; -e4 $00; end loop\n";
         });
     }},
    {"a track that sets the velocity at its end", false,
     [](const SongText& base) {
         // The setting stands at the very end of track 4, so the notes of that track are
         // untouched, but tracks 5 and 6 would take it over.
         return changed(base, [](SongText& s) { s.bodies[3] += "  velocon 20\n"; });
     }},
};

// Lets every text of the cases take the threads, however small; the cases
// run with whole tracks and with tracks in parts.
class TracksSideBySide : public ::testing::Test {
protected:
    void SetUp() override {
        if (tool::availableCores() < 2) GTEST_SKIP() << "one core: no threads to compile on";
        savedWorth_ = textform::TracksSideBySide::worthBytes;
        savedPart_ = textform::TracksSideBySide::leastPartBytes;
        // With 0 no text is too small for the threads. The least part size is left alone here,
        // because the tests that depend on it set it themselves.
        textform::TracksSideBySide::worthBytes = 0;
    }
    void TearDown() override {
        textform::TracksSideBySide::worthBytes = savedWorth_;
        textform::TracksSideBySide::leastPartBytes = savedPart_;
    }
    // One manner of running the cases: whether the base has marks and how small a part of a track
    // may be.
    struct Way {
        const char* name;
        bool marks;
        size_t leastPartBytes;
    };
    // No track reaches SIZE_MAX bytes, so none is divided.
    static constexpr Way kWholeTracks{"whole tracks", true, SIZE_MAX};
    // Bodies of about 2,000 bytes leave room for several parts of 600. Marks are off because they
    // read the position, and a part from the middle of a track does not hold the pauses before it.
    static constexpr Way kTrackParts{"tracks in parts", false, 600};

private:
    size_t savedWorth_ = 0;
    size_t savedPart_ = 0;
};

// sqbuild on every core against sqbuild on one thread.
void expectWhatOneThreadGives(const TempDir& dir, const std::string& text) {
    const std::string in = dir.file("song.txt"), out = dir.file("song.mid");
    writeFile(in, Bytes(text.begin(), text.end()));
    expectEveryCoreAsOne({"sqbuild", in, out}, out);
    std::remove(out.c_str());
}

// Whether the threads compiled the text, or left it to the one compile.
bool compiledSideBySide(const TempDir& dir, const std::string& text) {
    // Calls the threaded compile directly, because the finished file of a tool run would not tell
    // which way it was made.
    const std::string in = dir.file("song.txt"), out = dir.file("direct.mid");
    writeFile(in, Bytes(text.begin(), text.end()));
    TextFile file;
    int errnoValue = 0;
    EXPECT_TRUE(file.open(in, errnoValue));
    FILE* output = std::fopen(out.c_str(), "w+b");
    EXPECT_NE(output, nullptr);
    // Catches what the call prints on both streams. It has to be finished before the checks below
    // look at the text.
    StreamCapture capture;
    const bool compiled = textform::compileTracksSideBySide(in, file.text(), output);
    std::string printedOut, printedErr;
    capture.finish(printedOut, printedErr);
    // Closing writes out what the stream still buffers, so the size read below is the real one.
    std::fclose(output);
    // Stepping back leaves nothing behind for the one compile to clear.
    if (!compiled) {
        EXPECT_EQ(printedOut + printedErr, "");
        EXPECT_EQ(readFileBytes(out).size(), 0u);
    }
    return compiled;
}

void expectCases(std::span<const TextCase> cases, bool marks) {
    for (const TextCase& textCase : cases) {
        SCOPED_TRACE(textCase.name);
        TempDir dir;
        const std::string text = textCase.text(SongText(6, marks));
        EXPECT_EQ(compiledSideBySide(dir, text), textCase.sideBySide);
        // Runs for the texts the threads leave alone as well, so the error cases compare messages
        // and status too.
        expectWhatOneThreadGives(dir, text);
    }
}

TEST_F(TracksSideBySide, GiveWhatOneCompileGivesOrStepBack) {
    for (const Way& way : {kWholeTracks, kTrackParts}) {
        SCOPED_TRACE(way.name);
        // Has to be set before the cases run, since the threaded compile reads it when it divides
        // the tracks.
        textform::TracksSideBySide::leastPartBytes = way.leastPartBytes;
        expectCases(kTexts, way.marks);
    }
}

TEST_F(TracksSideBySide, JoinTrackPartsOrCompileTheTrackWhole) {
    textform::TracksSideBySide::leastPartBytes = kTrackParts.leastPartBytes;
    expectCases(kPartTexts, kTrackParts.marks);
}

// One track leaves no work for a thread; a second has it.
TEST_F(TracksSideBySide, NeedTwoTracksAtLeast) {
    // The three counts stand for a head alone, the tempo track alone, and the tempo track with one
    // track of notes.
    for (const int tracks : {0, 1, 2}) {
        SCOPED_TRACE(tracks);
        TempDir dir;
        SongText song(tracks);
        if (tracks == 0) song.bodies.clear();
        const std::string text = song.text();
        EXPECT_EQ(compiledSideBySide(dir, text), tracks == 2);
        expectWhatOneThreadGives(dir, text);
    }
}

// A song the writer printed, large enough for the threads as the tool is
// shipped: random events in nine tracks, one of them empty.
TEST(TracksSideBySideShipped, CompileALargeWrittenSongAsOneCompileDoes) {
    if (tool::availableCores() < 2) GTEST_SKIP() << "one core: no threads to compile on";
    // A fixed seed makes the engine give the same numbers in every run, so a failure can be
    // repeated.
    std::mt19937 random(23);
    SmfBuilder song(1, 384);
    for (int t = 0; t < 9; ++t) {
        // Only the second track is written with running status. The fifth gets no events and stays
        // empty.
        song.track().runningStatus(t == 1);
        if (t != 4) addRandomEvents(song, random, 12000);
    }
    const ToolResult dumped = dumpSong(song.bytes());
    ASSERT_EQ(dumped.status, 0) << dumped.err;
    // The threshold keeps its normal value here. A smaller text would be turned away for its size
    // and the test would say nothing about its content.
    ASSERT_GT(dumped.out.size(), textform::TracksSideBySide::worthBytes);
    TempDir dir;
    EXPECT_TRUE(compiledSideBySide(dir, dumped.out));
    expectWhatOneThreadGives(dir, dumped.out);
}

TEST(TrackStarts, AreTrackWordsAloneAtLineStarts) {
    // Starts are offsets from 0. In the first text the header line takes 14 bytes, so the first
    // track word is at 14. Then "mtrk" and "end mtrk" with their line feeds take 5 and 9, which
    // puts the next at 28. The mtrk behind "end" does not count. In the last text the broken word
    // "mtr" must not hide the real one at 6.
    const struct {
        const char* text;
        std::vector<size_t> starts;
    } cases[] = {
        {"mthd end mthd\nmtrk\nend mtrk\nmtrk(2)\n", {14, 28}},
        {"x\nmtrk end mtrk\n", {2}},
        {"x\n mtrk\n\tmtrk\n", {}},                      // indented
        {"x\nmtrkx\nmtrk_\nmtrk#\nmtrk-\nmtrk9\n", {}},  // longer words
        {"x\nMTrk\nMTRK\n", {}},                         // only as the writer spells it
        {"x\nmtrk", {}},                                 // no follower
        {"mtrk\n", {}},                                  // no line before it
        {"x\nmtr\nmtrk\n", {6}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // The number of pieces only divides the work, so the result must be the same for each.
        // With 7 pieces these short texts are cut even inside the word.
        for (const int pieces : {1, 2, 3, 7})
            EXPECT_EQ(textform::trackStarts(c.text, pieces), c.starts);
    }
}

// Longer than one pass of sixteen, with starts at the edges of the passes
// and of the pieces the threads search.
TEST(TrackStarts, AreFoundWhereverThePassesAndPiecesMeet) {
    std::string text(1000, 'a');
    std::vector<size_t> starts;
    // At 15 the word itself crosses the edge of a pass at 16. At 32 and 64 the line feed is the
    // last byte of one pass and the word begins the next. 333 and 500 do the same for the borders
    // of three and two equal pieces.
    for (const size_t at : {15u, 32u, 47u, 64u, 333u, 500u, 507u, 990u}) {
        // Six bytes replace six, so the text stays 1,000 bytes long and earlier offsets stay
        // valid. The places lie at least 7 apart, so no word overwrites another.
        text.replace(at - 1, 6, "\nmtrk ");
        starts.push_back(at);
    }
    for (const int pieces : {1, 2, 3, 5, 8, 15})
        EXPECT_EQ(textform::trackStarts(text, pieces), starts);
}

TEST(OrderedOutput, WritesInPlaceOrderWhateverOrderTheFilesComeIn) {
    TempDir dir;
    std::vector<MemoryFile> files(4);
    for (size_t i = 0; i < files.size(); ++i) {
        FILE* stream = files[i].openStream();
        ASSERT_NE(stream, nullptr);
        std::fprintf(stream, "<%zu>", i);
        // Closing the stream completes the content before the file is handed on.
        std::fclose(stream);
    }
    const std::string path = dir.file("out");
    FILE* out = std::fopen(path.c_str(), "w+b");
    ASSERT_NE(out, nullptr);
    // Writes through the descriptor, and nothing goes through the stream itself, so no buffered
    // bytes can mix in.
    OrderedOutput ordered(::fileno(out), files.size());
    // Places 2 and 3 come before their turn and place 0 can go first. With place 1 still open the
    // output is not complete.
    for (const size_t i : {2u, 3u, 0u}) ordered.put(i, files[i]);
    EXPECT_FALSE(ordered.written());
    ordered.put(1, files[1]);
    EXPECT_TRUE(ordered.written());
    std::fclose(out);
    const Bytes bytes = readFileBytes(path);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "<0><1><2><3>");
}

}  // namespace
