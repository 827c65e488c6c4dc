/*
 * Checks the conversion of a whole folder tree of songs to format 0, from single odd cases up to
 * hundreds of files on several threads. Tests fill src(), run convertTree into dst() or a folder
 * inside the source, then compare the report text, the counters, the files that arrived and the
 * number of merges found in the log. The mixed tests take a single-threaded run as the reference
 * and expect the same outcome from other thread counts. The destination must be rebuilt before
 * each further run, because files already there change the report.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <map>

#include "app/core/batch_command.h"
#include "app/core/batch_conversion.h"
#include "app/core/paths.h"
#include "tests/app_core/app_fixture.h"

namespace {

namespace fs = std::filesystem;

// Two tracks, the tempo in the first and one note in the second, so a merge has something to join.
Bytes formatOne() {
    return SmfBuilder(1, 96)
        .track()
        .tempo(500000)
        .track()
        .noteOn(0, 60, 90)
        .delta(96)
        .noteOff(0, 60)
        .bytes();
}
Bytes formatZero() {
    return SmfBuilder(0, 96).noteOn(0, 60, 90).bytes();
}

// Only names the two folders; neither exists until a test calls put or creates it. That lets each
// test decide what the destination holds before the run.
class Batch : public AppTest {
protected:
    std::string src() const { return dir.file("src"); }
    std::string dst() const { return dir.file("dst"); }
    void put(const std::string& relative, const Bytes& bytes) {
        const fs::path path = fs::path(src()) / relative;
        // Nested names such as deep/er/c.kar need their folders first, as writing a file does not
        // create them.
        fs::create_directories(path.parent_path());
        writeFile(path.string(), bytes);
    }
    int formatOf(const std::string& path) {
        const Bytes b = readFileBytes(path);
        // The format is a big-endian 16-bit number at bytes 8 and 9 of the header, after the
        // 4-byte tag and 4-byte length. Its low byte is enough for formats 0 to 2; anything under
        // 10 bytes gives -1.
        return b.size() > 9 ? b[9] : -1;
    }
    // Counts the merge commands in the log. The log grows over the whole test, so a test with
    // several runs must compare the difference between two counts.
    size_t merges() const {
        const std::string text = log();
        size_t count = 0;
        for (size_t at = text.find("sqmerge "); at != std::string::npos;
             at = text.find("sqmerge ", at + 1))
            ++count;
        return count;
    }
};

TEST_F(Batch, ConvertsATreeAndReportsEveryProblem) {
    put("a.mid", formatOne());
    put("b.MID", formatZero());
    put("deep/er/c.kar", formatOne());
    put("d.mid", {'n', 'o', 't', ' ', 'm', 'i', 'd', 'i'});
    put("e.mid", SmfBuilder(2, 96).track().bytes());
    put("notes.txt", {'x'});
    // Only the endings .mid and .kar count, in either case; this one, a name with no ending and a
    // song in a hidden folder must all be passed over.
    put("song.midi", formatOne());
    put("noextension", formatOne());
    put(".hidden/f.mid", formatOne());
    fs::create_directories(dst());
    const app::BatchResult r = app::convertTree(src(), dst());
    EXPECT_EQ(formatOf(dst() + "/a.mid"), 0);
    EXPECT_EQ(readFileBytes(dst() + "/b.MID"), formatZero());
    EXPECT_EQ(formatOf(dst() + "/deep/er/c.kar"), 0);
    // Files that cannot be converted are still expected at the destination, beside their line in
    // the report.
    EXPECT_TRUE(fileExists(dst() + "/d.mid"));
    EXPECT_TRUE(fileExists(dst() + "/e.mid"));
    for (const char* skipped : {"notes.txt", "song.midi", "noextension", ".hidden"})
        EXPECT_FALSE(fs::exists(dst() + "/" + skipped)) << skipped;
    EXPECT_EQ(r.report, src() + "/b.MID is already midi format 0\n" + src() +
                            "/d.mid is not valid midi format\n" + src() +
                            "/e.mid has format that cannot be converted with this utility\n");
    // Five songs are counted: a, b, c, d and e. Only a and c are format 1, which gives two
    // converted and two merges.
    EXPECT_EQ(r.files, 5);
    EXPECT_EQ(r.converted, 2);
    EXPECT_EQ(merges(), 2u);
}

TEST_F(Batch, ADestinationInsideTheSourceIsNotConvertedAgain) {
    put("a.mid", formatOne());
    put("sub/b.mid", formatOne());
    const std::string inside = src() + "/out";
    fs::create_directories(inside);
    // The trailing slash checks that the destination is recognised inside the source however it is
    // spelled. Walking into it would create out/out.
    app::convertTree(src(), inside + "/");
    EXPECT_EQ(formatOf(inside + "/a.mid"), 0);
    EXPECT_EQ(formatOf(inside + "/sub/b.mid"), 0);
    EXPECT_FALSE(fs::exists(inside + "/out"));
    EXPECT_EQ(merges(), 2u);
}

TEST_F(Batch, AnExistingFileIsNotOverwritten) {
    put("zero.mid", formatZero());
    fs::create_directories(dst());
    writeFile(dst() + "/zero.mid", {'o', 'l', 'd'});
    const app::BatchResult r = app::convertTree(src(), dst());
    EXPECT_EQ(readFileBytes(dst() + "/zero.mid"), (Bytes{'o', 'l', 'd'}));
    // Both lines are expected for one song: its format is reported first, then the copy that was
    // refused.
    EXPECT_EQ(r.report, src() + "/zero.mid is already midi format 0\nfile " + dst() +
                            "/zero.mid already exists\n");
}

// Only in folders the batch made itself does the merge skip looking for a
// second name of its song: in one that was there, a hard link to a song must
// not let the song's own conversion truncate it.
TEST_F(Batch, ASongLinkedIntoAnExistingFolderSurvivesItsConversion) {
    put("sub/a.mid", formatOne());
    put("new/b.mid", formatOne());
    fs::create_directories(dst() + "/sub");
    // Both names now lead to the same data, so opening the destination for writing with truncation
    // would empty the source as well.
    ASSERT_EQ(::link((src() + "/sub/a.mid").c_str(), (dst() + "/sub/a.mid").c_str()), 0);
    const app::BatchResult r = app::convertTree(src(), dst());
    EXPECT_EQ(readFileBytes(src() + "/sub/a.mid"), formatOne());
    EXPECT_EQ(r.report, src() +
                            "/sub/a.mid format conversion failed. Maybe file contains errors "
                            "or disk full.\n");
    // The folder new was not at the destination before, so this song takes the path for folders
    // the batch made and must still convert.
    EXPECT_EQ(formatOf(dst() + "/new/b.mid"), 0);
    EXPECT_EQ(r.converted, 1);
}

TEST_F(Batch, TheSameFolderIsRefused) {
    fs::create_directories(src());
    std::string refusal;
    EXPECT_FALSE(app::batchAllowed(src(), src() + "/", &refusal));
    EXPECT_EQ(refusal, "It isn't allowed to convert to same directory.");
    // The same folder spelled another way must be refused too, and a null refusal pointer is
    // allowed when the text is not wanted.
    EXPECT_FALSE(app::batchAllowed(src(), src() + "/.", nullptr));
    EXPECT_TRUE(app::batchAllowed(src(), dst(), nullptr));
    put("a.mid", formatOne());
    // Calls the conversion without asking batchAllowed first: it must refuse by itself, not rely
    // on its caller.
    app::convertTree(src(), src());
    EXPECT_EQ(merges(), 0u);
}

TEST_F(Batch, ALinkBackUpTheTreeIsWalkedOnce) {
    put("a/x.mid", formatOne());
    // Through this link the song also has the path a/loop/a/x.mid, and so on without end. One file
    // and one merge show that the walk does not follow it round.
    fs::create_directory_symlink(src(), src() + "/a/loop");
    fs::create_directories(dst());
    const app::BatchResult r = app::convertTree(src(), dst());
    EXPECT_EQ(r.files, 1);
    EXPECT_EQ(merges(), 1u);
}

TEST_F(Batch, AFolderThatCannotBeMadeIsReported) {
    put("sub/x.mid", formatOne());
    fs::create_directories(dst());
    writeFile(dst() + "/sub", {'f'});  // a file where the folder should go
    const app::BatchResult r = app::convertTree(src(), dst());
    EXPECT_EQ(r.report, "cannot create directory " + dst() + "/sub\n");
    // A song whose folder could not be made is not counted at all, and the report names the
    // folder, not the song.
    EXPECT_EQ(r.files, 0);
}

TEST_F(Batch, ATreeOfHundredsOfFilesArrivesWholeAndOnce) {
    int formatOneFiles = 0;
    std::vector<std::string> songs;
    std::string expectedReport;
    for (int i = 0; i < 240; ++i) {
        // The remainders by 4 and 7 spread the songs over 28 folders, so neighbouring numbers land
        // in different ones.
        const std::string folder = "g" + std::to_string(i % 4) + "/h" + std::to_string(i % 7) + "/";
        const std::string name = folder + "s" + std::to_string(i) + (i % 5 == 0 ? ".KAR" : ".mid");
        switch (i % 6) {
            case 0:
            case 1:
            case 2:
                put(name, formatOne());
                ++formatOneFiles;
                break;
            case 3:
                put(name, formatZero());
                break;
            case 4: {  // a format 1 song cut short inside its second track
                Bytes cut = formatOne();
                cut.resize(cut.size() - 6);
                put(name, cut);
                // A cut song still counts here, since a merge is started for it. Four of six kinds
                // count, so 240 songs give 160 merges.
                ++formatOneFiles;
                break;
            }
            case 5:
                put(name, {'R', 'I', 'F', 'X'});
                break;
        }
        songs.push_back(name);
        put(folder + "cover" + std::to_string(i) + ".png", {1, 2, 3});
    }
    // Lies within g1, which holds songs of its own, so the walk has to leave out this one folder
    // while still taking its neighbours.
    const std::string inside = src() + "/g1/converted";
    fs::create_directories(inside);
    const app::BatchResult r = app::convertTree(src(), inside);
    EXPECT_EQ(r.files, 240);
    for (const std::string& name : songs) {
        EXPECT_TRUE(fileExists(inside + "/" + name)) << name;
        const std::string source = src() + "/" + name;
        // Recovers the song's number from its name: in g3/h0/s7.mid the last s stands before the
        // 7, and stoul stops at the dot. The number then tells which kind of file was written.
        const size_t index = std::stoul(name.substr(name.rfind('s') + 1));
        if (index % 6 == 3) {
            EXPECT_NE(r.report.find(source + " is already midi format 0\n"), std::string::npos);
        }
        if (index % 6 == 5) {
            EXPECT_NE(r.report.find(source + " is not valid midi format\n"), std::string::npos);
        }
    }
    EXPECT_EQ(merges(), size_t(formatOneFiles));
    EXPECT_FALSE(fs::exists(inside + "/g1/converted"));
    // A song handled twice would find its own first copy in the way, so this line must not appear.
    EXPECT_EQ(r.report.find("already exists"), std::string::npos);
}

// A progress display that asks for an abort once show has been called abortAfter times. Its
// members have no lock, so calls must not overlap even when several threads convert. The count is
// never reset; each run needs a new object.
class Aborting : public app::BatchProgress {
public:
    int shown = 0;
    int abortAfter = 1;
    std::vector<std::string> lines;
    void show(const std::string& line, const std::string& source,
              const std::string& destination) override {
        ++shown;
        lines.push_back(line + "|" + source + "|" + destination);
    }
    bool aborted() override { return shown >= abortAfter; }
};

TEST_F(Batch, AbortStopsAtTheNextEntry) {
    put("a.mid", formatZero());
    put("b.mid", formatZero());
    put("sub/c.mid", formatZero());
    fs::create_directories(dst());
    Aborting progress;
    const app::BatchResult r = app::convertTree(src(), dst(), &progress);
    // The line is shown even though a.mid is already format 0, so it announces the file and not
    // the outcome. The announced file is still finished and counted; b.mid is never shown.
    EXPECT_EQ(progress.lines, std::vector<std::string>{"convert format 1 to format 0|" + src() +
                                                       "/a.mid|" + dst() + "/a.mid"});
    EXPECT_EQ(r.files, 1);
}

TEST_F(Batch, TheReportGoesToAPrivateFile) {
    const std::string path = app::writeBatchReport("x is already midi format 0\n");
    ASSERT_FALSE(path.empty());
    // Searching backwards from position 0 can only match at the start, which makes this a prefix
    // test.
    EXPECT_EQ(path.rfind(app::privateTempDir() + "/out", 0), 0u);
    const Bytes text = readFileBytes(path);
    EXPECT_EQ(std::string(text.begin(), text.end()), "x is already midi format 0\n*** ready ***");
    const std::string second = app::writeBatchReport("");
    // A second report needs its own file, or it would overwrite one that may still be open for
    // reading.
    EXPECT_NE(second, path);
    std::remove(path.c_str());
    std::remove(second.c_str());
}

// Every kind of file a batch meets, in nested folders, and a destination
// that already holds a file and a file where a folder should go.
class MixedBatch : public Batch {
protected:
    void SetUp() override {
        for (int i = 0; i < 320; ++i) {
            // Remainders by 3 and 5 give 15 folders, and the folder depends only on i % 15: song
            // 28 has remainder 13 and goes to a1/b3.
            const std::string folder = "a" + std::to_string(i % 3) + "/b" + std::to_string(i % 5);
            const std::string name = folder + "/s" + std::to_string(i) + (i % 7 ? ".mid" : ".KAR");
            put(name, song(i));
            if (i % 40 == 0) put(folder + "/cover" + std::to_string(i) + ".jpg", {0xFF, 0xD8});
        }
        prepareDestination();
    }
    // Songs of their own size and notes; one in eight of each kind.
    static Bytes song(int i) {
        // Notes run from 30 to 89, and the second voice one higher, so they stay within the MIDI
        // range. This song hides the fixture's function of the same name.
        const int note = 30 + i % 60;
        SmfBuilder formatOne(1, 96);
        // The tempo differs for each i, so two merged songs put in each other's place would show
        // when the trees are compared.
        formatOne.track().tempo(500000 + i).track();
        // Writes one to nine notes: for i = 10 the remainder is 1 and the loop runs twice.
        for (int n = 0; n <= i % 9; ++n) formatOne.noteOn(0, note, 90).delta(24).noteOff(0, note);
        formatOne.track().noteOn(1, note + 1, 80).delta(48).noteOff(1, note + 1);
        Bytes bytes = formatOne.bytes();
        switch (i % 8) {
            case 3:
                return SmfBuilder(0, 96).noteOn(0, note, 90).bytes();
            case 4:
                return {'n', 'o', ' ', 's', 'o', 'n', 'g'};
            case 5:
                return SmfBuilder(2, 96).track().noteOn(0, note, 1).track().bytes();
            case 6:  // cut inside the last track: merged up to the cut
                bytes.resize(bytes.size() - 3);
                return bytes;
            case 7:  // the second track's tag destroyed: the merge fails and the file is copied
                bytes[22 + 8 + 4 + 4] ^= 0x20;
                bytes.erase(bytes.begin() + 22 + 8 + 4 + 4, bytes.begin() + 22 + 8 + 4 + 8);
                return bytes;
            default:
                return bytes;
        }
    }
    void prepareDestination() {
        // Starts from nothing each time, so that every run meets the same obstacles and no output
        // of the run before.
        fs::remove_all(dst());
        fs::create_directories(dst() + "/a1");
        writeFile(dst() + "/a1/b3", {'f'});  // not a folder
        fs::create_directories(dst() + "/a0/b0");
        // Song 75 belongs here because 75 divides by 3 and 5; 75 % 8 is 3, the format 0 kind, and
        // 75 % 7 is not 0, so it ends in .mid.
        writeFile(dst() + "/a0/b0/s75.mid", {'o', 'l', 'd'});  // a format 0 song
    }
    // Every file below the destination with its bytes.
    std::map<std::string, Bytes> destinationTree() const {
        // Keyed by the path relative to dst(), so two trees compare with ==. Folders themselves
        // are not recorded, and an empty one goes unnoticed.
        std::map<std::string, Bytes> files;
        for (const auto& entry : fs::recursive_directory_iterator(dst()))
            if (entry.is_regular_file())
                files[fs::relative(entry.path(), dst()).string()] = readFileBytes(entry.path());
        return files;
    }
    app::BatchResult convert(int threads, app::BatchProgress* progress = nullptr) {
        std::string out, err;
        StreamCapture quiet;  // the merges' percentages, several hundred of them
        return app::convertTree(src(), dst(), progress, threads);
    }
};

TEST_F(MixedBatch, ManyThreadsGiveTheReportAndTheFilesOfOne) {
    const app::BatchResult one = convert(1);
    const std::map<std::string, Bytes> tree = destinationTree();
    const size_t oneMerges = merges();
    for (const char* line :
         {" is already midi format 0\n", " is not valid midi format\n",
          " has format that cannot be converted with this utility\n",
          " format conversion failed. Maybe file contains errors or disk full.\n",
          "/a0/b0/s75.mid already exists\n", "cannot create directory "})
        EXPECT_NE(one.report.find(line), std::string::npos) << line;
    // Works out the expected counts from the rules in SetUp and song. Of 320 songs, 21 fall in the
    // blocked folder, leaving 299; of the 160 that can be merged, 10 are among those, leaving 150.
    int walked = 0, merged = 0;
    for (int i = 0; i < 320; ++i) {
        if (i % 15 == 13) continue;  // in a1/b3, which is not made
        ++walked;
        if (i % 8 <= 2 || i % 8 == 6) ++merged;
    }
    EXPECT_EQ(one.files, walked);
    EXPECT_EQ(one.converted, merged);
    for (int threads : {2, 5, 16}) {
        prepareDestination();
        // The log still holds the merges of earlier runs, so only the growth belongs to this one.
        const size_t mergesBefore = merges();
        const app::BatchResult many = convert(threads);
        EXPECT_EQ(many.report, one.report) << threads << " threads";
        EXPECT_EQ(many.files, one.files);
        EXPECT_EQ(many.converted, one.converted);
        EXPECT_TRUE(destinationTree() == tree) << threads << " threads";
        EXPECT_EQ(merges() - mergesBefore, oneMerges);
    }
}

TEST_F(MixedBatch, AbortStopsEveryThreadWhereOneStops) {
    Aborting progress;
    progress.abortAfter = 70;
    const app::BatchResult one = convert(1, &progress);
    const std::map<std::string, Bytes> tree = destinationTree();
    EXPECT_EQ(one.files, 70);
    for (int threads : {4, 16}) {
        prepareDestination();
        // The first object has already reached its limit and would abort at once, so each run gets
        // a fresh one.
        Aborting again;
        again.abortAfter = 70;
        const app::BatchResult many = convert(threads, &again);
        // The lines must match in order too, so progress is shown in walking order whichever
        // thread does the work.
        EXPECT_EQ(again.lines, progress.lines);
        EXPECT_EQ(many.report, one.report);
        EXPECT_EQ(many.files, 70);
        // Work done ahead by other threads must leave no file beyond the 70th song.
        EXPECT_TRUE(destinationTree() == tree) << threads << " threads";
    }
}

// The window program's command: its progress window, Abort, then the report.
TEST_F(MixedBatch, TheCommandStopsAtAbortAndShowsWhatWasDone) {
    Aborting progress;
    progress.abortAfter = 25;
    host.progress = &progress;
    // The chooser hands these out from the front: the source first, then the destination.
    host.folders = {{true, src() + "/"}, {true, dst() + "/"}};
    {
        StreamCapture quiet;
        app::runBatchCommand(workspace);
    }
    EXPECT_EQ(progress.shown, 25);
    // Must stop the test on failure, because the next line reads the first entry.
    ASSERT_EQ(shellOpened.size(), 1u);
    const Bytes report = readFileBytes(shellOpened[0]);
    // The command filled the destination; without a new start the reference run would report
    // existing files and differ.
    prepareDestination();
    Aborting alone;
    alone.abortAfter = 25;
    EXPECT_EQ(std::string(report.begin(), report.end()),
              convert(1, &alone).report + "*** ready ***");
}

}  // namespace
