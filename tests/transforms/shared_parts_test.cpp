// The pieces the transforms share: the range argument, options that read
// their own arguments, and the banners of the tools.
#include <gtest/gtest.h>

#include <cstdio>

#include "tests/support/tool_run.h"
#include "tools/frame/range_argument.h"
#include "tools/frame/tool_frame.h"

namespace {

TEST(RangeArgument, ReadsOneNumberOrARangeWithinBounds) {
    struct Case {
        const char* text;
        bool ok;
        uint32_t first, last;
        std::string message;
    };
    // Reading stops at the first character that does not fit, so "7x" is 7 and "3-" is 3 alone.
    // The bounds are checked before the order, and 99999999999, which exceeds 32 bits, must be
    // reported rather than wrapped. Messages repeat the argument as it was typed.
    const Case cases[] = {
        {"5", true, 5, 5, ""},
        {"2-3", true, 2, 3, ""},
        {"4-4", true, 4, 4, ""},
        {"1-16", true, 1, 16, ""},
        {"7x", true, 7, 7, ""},
        {"3-", true, 3, 3, ""},
        {"0", false, 0, 0, "0 out of range 1-16\n"},
        {"15-17", false, 0, 0, "15-17 out of range 1-16\n"},
        {"99999999999", false, 0, 0, "99999999999 out of range 1-16\n"},
        {"-2", false, 0, 0, "-2 out of range 1-16\n"},
        {"9-3", false, 0, 0, "9-3: first number of range must be less than second one\n"},
        {"x", false, 0, 0, "x: number or range expected (1-16)\n"},
        {"", false, 0, 0, ": number or range expected (1-16)\n"},
    };
    for (const Case& c : cases) {
        FILE* messages = std::tmpfile();
        tool::Range range;
        EXPECT_EQ(tool::parseRangeArgument(c.text, 1, 16, range, messages), c.ok) << c.text;
        // Going from writing to reading on one stream needs a repositioning in between, and the
        // reading has to start at the first message.
        std::rewind(messages);
        // The zeroed buffer and the read of at most 127 bytes keep the text terminated. For
        // accepted arguments the expected message is empty, so the comparison also proves that
        // nothing was printed.
        char text[128] = {};
        std::fread(text, 1, sizeof text - 1, messages);
        std::fclose(messages);
        EXPECT_EQ(std::string(text), c.message) << c.text;
        if (c.ok) {
            EXPECT_EQ(range.first, c.first) << c.text;
            EXPECT_EQ(range.last, c.last) << c.text;
        }
    }
}

// A tool frame with one option of every kind, to see how arguments are taken.
struct Parse {
    // A copied Parse would have file names that still point into the strings of the original, so
    // each object is used where it was made.
    std::vector<std::string> args;  // the parsed file names point into them
    // What the option callbacks were given, in the order of their calls.
    std::vector<std::string> seen;
    tool::Parsed parsed;
    std::string out, err;

