/*
 * Runs the command-line commands inside the test's own process and checks exit status, standard
 * output and standard error separately. A test writes a small MIDI file through the fixture, hands
 * a command name and its arguments to runCommand, and compares the returned ToolResult with exact
 * text or a fixed part of it. What the commands print of song texts depends on LC_ALL, so those
 * tests hold a Locale object while the command runs. In these tests status 0 is success, 1 a file
 * or folder that cannot be used, and 2 wrong arguments.
 */
#include <cstdlib>
#include <filesystem>
#include <optional>

#include "app/core/text_encoding.h"
#include "cli/commands.h"
#include "tests/app_core/app_fixture.h"
#include "tests/support/world_lyrics.h"

namespace {

// Takes the list by value because argv needs writable pointers into strings that live through the
// call. The first element is both the lookup key and argv[0]. An empty list throws from at(0), and
// an unknown name returns a default result with nothing captured.
ToolResult runCommand(std::vector<std::string> args) {
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    ToolResult result;
    const cli::Command* command = cli::findCommand(args.at(0));
    if (!command) return result;
    // Started after the lookup so that it holds the command's own output; finish must come before
    // the return, as it fills the two strings.
    StreamCapture capture;
    result.status = command->run(int(args.size()), argv.data());
    capture.finish(result.out, result.err);
    return result;
}

class CliCommands : public AppTest {};

// The user's locale for the commands that print song texts, while it lives.
class Locale {
public:
    explicit Locale(const char* name) {
        // Copied at once, since the pointer from getenv may go stale with the setenv below. A
        // variable that was not set leaves previous_ without a value, which is not the same as an
        // empty text.
        if (const char* old = std::getenv("LC_ALL")) previous_ = old;
        ::setenv("LC_ALL", name, 1);
    }
    // Puts the environment back for later tests in this process. Unsetting keeps a variable that
    // did not exist before from staying behind.
    ~Locale() {
        if (previous_)
            ::setenv("LC_ALL", previous_->c_str(), 1);
        else
            ::unsetenv("LC_ALL");
    }

private:
    std::optional<std::string> previous_;
};

// Builds the whole block as one string, heading first and one sentence a line, so a search for it
// also fails when a line is missing, split or out of order.
std::string lyricsLines(const WorldLyrics& lyrics) {
    std::string text = "Lyrics:\n";
    for (const std::string& sentence : lyrics.sentences) text += sentence + "\n";
    return text;
}

// Each language's song, its texts decided and converted for a UTF-8
// terminal; the listing of trackinfo shows the title the same way.
TEST_F(CliCommands, InfoAndTrackinfoPrintTheSongTextsInTheTerminalsEncoding) {
    const Locale utf8("C.UTF-8");
    for (const WorldLyrics& lyrics : worldLyrics()) {
        const std::string label = std::string(lyrics.language) + " in " + lyrics.fileEncoding;
        const std::string path = song("world.mid", worldSong(lyrics).bytes());
        const ToolResult info = runCommand({"info", path});
        EXPECT_EQ(info.status, 0) << label;
        EXPECT_NE(info.out.find(lyricsLines(lyrics)), std::string::npos) << label << info.out;
        const ToolResult listing = runCommand({"trackinfo", path});
        EXPECT_EQ(listing.status, 0) << label;
        EXPECT_NE(listing.out.find("Track 2 [1]: \"" + lyrics.title + "\" (Flute)\n"),
                  std::string::npos)
            << label << listing.out;
    }
}

TEST_F(CliCommands, RawKeepsTheBytesAndEncodingForcesOne) {
    const Locale utf8("C.UTF-8");
    // The index relies on the order of the table. The assertion below ends the test if another
    // song stands here, because the expected bytes are computed for Windows-1251.
    const WorldLyrics& russian = worldLyrics()[4];
    ASSERT_STREQ(russian.fileEncoding, "WINDOWS-1251");
    const std::string path = song("ru.mid", worldSong(russian).bytes());
    const std::string fileTitle = iconvText(russian.title, "UTF-8", "WINDOWS-1251");
    const ToolResult raw = runCommand({"trackinfo", "-raw", path});
    EXPECT_NE(raw.out.find("\"" + fileTitle + "\""), std::string::npos) << raw.out;
    const ToolResult rawInfo = runCommand({"info", "-raw", path});
    EXPECT_NE(rawInfo.out.find(iconvText(russian.sentences[0], "UTF-8", "WINDOWS-1251")),
              std::string::npos);
    // Read as Windows-1252, the Cyrillic bytes are Latin letters.
    const std::string asLatin = iconvText(fileTitle, "WINDOWS-1252", "UTF-8");
    for (const char* name : {"Windows-1252", "cp1252"}) {
        const ToolResult forced = runCommand({"trackinfo", "-v", "-encoding", name, path});
        EXPECT_EQ(forced.status, 0) << name;
        EXPECT_NE(forced.out.find("  name: \"" + asLatin + "\"\n"), std::string::npos)
            << name << forced.out;
    }
    // A search that must succeed at position 0 tests the beginning of the text: the message and
    // the first encoding named are fixed, while the rest of the list may change.
    const ToolResult unknown = runCommand({"info", "-encoding", "KOI9", path});
    EXPECT_EQ(unknown.status, 2);
    EXPECT_EQ(unknown.err.rfind("info: unknown encoding KOI9\ninfo: the encodings are UTF-8 ", 0),
              0u)
        << unknown.err;
    EXPECT_EQ(runCommand({"info", "-encoding"}).status, 2);
    EXPECT_EQ(runCommand({"trackinfo", "-raw"}).status, 2);
}

// A terminal that shows ASCII alone gets question marks, or letters
// without their accents, where the song's letters have no place.
TEST_F(CliCommands, ATerminalOfAnotherEncodingGetsTheTextInItsOwn) {
    const WorldLyrics& german = worldLyrics()[0];
    const std::string path = song("de.mid", worldSong(german).bytes());
    {
        // Has a block of its own so that its destructor restores the environment before the UTF-8
        // one below notes the previous value.
        const Locale ascii("C");
        const ToolResult r = runCommand({"info", path});
        EXPECT_TRUE(app::isAscii(r.out)) << r.out;
        // Both searches stop before the accented letter, so a question mark and a plain letter in
        // its place pass alike.
        EXPECT_NE(r.out.find("Lyrics:\nDer Fr"), std::string::npos) << r.out;
        EXPECT_NE(r.out.find(" kehrt zur"), std::string::npos) << r.out;
    }
    const Locale utf8("C.UTF-8");
    EXPECT_NE(runCommand({"info", path}).out.find(lyricsLines(german)), std::string::npos);
}

TEST_F(CliCommands, InfoPrintsTheInformationTextWithUnixLineEnds) {
    // 10 ticks of a 500 ms quarter: 52 ms.
    const std::string path = song("s.mid", SmfBuilder(1, 96)
                                               .track()
                                               .tempo(500000)
                                               .track()
                                               .text(3, "Bass")
                                               .noteOn(0, 40, 90)
                                               .delta(10)
                                               .noteOff(0, 40)
                                               .bytes());
    const ToolResult r = runCommand({"info", path});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out.find('\r'), std::string::npos);
    EXPECT_EQ(r.out.rfind("Filename:\t" + path + "\nFilesize:\t", 0), 0u) << r.out;
    // At 96 ticks a quarter one tick lasts 500 / 96 = 5.208 ms, so the note off at tick 10 falls
    // at 52.08 ms and shows as 0:00.052.
    EXPECT_NE(r.out.find("\nMIDI song time:\t0:00.052\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\nTrack 2 [1]: \"Bass\" (GrandPno)\n"), std::string::npos) << r.out;

