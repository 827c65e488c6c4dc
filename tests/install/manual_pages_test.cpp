// The manual pages velutto(1) and velutto-tool(1): rendered without a
// warning, and naming every tool of the table with every option its usage
// text offers, and every command with its options and what it does.
#include <gtest/gtest.h>

#include <cctype>
#include <sstream>

#include "cli/commands.h"
#include "tests/install/install_support.h"
#include "tests/support/process.h"
#include "tool_table/tool_table.h"

namespace {

// Reads the page before compression. Most tests here work on it, and
// TheInstalledPagesAreTheBuildsCompressed ties it to the installed one.
std::string builtPage(const std::string& page) {
    return readText(std::string(VELUTTO_BUILD_DIR) + "/man/" + page);
}

// The words of roff source as the reader sees them: escapes resolved, fonts dropped.
std::string plain(const std::string& roff) {
    std::string text;
    for (size_t at = 0; at < roff.size(); ++at) {
        // Ordinary characters pass unchanged, and so does a backslash at the very end, which has
        // no letter after it to read.
        if (roff[at] != '\\' || at + 1 == roff.size()) {
            text += roff[at];
            continue;
        }
        // Steps onto the letter after the backslash, and the loop then steps past it.
        // "\fB\-quiet\fR" becomes "-quiet": both font changes go and the escaped hyphen turns
        // plain. Font names are taken as one letter, so a page has to write \fB and not \f(CW or
        // \f[B]. The zero-width \& and \: vanish, and an escape not listed here is kept as
        // written.
        const char escape = roff[++at];
        if (escape == '-')
            text += '-';
        else if (escape == 'e')
            text += '\\';
        else if (escape == 'f')
            ++at;  // a font change: one more letter
        else if (escape != '&' && escape != ':')
            text += {'\\', escape};
    }
    return text;
}

// The lines of a ".SS name" section up to the next section.
std::string section(const std::string& roff, const std::string& name) {
    std::istringstream lines(roff);
    std::string body;
    bool inside = false;
    for (std::string line; std::getline(lines, line);) {
        // A section ends at the next heading of either level, so the last tool's text does not run
        // on into the following .SH part.
        const bool heading = line.rfind(".SS ", 0) == 0 || line.rfind(".SH ", 0) == 0;
        if (heading && inside) break;
        if (inside) body += line + "\n";
        // Tested after the line was offered to the body, so the heading itself is left out. The
        // line must match exactly. With no such heading the result is "", which the callers treat
        // as a missing section.
        if (line == ".SS " + name) inside = true;
    }
    return body;
}

bool isWordCharacter(char c) {
    // The cast is needed because isalnum is undefined for negative values, which bytes beyond
    // ASCII can be as plain char. The hyphen counts as part of a word, so a name is not found
    // inside a longer hyphenated one.
    return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_';
}

bool containsWord(const std::string& text, const std::string& word) {
    // A hit inside a longer word does not end the search, since the word may stand alone further
    // on. Looking for "-q" in "-quiet -q" rejects position 0, where "u" follows, and accepts
    // position 7.
    for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) {
        // A word that begins with a hyphen brings its own boundary, so what stands before it does
        // not matter; its end is still checked.
        const bool startsWord = at == 0 || !isWordCharacter(text[at - 1]) || word[0] == '-';
        const size_t end = at + word.size();
        if (startsWord && (end == text.size() || !isWordCharacter(text[end]))) return true;
    }
    return false;
}

TEST(ManualPages, TheInstalledPagesAreTheBuildsCompressed) {
    std::vector<std::string> pages = {"velutto-tool.1"};
    if (VELUTTO_WINDOW_PROGRAM) pages.push_back("velutto.1");
    for (const std::string& page : pages) {
        const ProcessResult unpacked =
            runProcess({"gzip", "-dc", installed("share/man/man1/" + page + ".gz")});
        ASSERT_EQ(unpacked.status, 0) << page << ": " << unpacked.err;
        // Byte for byte, so whatever the other tests find in the build's page holds for the
        // installed one as well.
        EXPECT_EQ(unpacked.out, builtPage(page)) << page;
    }
}

