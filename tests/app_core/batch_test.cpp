#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "app/core/batch_conversion.h"
#include "app/core/paths.h"
#include "tests/app_core/app_fixture.h"

namespace {

namespace fs = std::filesystem;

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

class Batch : public AppTest {
protected:
    std::string src() const { return dir.file("src"); }
    std::string dst() const { return dir.file("dst"); }
    void put(const std::string& relative, const Bytes& bytes) {
        const fs::path path = fs::path(src()) / relative;
        fs::create_directories(path.parent_path());
        writeFile(path.string(), bytes);
    }
    int formatOf(const std::string& path) {
        const Bytes b = readFileBytes(path);
        return b.size() > 9 ? b[9] : -1;
    }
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
    put("song.midi", formatOne());
    put("noextension", formatOne());
    put(".hidden/f.mid", formatOne());
    fs::create_directories(dst());
    const app::BatchResult r = app::convertTree(src(), dst());
    EXPECT_EQ(formatOf(dst() + "/a.mid"), 0);
    EXPECT_EQ(readFileBytes(dst() + "/b.MID"), formatZero());
    EXPECT_EQ(formatOf(dst() + "/deep/er/c.kar"), 0);
    EXPECT_TRUE(fileExists(dst() + "/d.mid"));
    EXPECT_TRUE(fileExists(dst() + "/e.mid"));
    for (const char* skipped : {"notes.txt", "song.midi", "noextension", ".hidden"})
        EXPECT_FALSE(fs::exists(dst() + "/" + skipped)) << skipped;
    EXPECT_EQ(r.report, src() + "/b.MID is already midi format 0\n" + src() +
                            "/d.mid is not valid midi format\n" + src() +
                            "/e.mid has format that cannot be converted with this utility\n");
    EXPECT_EQ(r.files, 5);
    EXPECT_EQ(r.converted, 2);
    EXPECT_EQ(merges(), 2u);
}

TEST_F(Batch, ADestinationInsideTheSourceIsNotConvertedAgain) {
    put("a.mid", formatOne());
    put("sub/b.mid", formatOne());
    const std::string inside = src() + "/out";
    fs::create_directories(inside);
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
    EXPECT_EQ(r.report, src() + "/zero.mid is already midi format 0\nfile " + dst() +
                            "/zero.mid already exists\n");
}

TEST_F(Batch, TheSameFolderIsRefused) {
    fs::create_directories(src());
    std::string refusal;
    EXPECT_FALSE(app::batchAllowed(src(), src() + "/", &refusal));
    EXPECT_EQ(refusal, "It isn't allowed to convert to same directory.");
    EXPECT_FALSE(app::batchAllowed(src(), src() + "/.", nullptr));
    EXPECT_TRUE(app::batchAllowed(src(), dst(), nullptr));
    put("a.mid", formatOne());
    app::convertTree(src(), src());
    EXPECT_EQ(merges(), 0u);
}

TEST_F(Batch, ALinkBackUpTheTreeIsWalkedOnce) {
    put("a/x.mid", formatOne());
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
    EXPECT_EQ(r.files, 0);
}

TEST_F(Batch, ATreeOfHundredsOfFilesArrivesWholeAndOnce) {
    int formatOneFiles = 0;
    std::vector<std::string> songs;
    std::string expectedReport;
    for (int i = 0; i < 240; ++i) {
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
    const std::string inside = src() + "/g1/converted";
    fs::create_directories(inside);
    const app::BatchResult r = app::convertTree(src(), inside);
    EXPECT_EQ(r.files, 240);
    for (const std::string& name : songs) {
        EXPECT_TRUE(fileExists(inside + "/" + name)) << name;
        const std::string source = src() + "/" + name;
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
    EXPECT_EQ(r.report.find("already exists"), std::string::npos);
}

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
    EXPECT_EQ(progress.lines, std::vector<std::string>{"convert format 1 to format 0|" + src() +
                                                       "/a.mid|" + dst() + "/a.mid"});
    EXPECT_EQ(r.files, 1);
}

TEST_F(Batch, TheReportGoesToAPrivateFile) {
    const std::string path = app::writeBatchReport("x is already midi format 0\n");
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(path.rfind(app::privateTempDir() + "/out", 0), 0u);
    const Bytes text = readFileBytes(path);
    EXPECT_EQ(std::string(text.begin(), text.end()), "x is already midi format 0\n*** ready ***");
    const std::string second = app::writeBatchReport("");
    EXPECT_NE(second, path);
    std::remove(path.c_str());
    std::remove(second.c_str());
}

}  // namespace