    // A file that opens but holds no song is reported on standard output, within the information.
    // A file that cannot be opened gives the system's error on standard error. Both end with
    // status 1.
    const ToolResult bad = runCommand({"info", song("bad.mid", {'x'})});
    EXPECT_EQ(bad.status, 1);
    EXPECT_NE(bad.out.find("Not a valid midi file\n"), std::string::npos);
    const ToolResult missing = runCommand({"info", dir.file("absent.mid")});
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.err, dir.file("absent.mid") + ": No such file or directory\n");
    EXPECT_EQ(runCommand({"info"}).status, 2);
}

TEST_F(CliCommands, InfoPrintsTheReadersMessagesOnStandardError) {
    struct Case {
        const char* name;
        Bytes bytes;
        std::string message;
    };
    Bytes formatThree = SmfBuilder(0, 96).noteOn(0, 60, 90).bytes();
    // A MIDI file starts with a four-letter tag and a four-byte length, then the format in two
    // bytes, high byte first. Index 9 is the low byte, so this makes format 3, beyond the defined
    // 0 to 2.
    formatThree[9] = 3;
    Bytes cut = SmfBuilder(1, 96).track().tempo(500000).track().noteOn(0, 60, 90).bytes();
    // The length in the track's header still counts the five lost bytes, so the reader meets the
    // end of the file inside the track.
    cut.resize(cut.size() - 5);
    const Case cases[] = {
        {"format3.mid", formatThree, "error: invalid midi version\n"},
        {"cut.mid", cut, "error: unexpected end of file\n"},
    };
    for (const Case& c : cases) {
        const std::string path = song(c.name, c.bytes);
        const ToolResult r = runCommand({"info", path});
        EXPECT_EQ(r.out.rfind("Filename:\t" + path + "\n", 0), 0u) << c.name << ":\n" << r.out;
        EXPECT_EQ(r.out.find("error:"), std::string::npos) << c.name;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.name << ": " << r.err;
    }
}

