// The shell completion of velutto-tool as the shells run it: every tool and
// command by name, each one's options as its usage text gives them, and the
// files each one reads.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "cli/commands.h"
#include "tests/install/install_support.h"
#include "tests/support/process.h"
#include "tests/support/tool_run.h"
#include "tool_table/tool_table.h"

namespace {

using Words = std::set<std::string>;

// As a set, the result ignores order and repeats. Skipping empty lines matters for bash: printf
// prints one blank line when there are no offers, which thus becomes an empty set.
Words linesOf(const std::string& text) {
    Words words;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);)
        if (!line.empty()) words.insert(line);
    return words;
}

// What bash offers for the last of the words, in the given folder.
Words bashOffers(const std::vector<std::string>& words, const std::string& folder = "") {
    std::vector<std::string> argv = {
        "bash",
        "--norc",
        "--noprofile",
        "-c",
        "source \"$1\"; shift; COMP_WORDS=(\"$@\"); COMP_CWORD=$(($# - 1)); _velutto_tool; "
        "printf '%s\\n' \"${COMPREPLY[@]}\"",
        "bash",
        installed("share/bash-completion/completions/velutto-tool")};
    // After -c and its script, bash takes "bash" as $0 and the completion file as $1; the shift
    // drops that file, so the words remain. For velutto-tool, sqmerge and "" the count is 3 and
    // COMP_CWORD is 2, the index of the last word.
    argv.insert(argv.end(), words.begin(), words.end());
    const ProcessResult run = runProcess(argv, {}, folder);
    EXPECT_EQ(run.status, 0) << run.err;
    return linesOf(run.out);
}

// What zsh's completion would add for the last of the words, with the
// completion system's functions standing in: compadd prints its words,
// _describe the names of its list, _files its arguments.
std::string zshOffers(const std::vector<std::string>& words) {
    std::string list;
    // The single quotes keep blanks and empty words intact; a word that contains a single quote
    // itself would break the script.
    for (const std::string& word : words) list += " '" + word + "'";
    const std::string script =
        "compadd() { shift; print -rl -- \"$@\"; }\n"
        "_describe() { print -rl -- \"${(@)${(@P)4}%%:*}\"; }\n"
        "_files() { print -r -- \"_files $*\"; }\n"
        "words=(" +
        list +
        ")\nCURRENT=${#words}\nPREFIX=${words[-1]}\n"
        "source \"$1\"\n";
    // The option -f skips the user's startup files, which could otherwise change what is offered.
    const ProcessResult run = runProcess({"zsh", "-f", "-c", script, "zsh",
                                          installed("share/zsh/vendor-completions/_velutto-tool")});
    EXPECT_EQ(run.status, 0) << run.err;
    return run.out;
}

// Checks in one direction only: offers beyond the expected ones are allowed.
void expectAll(const Words& offered, const std::vector<std::string>& expected,
               const std::string& what) {
    for (const std::string& word : expected)
        EXPECT_EQ(offered.count(word), 1u) << what << ": " << word << " not offered";
}

TEST(BashCompletion, OffersEveryToolAndCommandByName) {
    const std::vector<std::string> names = toolAndCommandNames();
    expectAll(bashOffers({"velutto-tool", ""}), names, "first word");
    expectAll(bashOffers({"velutto-tool", "--"}), {"--list", "--version", "--help"}, "--");
    Words startingSqm;
    for (const std::string& name : names)
        if (name.rfind("sqm", 0) == 0) startingSqm.insert(name);
    // Compared as whole sets, so a name that does not begin with the typed letters fails the test
    // too.
    EXPECT_EQ(bashOffers({"velutto-tool", "sqm"}), startingSqm);
}

TEST(BashCompletion, OffersEachToolAndCommandTheOptionsOfItsUsage) {
    for (const tool::ToolInfo& info : tool::toolTable()) {
        std::vector<std::string> options = optionsOf(usageText(info.name));
        // Expected of each tool in the table, whether or not its usage text names it; the commands
        // below are held to their usage alone.
        options.push_back("-version");
        expectAll(bashOffers({"velutto-tool", info.name, "-"}), options, info.name);
    }
    for (const cli::Command& command : cli::commandTable())
        expectAll(bashOffers({"velutto-tool", command.name, "-"}), optionsOf(command.usage),
                  command.name);
}

TEST(BashCompletion, OffersTheFilesEachToolReadsAndFolders) {
    TempDir dir;
    // b.MIDI tests that the case of an ending does not matter, "h i.mid" that a name with a blank
    // stays one word, and j.doc must never be offered.
    for (const char* name :
         {"a.mid", "b.MIDI", "c.kar", "d.rmi", "e.txt", "f.wav", "g.rpl", "h i.mid", "j.doc"})
        std::ofstream(dir.file(name)) << "x";
    std::filesystem::create_directory(dir.file("songs"));
    const Words songs = {"a.mid", "b.MIDI", "c.kar", "d.rmi", "h i.mid", "songs"};
    // Works on a copy of the common set, so a file added for one tool does not show up for the
    // next.
    auto with = [&](const std::string& file) {
        Words words = songs;
        words.insert(file);
        return words;
    };
    struct Case {
        std::vector<std::string> words;
        // The exact set: a missing file and a surplus one both fail. Folders are part of it so
        // that the user can descend into them.
        Words offered;
    } const cases[] = {
        {{"sqmerge", ""}, songs},
        {{"sqmerge", "-quiet", ""}, songs},
        {{"sqbuild", ""}, with("e.txt")},
        {{"sqdump", "a.mid", ""}, with("e.txt")},
        {{"sqswap", "-repl", ""}, with("g.rpl")},
        {{"render", ""}, with("f.wav")},
        {{"play", ""}, songs},
        {{"batch", ""}, {"songs"}},
        {{"sqmerge", "h"}, {"h i.mid"}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> words = {"velutto-tool"};
        words.insert(words.end(), c.words.begin(), c.words.end());
        // The folder is the working directory of the shell, which is why the expected names have
        // no path.
        EXPECT_EQ(bashOffers(words, dir.path()), c.offered) << c.words.front();
    }
}

TEST(ZshCompletion, OffersEveryToolByNameEachItsOptionsAndItsFiles) {
    expectAll(linesOf(zshOffers({"velutto-tool", ""})), toolAndCommandNames(), "first word");
    for (const tool::ToolInfo& info : tool::toolTable())
        expectAll(linesOf(zshOffers({"velutto-tool", info.name, "-"})),
                  optionsOf(usageText(info.name)), info.name);
    EXPECT_EQ(zshOffers({"velutto-tool", "sqmerge", ""}),
              "_files -g *.(#i)(mid|midi|kar|rmi)(-.)\n");
    EXPECT_EQ(zshOffers({"velutto-tool", "sqbuild", ""}),
              "_files -g *.(#i)(txt|mid|midi|kar|rmi)(-.)\n");
    // With -/ only folders are offered, as in the bash case for batch.
    EXPECT_EQ(zshOffers({"velutto-tool", "batch", ""}), "_files -/\n");
}

}  // namespace