TEST(ManualPages, RenderWithoutAWarning) {
    std::vector<std::string> pages = {"velutto-tool.1"};
    if (VELUTTO_WINDOW_PROGRAM) pages.push_back("velutto.1");
    for (const std::string& page : pages) {
        // The fixed width keeps line-breaking warnings from depending on the terminal, and cat as
        // pager keeps man from waiting for a key. The warnings arrive on the error output, which
        // has to stay empty.
        const ProcessResult man =
            runProcess({"man", "--warnings", "-l", installed("share/man/man1/" + page + ".gz")},
                       {"MANWIDTH=80", "MANPAGER=cat", "PAGER=cat"});
        EXPECT_EQ(man.status, 0) << page << ": " << man.err;
        EXPECT_EQ(man.err, "") << page;
        EXPECT_NE(man.out.find("NAME"), std::string::npos) << page;
        // groff reads the page directly with every warning turned on by -ww; -z drops the
        // formatted output, leaving only the messages.
        const ProcessResult groff = runProcess(
            {"groff", "-man", "-ww", "-z", std::string(VELUTTO_BUILD_DIR) + "/man/" + page});
        EXPECT_EQ(groff.status, 0) << page;
        EXPECT_EQ(groff.err, "") << page;
    }
}

TEST(ManualPages, TheToolPageGivesEveryToolWithEachOptionOfItsUsage) {
    const std::string page = builtPage("velutto-tool.1");
    for (const tool::ToolInfo& info : tool::toolTable()) {
        const std::string text = plain(section(page, info.name));
        ASSERT_NE(text, "") << "no section for " << info.name;
        // Line breaks are kept in the section's text, so a tool's description has to stand
        // unbroken on one line of the page.
        EXPECT_NE(text.find(info.description), std::string::npos) << info.name;
        // The options come from what the tool prints now, so an option added to its usage text
        // fails here until the page has it too.
        const std::vector<std::string> options = optionsOf(usageText(info.name));
        for (const std::string& option : options)
            EXPECT_TRUE(containsWord(text, option)) << info.name << " " << option;
    }
}

TEST(ManualPages, TheToolPageGivesEveryCommandWithItsOptionsAndWhatItDoes) {
    const std::string page = builtPage("velutto-tool.1");
    for (const cli::Command& command : cli::commandTable()) {
        const std::string text = plain(section(page, command.name));
        const std::string usage = std::string("usage: velutto-tool ") + command.usage + "\n";
        // The usage must appear exactly as the command table has it, up to the end of its line.
        // Its position is used again below to cut it out.
        const size_t at = text.find(usage);
        ASSERT_NE(at, std::string::npos) << command.name << ":\n" << text;
        for (const std::string& option : optionsOf(command.usage))
            EXPECT_TRUE(containsWord(text, option)) << command.name << " " << option;
        // Beyond the usage line, a description (man/commands/NAME.roff).
        std::string rest = text.substr(0, at) + text.substr(at + usage.size());
        // Line ends are taken out so that blank lines do not count as description. At least 41
        // other characters must remain.
        std::erase(rest, '\n');
        EXPECT_GT(rest.size(), 40u) << command.name << " is not described";
    }
}

TEST(ManualPages, TheToolPageTellsStatusesFilesEnvironmentAndExamples) {
    const std::string page = builtPage("velutto-tool.1");
    for (const std::string heading :
         {"NAME", "SYNOPSIS", "DESCRIPTION", "OPTIONS", "TOOLS", "COMMANDS", "EXIT STATUS", "FILES",
          "ENVIRONMENT", "EXAMPLES", "SEE ALSO"})
        EXPECT_NE(page.find("\n.SH " + heading + "\n"), std::string::npos) << heading;
    // Each command, and the mute tool the window program's dialog runs, by example.
    const std::string examples = plain(page.substr(page.find(".SH EXAMPLES")));
    // Looked up together with the program's name, because a command's bare name could also turn up
    // as an ordinary word.
    for (const cli::Command& command : cli::commandTable())
        EXPECT_TRUE(containsWord(examples, std::string("velutto-tool ") + command.name))
            << command.name;
    EXPECT_TRUE(containsWord(examples, "velutto-tool sqsilence"));
}

TEST(ManualPages, TheWindowProgramsPageNamesEveryTool) {
    if (!VELUTTO_WINDOW_PROGRAM) GTEST_SKIP() << "no window program in this build";
    const std::string page = builtPage("velutto.1");
    // The tool names are sought in the resolved text, where font changes cannot cut into them; the
    // headings below need the page's source, where .SH lines are compared whole.
    const std::string text = plain(page);
    for (const tool::ToolInfo& info : tool::toolTable())
        EXPECT_TRUE(containsWord(text, info.name)) << info.name;
    for (const std::string heading :
         {"NAME", "SYNOPSIS", "DESCRIPTION", "OPTIONS", "FILES", "ENVIRONMENT", "SEE ALSO"})
        EXPECT_NE(page.find("\n.SH " + heading + "\n"), std::string::npos) << heading;
}

}  // namespace