TEST_F(CliCommands, PolyphonyPrintsTheReport) {
    // Neither note is released, so the second joins the first at tick 96. Without a tempo event a
    // quarter lasts 500 ms, and 96 ticks are one quarter: 0:00:00.500.
    const std::string path =
        song("p.mid", SmfBuilder(0, 96).noteOn(0, 60, 90).delta(96).noteOn(0, 64, 90).bytes());
    const ToolResult r = runCommand({"polyphony", path});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out,
              "Maximum Note Polyphony:\n\n2 notes are playing at 0:00:00.500 (midi unit 96)\n");
    EXPECT_EQ(runCommand({"polyphony", dir.file("absent.mid")}).status, 1);
}

TEST_F(CliCommands, CompressKeepsOnlyASmallerCopy) {
    SmfBuilder wasteful(0, 96);
    for (int i = 0; i < 100; ++i) wasteful.noteOn(0, 60, 90).delta(10).noteOn(0, 60, 0);
    const std::string in = song("w.mid", wasteful.bytes());
    const ToolResult r = runCommand({"compress", in, dir.file("c.mid")});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out.rfind("original file:", 0), 0u) << r.out;
    EXPECT_LT(readFileBytes(dir.file("c.mid")).size(), readFileBytes(in).size());

    const ToolResult again = runCommand({"compress", dir.file("c.mid"), dir.file("d.mid")});
    EXPECT_EQ(again.out, "Compression not necessary\n");
    EXPECT_FALSE(fileExists(dir.file("d.mid")));

    const Bytes before = readFileBytes(in);
    // The extra /./ spells the source's path in another way, so comparing the two texts would miss
    // that the output would overwrite the input.
    EXPECT_EQ(runCommand({"compress", in, dir.path() + "/./w.mid"}).status, 1);
    EXPECT_EQ(readFileBytes(in), before);
}

TEST_F(CliCommands, BatchPrintsTheReportAndMakesTheDestination) {
    std::filesystem::create_directories(dir.file("src/sub"));
    writeFile(dir.file("src/sub/zero.mid"), SmfBuilder(0, 96).bytes());
    // Neither new nor new/dst exists yet. The song's subfolder must appear again below the
    // destination, although a format 0 song needs no merge.
    const ToolResult r = runCommand({"batch", dir.file("src"), dir.file("new/dst")});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, dir.file("src/sub/zero.mid") + " is already midi format 0\n*** ready ***\n");
    EXPECT_TRUE(fileExists(dir.file("new/dst/sub/zero.mid")));
    // The trailing slash makes the two names differ as text while they mean one folder.
    const ToolResult same = runCommand({"batch", dir.file("src"), dir.file("src/")});
    EXPECT_EQ(same.status, 1);
    EXPECT_EQ(same.err, "It isn't allowed to convert to same directory.\n");
}

// The merges' own messages name no file and come from several threads at once.
TEST_F(CliCommands, BatchPrintsTheReportAloneOnAnyNumberOfThreads) {
    Bytes cut = SmfBuilder(1, 96).track().tempo(500000).track().noteOn(0, 60, 90).bytes();
    cut.resize(cut.size() - 5);
    std::filesystem::create_directories(dir.file("src"));
    writeFile(dir.file("src/cut.mid"), cut);
    writeFile(dir.file("src/zero.mid"), SmfBuilder(0, 96).bytes());
    const std::string report =
        dir.file("src/zero.mid") + " is already midi format 0\n*** ready ***\n";
    for (const char* threads : {"1", "4"}) {
        const std::string dst = dir.file(std::string("dst") + threads);
        const ToolResult r = runCommand({"batch", "-j", threads, dir.file("src"), dst});
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out, report);
        EXPECT_EQ(r.err, "");
        EXPECT_TRUE(fileExists(dst + "/cut.mid"));
    }
    for (const char* wrong : {"0", "x", "-1"})
        EXPECT_EQ(runCommand({"batch", "-j", wrong, dir.file("src"), dir.file("d")}).status, 2);
    EXPECT_EQ(runCommand({"batch", "-j"}).status, 2);
}

TEST_F(CliCommands, BatchRefusesASourceThatIsNoFolderAndMakesNothing) {
    writeFile(dir.file("song.mid"), SmfBuilder(0, 96).bytes());
    struct Case {
        std::string source, message;
    } const cases[] = {
        {dir.file("absent"), dir.file("absent") + ": No such file or directory\n"},
        {dir.file("song.mid"), dir.file("song.mid") + ": Not a directory\n"},
    };
    for (const Case& c : cases) {
        const ToolResult r = runCommand({"batch", c.source, dir.file("new/dst")});
        EXPECT_EQ(r.status, 1) << c.source;
        EXPECT_EQ(r.err, c.message);
        EXPECT_EQ(r.out, "");
        // Looks for the parent folder, so a destination made in part is noticed too.
        EXPECT_FALSE(fileExists(dir.file("new"))) << c.source;
    }
}

}  // namespace
