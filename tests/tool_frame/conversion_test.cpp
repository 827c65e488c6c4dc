// The one-in-one-out run of the frame: the order of its steps with hooks
// that say when they run, the tools that use it, and the reader messages
// with their prefixes.
#include "tools/frame/conversion.h"

#include <gtest/gtest.h>

#include <new>

#include "tests/support/karaoke_song.h"
#include "tests/support/smf_builder.h"
#include "tests/support/tool_run.h"

namespace {

// ---- the steps in their order ----------------------------------------------

enum class Build { Filter, None, Throws };

// The defaults let each step pass and build a working filter, so a case names just the field that
// differs.
struct Hooks {
    bool optionsPass = true;
    bool sourcePasses = true;
    Build build = Build::Filter;
    bool ownConversion = false;  // instead of the filter; its status is 7
};

// The status starts at -1, which no case expects, so a run that never set it cannot pass by
// chance.
struct StepRun {
    int status = -1;
    std::string out, err;
    std::string calls;  // the hooks in the order they ran
};

// As the writer writes it, so that a copy gives the same bytes.
const Bytes kSong =
    SmfBuilder(0, 96).runningStatus(true).noteOn(0, 60, 100).delta(96).noteOn(0, 60, 0).bytes();

// "in" and "out" stand for files of the folder; any other name for itself.
StepRun runStep(const TempDir& dir, const Hooks& hooks, const std::vector<std::string>& names) {
    // The hooks below hold references to this function's locals, which works because runConversion
    // is called before it returns.
    StepRun run;
    bool quiet = false;
    // With fileArgs at 0 the parser itself accepts a lone "in" and leaves the count of files to
    // runConversion; that is why the check hook still runs when there are too few.
    const tool::Interface interface = {
        .name = "sqtest",
        .version = "1.0",
        .bannerStream = stdout,
        .usageStream = stdout,
        .usage = {"usage: sqtest [-q] in out\n"},
        .options = {tool::flagOption("-q", 2, quiet)},
        .fileArgs = 0,
    };
    const auto called = [&run](const char* hook) {
        run.calls += run.calls.empty() ? hook : std::string(" ") + hook;
    };
    // Each hook notes its name before it decides anything, so one that refuses or throws still
    // shows in calls as the last that ran.
    tool::Conversion conversion = {
        .checkOptions =
            [&] {
                called("check");
                if (!hooks.optionsPass) std::fputs("options refused\n", stderr);
                return hooks.optionsPass;
            },
        .examineSource =
            [&](const char*) {
                called("source");
                if (!hooks.sourcePasses) std::fputs("source refused\n", stderr);
                return hooks.sourcePasses;
            },
        .buildFilter = [&](const char* source) -> std::unique_ptr<MidiFilter> {
            called("build");
            // The exception has to end inside runConversion, which turns it into status 1 and "out
            // of memory"; if it escaped, the test would fail.
            if (hooks.build == Build::Throws) throw std::bad_alloc();
            if (hooks.build == Build::None) {
                std::fputs("no filter\n", stderr);
                // Returning nullptr here and a unique_ptr below needs the lambda's written return
                // type; a deduced one would not compile.
                return nullptr;
            }
            return std::make_unique<MidiFilter>(source);
        }};
    // When this is set, a run is expected to call own in place of build, and the 7 must come back
    // unchanged as the status. The 7 sets it apart from the 0 and 1 of the other cases.
    if (hooks.ownConversion)
        conversion.ownConversion = [&](const char*, const char*) {
            called("own");
            return 7;
        };
    std::vector<std::string> args{"sqtest"};
    for (const std::string& name : names)
        args.push_back(name == "in" || name == "out" ? dir.file(name + ".mid") : name);
    // The pointers are taken in a second loop, after args has its final size; a push_back that
    // moved the strings would leave earlier pointers dangling.
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    StreamCapture capture;
    run.status = tool::runConversion(interface, int(argv.size()), argv.data(), conversion);
    capture.finish(run.out, run.err);
    return run;
}

TEST(ConversionStep, RunsTheToolsChecksInTheirPlaceAndStopsAtTheFirstRefusal) {
    const std::string usage = "usage: sqtest [-q] in out\n";
    struct Case {
        Hooks hooks;
        std::vector<std::string> args;
        int status;
        std::string out, err;
        std::string calls;  // the hooks that ran, in their order
    };
    // The rows reach further step by step: no arguments stop before the check hook, "-q in" stops
    // after it, "in in" after the source hook, and "in out" goes on to the filter or the own
    // conversion.
    const Case cases[] = {
        {{}, {}, 1, usage, "", ""},
        // The options are checked before the files are counted.
        {{.optionsPass = false}, {"in"}, 1, "", "options refused\n", "check"},
        {{}, {"-q", "in"}, 1, usage, "", "check"},
        {{}, {"in", "in"}, 1, "", tool::kSameFileText, "check source"},
        // The source is examined before the names are compared.
        {{.sourcePasses = false}, {"in", "in"}, 1, "", "source refused\n", "check source"},
        {{.build = Build::None}, {"in", "out"}, 1, "", "no filter\n", "check source build"},
        {{.build = Build::Throws}, {"in", "out"}, 1, "", "out of memory\n", "check source build"},
        {{}, {"in", "out"}, 0, "", "", "check source build"},
        {{.ownConversion = true}, {"in", "out"}, 7, "", "", "check source own"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("hooks run: " + c.calls + "; refusal: " + c.err);
        // A new folder for each case keeps an out.mid written by one from being seen by the next.
        TempDir dir;
        writeFile(dir.file("in.mid"), kSong);
        const StepRun run = runStep(dir, c.hooks, c.args);
        EXPECT_EQ(run.status, c.status);
        EXPECT_EQ(run.out, c.out);
        EXPECT_EQ(run.err, c.err);
        EXPECT_EQ(run.calls, c.calls);
        // Only a conversion through the filter that succeeds leaves an output.
        const bool output = c.status == 0;
        // The own hook returns 7 without writing, so its case expects no output either.
        EXPECT_EQ(fileExists(dir.file("out.mid")), output);
        // Compared after refusals too: with "in in" a late refusal could already have overwritten
        // the source.
        EXPECT_EQ(hex(readFileBytes(dir.file("in.mid"))), hex(kSong));
        if (output) {
            EXPECT_EQ(hex(readFileBytes(dir.file("out.mid"))), hex(kSong));
        }
    }
}

// ---- the tools that use it -------------------------------------------------

struct StepTool {
    const char* name;
    std::vector<std::string> options;  // what the tool needs to run at all
    const char* usage;                 // how its usage text begins
    bool usageOnStandardOutput;
    // Rows that leave this out get the common text; sqlyric gives its own.
    const char* sameFileText = tool::kSameFileText;
};

const StepTool kStepTools[] = {
    {"sqmerge", {}, "usage: sqmerge [-quiet] [-exact] srcfile.mid dstfile.mid\n", false},
    {"sqsplit", {}, "usage: sqsplit srcfile.mid dstfile.mid\n", false},
    {"sqlyric", {}, "sqlyric converts", true, "sqlyric: cannot write output to same file\n"},
    {"sqsing", {}, "sqsing converts a midi file with lyrics", true},
    {"sqslice", {}, "sqslice copies a part of a midi song", false},
    {"sqshift", {"-velocity", "+1"}, "SqShift modifies notes,velocity,volume", true},
    {"sqsweep", {"-channel", "1", "-ctrl", "7"}, "SqSweep adds midi control commands", true},
    {"sqloosen", {}, "SqLoosen humanizes midi songs", true},
    {"sqlength", {}, "sqlength stretches note length\n", true},
    {"sqroute", {}, "SqRoute maps channel numbers\n", false},
    {"sqswap", {}, "sqswap replaces notes and/or their channels\n", true},
    {"sqsilence", {}, "sqsilence mutes tracks or channels\n", false},
    {"sqclick", {}, "sqclick inserts a tact that counts in the tempo\n", false},
    {"sqprime", {}, "sqprime adds a sysex reset commands", true},
};

ToolResult runWith(const StepTool& tool, const std::vector<std::string>& files) {
    std::vector<std::string> argv{tool.name};
    argv.insert(argv.end(), tool.options.begin(), tool.options.end());
    argv.insert(argv.end(), files.begin(), files.end());
    return runTool(argv);
}

// Words enough for sqsing, which looks at them before it compares the names.
Bytes songWithWords() {
    SmfBuilder song(1, 480);
    // The tempo of 500000 microseconds per quarter note, 120 beats a minute, stands in a track
    // ahead of the one with the words.
    song.track().tempo(500000).track();
    addSyllables(song, 5, countedSyllables(30));
    return song.bytes();
}

TEST(ConversionTools, TooFewFilesGetTheUsageTextOnTheToolsUsageStream) {
    TempDir dir;
    writeFile(dir.file("a.mid"), songWithWords());
    for (const StepTool& tool : kStepTools) {
        for (const std::vector<std::string>& files :
             {std::vector<std::string>{dir.file("a.mid")}, std::vector<std::string>{}}) {
            // With no file and no option the tool has no arguments at all.
            const ToolResult r = files.empty() ? runTool({tool.name}) : runWith(tool, files);
            const std::string& usage = tool.usageOnStandardOutput ? r.out : r.err;
            const std::string& other = tool.usageOnStandardOutput ? r.err : r.out;
            EXPECT_EQ(r.status, 1) << tool.name << " " << files.size();
            // rfind with start 0 can match at the beginning alone, so this is a test for a prefix:
            // the usage text may go on after it.
            EXPECT_EQ(usage.rfind(tool.usage, 0), 0u) << tool.name << ": " << usage;
            EXPECT_EQ(other, "") << tool.name;
        }
    }
}

TEST(ConversionTools, TwoNamesOfOneFileAreRefusedAndTheFileStays) {
    TempDir dir;
    const Bytes song = songWithWords();
    writeFile(dir.file("a.mid"), song);
    for (const StepTool& tool : kStepTools) {
        // The second spelling names the same file by another path, so a plain comparison of the
        // two strings would miss it.
        for (const std::string& second : {dir.file("a.mid"), dir.path() + "/./a.mid"}) {
            const ToolResult r = runWith(tool, {dir.file("a.mid"), second});
            EXPECT_EQ(r.status, 1) << tool.name << " " << second;
            EXPECT_EQ(r.err, tool.sameFileText) << tool.name << " " << second;
            // The tools share one a.mid, so it is checked after each run; a tool that opened its
            // output before comparing would have emptied it.
            EXPECT_EQ(hex(readFileBytes(dir.file("a.mid"))), hex(song)) << tool.name;
        }
    }
}

TEST(ConversionTools, AMissingInputIsNamedWithTheSystemsReasonAndLeavesNoOutput) {
    TempDir dir;
    const std::string missing = dir.file("none.mid");
    for (const StepTool& tool : kStepTools) {
        // The two names differ, so the run must get past the check for one file and fail at
        // opening the input.
        const ToolResult r = runWith(tool, {missing, dir.file("out.mid")});
        EXPECT_EQ(r.status, 1) << tool.name;
        EXPECT_EQ(r.err, missing + ": No such file or directory\n") << tool.name;
        EXPECT_EQ(r.out, "") << tool.name;
        EXPECT_FALSE(fileExists(dir.file("out.mid"))) << tool.name;
    }
}

// ---- reader messages with a prefix -----------------------------------------

// The header of a format 0 file with two tracks draws a warning; then an
// error, as the library would report one, must stop the reading.
template <const tool::MessagePrefixes& prefixes>
bool readAfterAnError(const std::string& name) {
    tool::ToolMessages<MidiReader, prefixes> reader(name.c_str(), nullptr);
    // Here true stands for reading that went on, which the test rejects, so a header that fails to
    // read is not mistaken for the stop after the error.
    if (!reader.readHeader()) return true;
    reader.error("stopped here");
    return reader.readTrack(1);
}

TEST(ToolMessages, PrintEachTextBehindItsPrefixAndStopTheReadingAtAnError) {
    TempDir dir;
    const std::string name = dir.file("two.mid");
    writeFile(name, SmfBuilder(0, 96).noteOn(0, 60, 100).track().noteOn(0, 62, 100).bytes());
    struct Case {
        const char* prefixes;
        // Each prefix set is a template argument, so each instantiation is a plain function and
        // fits this pointer.
        bool (*read)(const std::string&);
        std::string out, err;
    };
    // The common prefixes put both messages on standard output; the other two sets put the error
    // there and leave the warning on standard error.
    const Case cases[] = {
        {"common", readAfterAnError<tool::kCommonPrefixes>,
         "Warning: wrong midi type\nError: stopped here\n", ""},
        {"lower-case error", readAfterAnError<tool::kLowerCaseError>, "error: stopped here\n",
         "warning: wrong midi type\n"},
        {"commented error", readAfterAnError<tool::kCommentedError>, "// error: stopped here\n",
         "warning: wrong midi type\n"},
    };
    for (const Case& c : cases) {
        std::string out, err;
        StreamCapture capture;
        const bool readOn = c.read(name);
        capture.finish(out, err);
        // The checks wait until finish has ended the capture, because a failure reported earlier
        // would be written into the captured output.
        EXPECT_FALSE(readOn) << c.prefixes;
        EXPECT_EQ(out, c.out) << c.prefixes;
        EXPECT_EQ(err, c.err) << c.prefixes;
    }
}

}  // namespace
