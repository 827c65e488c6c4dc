/*
 * Runs the tools' shared frame from argument parsing to conversion and checks the status, the
 * captured streams and the files left behind. The parsing tests build one small interface whose
 * options write into a local Options, then go through parse, which hands the words over as argv
 * and collects what was printed. The same-file and conversion tests call the frame directly on
 * paths in a temporary folder. The table tests look tools up and run them by name.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include "tests/support/smf_builder.h"
#include "tests/support/tool_run.h"
#include "tool_table/tool_table.h"
#include "tools/frame/conversion.h"

namespace {

struct Options {
    bool quiet = false;
    std::string level;
};

// The options keep references to o, so o must outlive the interface. The number beside an option
// counts the leading characters, dash included, that a spelling must share: 2 accepts "-q" for
// "-quiet", 3 refuses "-l" for "-level", and 0 asks for the whole word.
tool::Interface testInterface(Options& o, int versionMatch = 2) {
    return {.name = "sqtest",
            .version = "2.1",
            .bannerStream = stdout,
            .usageStream = stderr,
            .usage = {"usage: sqtest [-quiet] [-level n] in out\n", "-quiet\tbe quiet\n"},
            .options = {tool::versionOption(versionMatch),
                        tool::flagOption("-quiet", 2, o.quiet),
                        tool::usageOption("-help", 2),
                        {"-level", 3, tool::OptionKind::Value,
                         [&o](const char* v) {
                             o.level = v;
                             return true;
                         }}},
            .fileArgs = 2};
}

struct Parse {
    tool::Parsed parsed;
    std::string out, err;
};

Parse parse(const tool::Interface& interface, std::vector<std::string> args) {
    args.insert(args.begin(), "sqtest");
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    Parse p;
    StreamCapture capture;
    p.parsed = tool::parseArguments(interface, int(argv.size()), argv.data());
    capture.finish(p.out, p.err);
    return p;
}

const char* kBanner = "sqtest v2.1 by the velutto developers (Jun 27 1999)\n";
// The two usage entries of testInterface, printed one after the other with nothing added between;
// a change there must be made here too.
const char* kUsage = "usage: sqtest [-quiet] [-level n] in out\n-quiet\tbe quiet\n";

TEST(ToolFrame, MatchesOptionsByTheirLeadingCharacters) {
    for (const char* spelling : {"-q", "-qu", "-quiet", "-quietly"}) {
        // New Options for each spelling, or a flag set by "-q" would hide a later spelling that
        // fails to match.
        Options o;
        const Parse p = parse(testInterface(o), {spelling, "a.mid", "b.mid"});
        EXPECT_TRUE(p.parsed.run) << spelling;
        EXPECT_TRUE(o.quiet) << spelling;
    }
    Options o;
    const Parse p = parse(testInterface(o), {"-lev", "7", "a.mid", "b.mid"});
    EXPECT_EQ(o.level, "7");
    EXPECT_EQ(p.parsed.files, (std::vector<const char*>{p.parsed.files[0], p.parsed.files[1]}));
}

TEST(ToolFrame, HandlesVersionUsageAndInvalidOptions) {
    struct Case {
        const char* name;
        std::vector<std::string> args;
        bool run;
        int status;
        std::string out, err;
    };
    // A std::string is needed because the rows join it to literals with +, which two character
    // pointers do not allow.
    const std::string usage = kUsage;
    // The version option lets the run go on when files follow, and alone ends it with 0. A missing
    // value prints the usage with no line about an invalid option, unlike "-l", which is too short
    // to match.
    const Case cases[] = {
        {"version alone", {"-v"}, false, 0, kBanner, ""},
        {"version then files", {"-ver", "a.mid", "b.mid"}, true, 0, kBanner, ""},
        {"unknown option", {"-x", "a.mid", "b.mid"}, false, 1, "", "invalid option -x\n" + usage},
        {"too few files", {"a.mid"}, false, 1, "", usage},
        {"missing value", {"-lev"}, false, 1, "", usage},
        {"too short a prefix", {"-l", "a", "b"}, false, 1, "", "invalid option -l\n" + usage},
        {"help", {"-h", "a.mid", "b.mid"}, false, 1, "", usage},
    };
    for (const Case& c : cases) {
        Options o;
        const Parse p = parse(testInterface(o), c.args);
        EXPECT_EQ(p.parsed.run, c.run) << c.name;
        EXPECT_EQ(p.parsed.status, c.status) << c.name;
        EXPECT_EQ(p.out, c.out) << c.name;
        EXPECT_EQ(p.err, c.err) << c.name;
    }
}

TEST(ToolFrame, CanReportInvalidOptionsElsewhereAndSkipThem) {
    Options o;
    tool::Interface interface = testInterface(o);
    // Just the line naming the option moves to standard output; the usage text keeps its own
    // stream.
    interface.invalidOptionStream = stdout;
    Parse p = parse(interface, {"-x", "a.mid", "b.mid"});
    EXPECT_EQ(p.parsed.status, 1);
    EXPECT_EQ(p.out, "invalid option -x\n");
    EXPECT_EQ(p.err, kUsage);
    // The option is still reported, but the words after it are read, so "-q" takes effect and both
    // files are counted.
    interface.skipUnknownOptions = true;
    p = parse(interface, {"-x", "-q", "a.mid", "b.mid"});
    EXPECT_TRUE(p.parsed.run);
    EXPECT_TRUE(o.quiet);
    EXPECT_EQ(p.out, "invalid option -x\n");
    EXPECT_EQ(p.err, "");
}

TEST(ToolFrame, WholeWordOptionsNeedTheWholeWord) {
    Options o;
    // "-v" no longer matches, so nothing reaches standard output: the complaint and the usage go
    // to standard error.
    EXPECT_FALSE(parse(testInterface(o, 0), {"-v"}).out.size());
    EXPECT_EQ(parse(testInterface(o, 0), {"-version"}).out, kBanner);
}

TEST(ToolFrame, RefusesToConvertAFileOntoItself) {
    TempDir dir;
    const std::string a = SmfBuilder().writeTo(dir.file("a.mid"));
    std::string out, err;
    // sameFile prints its own message, so the results are kept in variables and checked after the
    // capture ends.
    StreamCapture capture;
    const bool same = tool::sameFile(a.c_str(), a.c_str());
    const bool sameThroughDot = tool::sameFile(a.c_str(), (dir.path() + "/./a.mid").c_str());
    const bool different = tool::sameFile(a.c_str(), dir.file("A.mid").c_str());
    capture.finish(out, err);
    EXPECT_TRUE(same);
    EXPECT_TRUE(sameThroughDot);
    EXPECT_FALSE(different);
    EXPECT_EQ(err, "cannot convert midi to same file\ncannot convert midi to same file\n");
}

// A caller that made the output's folder knows no other name of the input
// can lie there; only the names themselves are compared then.
TEST(ToolFrame, OutputsInFreshFoldersAreComparedByNameAlone) {
    TempDir dir;
    const std::string a = SmfBuilder().writeTo(dir.file("a.mid"));
    // A hard link gives one file two unrelated names, so comparing the names cannot find the
    // match.
    ASSERT_EQ(::link(a.c_str(), dir.file("b.mid").c_str()), 0);
    std::string out, err;
    StreamCapture capture;
    bool linkSeen = false, linkSeenInScope = true, nameSeenInScope = false, linkSeenAfter = false;
    linkSeen = tool::sameFile(a.c_str(), dir.file("b.mid").c_str());
    {
        // The object needs a name: it has to live to the end of the block, and an unnamed one
        // would be gone before the next line.
        const tool::OutputsInFreshFolders fresh;
        linkSeenInScope = tool::sameFile(a.c_str(), dir.file("b.mid").c_str());
        nameSeenInScope = tool::sameFile(a.c_str(), a.c_str());
    }
    linkSeenAfter = tool::sameFile(a.c_str(), dir.file("b.mid").c_str());
    capture.finish(out, err);
    EXPECT_TRUE(linkSeen);
    EXPECT_FALSE(linkSeenInScope);
    EXPECT_TRUE(nameSeenInScope);
    EXPECT_TRUE(linkSeenAfter);
}

TEST(ToolFrame, ConvertCompletesTheOutputAfterAReadError) {
    TempDir dir;
    // The second note is cut off inside its data bytes; the error is at its status.
    Bytes bytes =
        SmfBuilder(0, 96).noteOn(0, 60, 100).delta(10).noteOn(0, 62, 100).noEndOfTrack().bytes();
    // Drops the velocity of the second note. The header takes 14 bytes, the track's head 8, the
    // first event 4 and the delta 1, so the note's status lies at 27, the 001B in the message.
    bytes.pop_back();
    writeFile(dir.file("in.mid"), bytes);
    MidiFilter filter(dir.file("in.mid").c_str());
    std::string out, err;
    StreamCapture capture;
    const int status =
        tool::convert(filter, dir.file("in.mid").c_str(), dir.file("out.mid").c_str());
    capture.finish(out, err);
    EXPECT_EQ(status, 0);
    EXPECT_NE(err.find(dir.file("in.mid") + ": midi read error at 001B\n"), std::string::npos)
        << err;
    // The first note and the delta of 10 are kept; the end of track takes the place of the cut
    // note.
    const Bytes expected = SmfBuilder(0, 96).noteOn(0, 60, 100).delta(10).endOfTrack().bytes();
    EXPECT_EQ(hex(readFileBytes(dir.file("out.mid"))), hex(expected));
}

TEST(ToolFrame, ConvertLeavesNoEmptyFileWhenNotEvenAHeaderCanBeRead) {
    TempDir dir;
    writeFile(dir.file("page.mid"), {'<', 'h', 't', 'm', 'l', '>'});
    MidiFilter filter(dir.file("page.mid").c_str());
    std::string out, err;
    StreamCapture capture;
    const int status =
        tool::convert(filter, dir.file("page.mid").c_str(), dir.file("out.mid").c_str());
    capture.finish(out, err);
    EXPECT_EQ(status, 1);
    EXPECT_FALSE(fileExists(dir.file("out.mid")));
    EXPECT_EQ(err, "error: missing midi header MThd\n" + dir.file("page.mid") +
                       ": midi read error at 0000\n");
}

TEST(ToolFrame, ConvertReportsFilesThatCannotBeOpened) {
    TempDir dir;
    // in.mid must exist, so that the second case can fail at its output alone.
    SmfBuilder().writeTo(dir.file("in.mid"));
    struct Case {
        std::string in, out, message;
    };
    const Case cases[] = {
        {dir.file("missing.mid"), dir.file("out.mid"),
         dir.file("missing.mid") + ": No such file or directory\n"},
        {dir.file("in.mid"), dir.file("no/out.mid"),
         dir.file("no/out.mid") + ": No such file or directory\n"},
        {dir.path(), dir.file("out.mid"), dir.path() + ": Is a directory\n"},
    };
    for (const Case& c : cases) {
        // The filter is made before the capture starts, so the message compared below has to come
        // from convert.
        MidiFilter filter(c.in.c_str());
        std::string out, err;
        StreamCapture capture;
        const int status = tool::convert(filter, c.in.c_str(), c.out.c_str());
        capture.finish(out, err);
        EXPECT_EQ(status, 1);
        EXPECT_EQ(err, c.message);
    }
}

TEST(ToolTable, FindsEveryToolByItsName) {
    ASSERT_FALSE(tool::toolTable().empty());
    for (const tool::ToolInfo& info : tool::toolTable()) {
        // Comparing addresses asks for the table's own entry, so two tools with one name would
        // fail here: whichever entry is returned, the other one does not match.
        EXPECT_EQ(tool::findTool(info.name), &info);
        EXPECT_NE(info.main, nullptr);
        // Every tool prints its banner for "-version"; alone, it ends the run
        // with 0, except where the banner is only a line before the usage text.
        const ToolResult r = runTool({info.name, "-version"});
        const bool bannerGoesOn = std::string(info.name) == "sqmend";
        EXPECT_EQ(r.status, bannerGoesOn ? 1 : 0) << info.name;
        EXPECT_NE((r.out + r.err).find(std::string(info.name) + " "), std::string::npos)
            << info.name;
        EXPECT_NE((r.out + r.err).find(info.version), std::string::npos) << info.name;
    }
    EXPECT_EQ(tool::findTool("sqnothing"), nullptr);
}

// Where each tool reports an option it does not have: the message stream,
// standard error, unless the tool's own description names another.
TEST(ToolTable, EveryToolReportsAnInvalidOptionOnItsStream) {
    // A row with a name alone expects the common text on standard error; sqmend differs in wording
    // and sqdump in stream.
    struct Row {
        const char* tool;
        bool onStandardOutput = false;
        const char* text = "invalid option -x\n";
    };
    const Row rows[] = {
        {"sqmerge"},   {"sqsplit"},   {"sqmend", false, "Invalid option -x.\n"},
        {"sqchain"},   {"sqclone"},   {"sqorder"},
        {"sqlabel"},   {"sqnotice"},  {"sqdump", true},
        {"sqbuild"},   {"sqlyric"},   {"sqsing"},
        {"sqslice"},   {"sqramp"},    {"sqshift"},
        {"sqsweep"},   {"sqloosen"},  {"sqlength"},
        {"sqcrop"},    {"sqroute"},   {"sqswap"},
        {"sqsilence"}, {"sqparts"},   {"sqclick"},
        {"sqprime"},   {"sqharmony"},
    };
    // Equal counts, together with the lookup of each name, make a tool added to the table fail
    // here until it gets a row.
    ASSERT_EQ(std::size(rows), tool::toolTable().size());
    TempDir dir;
    for (const Row& row : rows) {
        ASSERT_NE(tool::findTool(row.tool), nullptr) << row.tool;
        // Neither file is written, and the text must open its stream, so the option has to be
        // reported there before any trouble with the files.
        const ToolResult r = runTool({row.tool, "-x", dir.file("a.mid"), dir.file("b.mid")});
        const std::string& reported = row.onStandardOutput ? r.out : r.err;
        const std::string& other = row.onStandardOutput ? r.err : r.out;
        EXPECT_EQ(reported.rfind(row.text, 0), 0u) << row.tool << ": " << reported;
        EXPECT_EQ(other.find(row.text), std::string::npos) << row.tool << ": " << other;
    }
}

}  // namespace