    explicit Parse(std::vector<std::string> arguments) : args(std::move(arguments)) {
        const tool::Interface interface = {
            .name = "sqtest",
            .version = "1.0",
            .bannerStream = stdout,
            .usageStream = stdout,
            .usage = {"usage\n"},
            .options = {tool::argumentsOption("-numbers", 2,
                                              [this](tool::Rest rest) {
                                                  // Takes the words that start with a digit up to the
                                                  // first that does not: from "1 22 -later a.mid" it
                                                  // takes two. The count is tested first because rest
                                                  // may end before such a word comes.
                                                  tool::Taken taken;
                                                  while (taken.count < int(rest.size()) &&
                                                         tool::startsWithDigit(rest[taken.count]))
                                                      seen.push_back(rest[taken.count++]);
                                                  // Set only when no number followed. The next
                                                  // argument is then matched against the options
                                                  // listed after this one, here -fail and -later, and
                                                  // is no longer accepted as a file name.
                                                  taken.nextAmongLater = taken.count == 0;
                                                  return taken;
                                              }),
                        tool::argumentsOption("-fail", 2,
                                              [](tool::Rest) {
                                                  tool::Taken taken;
                                                  // Both flags together stop the run with status 1 and
                                                  // print the usage text.
                                                  taken.fail = taken.usage = true;
                                                  return taken;
                                              }),
                        {"-later", 2, tool::OptionKind::Flag,
                         [this](const char*) {
                             seen.push_back("later");
                             return true;
                         }}},
            .fileArgs = 0};
        // The parser expects the program name as the first argument. It has to go in before the
        // pointers are collected, because inserting moves the strings and would leave earlier
        // pointers dangling.
        args.insert(args.begin(), "sqtest");
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        StreamCapture capture;
        parsed = tool::parseArguments(interface, int(argv.size()), argv.data());
        capture.finish(out, err);
    }
};

TEST(ToolFrameArguments, OptionsTakeWhatTheyNeed) {
    // The abbreviation -n stands for -numbers. Its callback stops at -later, which then runs as an
    // option of its own, and a.mid is left as a file.
    Parse numbers({"-n", "1", "22", "-later", "a.mid"});
    EXPECT_EQ(numbers.seen, (std::vector<std::string>{"1", "22", "later"}));
    ASSERT_TRUE(numbers.parsed.run);
    ASSERT_EQ(numbers.parsed.files.size(), 1u);
    EXPECT_STREQ(numbers.parsed.files[0], "a.mid");

    // Taking nothing, the next argument is tried against the later options only.
    Parse later({"-n", "-later", "a.mid"});
    EXPECT_EQ(later.seen, std::vector<std::string>{"later"});
    EXPECT_TRUE(later.parsed.run);
    // An option does not come later than itself, so the second -numbers is refused although its
    // name is known.
    Parse earlier({"-n", "-numbers"});
    EXPECT_FALSE(earlier.parsed.run);
    EXPECT_EQ(earlier.parsed.status, 1);
    EXPECT_EQ(earlier.err, "invalid option -numbers\n");
    EXPECT_EQ(earlier.out, "usage\n");
    Parse file({"-n", "a.mid"});
    EXPECT_EQ(file.err, "invalid option a.mid\n");
    EXPECT_EQ(file.out, "usage\n");

    Parse failed({"-fail", "x"});
    EXPECT_FALSE(failed.parsed.run);
    EXPECT_EQ(failed.parsed.status, 1);
    EXPECT_EQ(failed.out, "usage\n");
}

TEST(TransformTools, PrintTheirBannersOnTheMessageStream) {
    struct Case {
        const char* tool;
        const char* option;
        const char* banner;
    };
    // The blank that ends each banner text closes the version number, so v1.5 does not match a
    // longer one such as v1.51.
    const Case cases[] = {
        {"sqslice", "-v", "sqslice v1.5 "},    {"sqramp", "-v", "sqramp v1.4 "},
        {"sqshift", "-ver", "sqshift v1.5 "},  {"sqsweep", "-ver", "sqsweep v1.0 "},
        {"sqloosen", "-ver", "sqloosen 1.0 "}, {"sqlength", "-v", "sqlength 1.0 "},
        {"sqcrop", "-v", "sqcrop v1.2 "},
    };
    for (const Case& c : cases) {
        const ToolResult r = runTool({c.tool, c.option});
        EXPECT_EQ(r.status, 0) << c.tool;
        // Searching backwards from position 0 can match only at the start, so this tests the
        // beginning of the message and not just whether it holds the banner.
        EXPECT_EQ(r.err.rfind(c.banner, 0), 0u) << c.tool << ": " << r.err;
        EXPECT_TRUE(r.err.ends_with("(Jun 27 1999)\n")) << r.err;
        EXPECT_EQ(r.out, "") << c.tool;
    }
}

}  // namespace
