// sqswap: gives notes another channel and note number by the rules of
// replacement files.
#include <cstdio>

#include "smf/midi_filter.h"
#include "tools/frame/tool_frame.h"
#include "transforms/replace_rule_list.h"

namespace sqswap {
namespace {

class SwapFilter : public MidiFilter {
public:
    SwapFilter(const char* name, const ReplaceRuleList& rules) : MidiFilter(name), rules_(rules) {
        setOptions(OPT_PLAIN_SYSEX);
    }
    void error(const char* message) override {
        std::fprintf(stdout, "error: %s\n", message);
        setAbort();
    }
    // The result of a rule is not matched again, so two rules can swap two notes.
    void noteOn(int channel, int note, int velocity) override {
        rules_.replace(channel, note);
        MidiFilter::noteOn(channel, note, velocity);
    }
    void noteOff(int channel, int note, int velocity) override {
        rules_.replace(channel, note);
        MidiFilter::noteOff(channel, note, velocity);
    }

private:
    const ReplaceRuleList& rules_;
};

bool loadRules(ReplaceRuleList& rules, const char* name) {
    if (!rules.load(name))
        std::fprintf(stderr, "could not load replacement definitions from %s\n", name);
    return true;
}

}  // namespace

int tool_main(int argc, char** argv) {
    ReplaceRuleList rules;
    const tool::Spec spec{"sqswap",
                          "1.0",
                          false,
                          stderr,
                          stdout,
                          {"sqswap replaces notes and/or their channels\n",
                           "usage: sqswap [-repl file.rpl] file.mid replfile.mid\n",
                           "-repl file.rpl\tload patch from file.rpl (default is sqswap.rpl)\n"},
                          {tool::versionOption(2),
                           {"-repl", 2, tool::OptionKind::Value,
                            [&rules](const char* name) { return loadRules(rules, name); }}},
                          2};
    const tool::Parsed args = tool::parseArguments(spec, argc, argv);
    if (!args.run) return args.status;
    const char* source = args.files[0];
    const char* destination = args.files[1];
    if (tool::sameFile(source, destination)) return 1;

    SwapFilter filter(source, rules);
    if (filter.isOpen() && rules.count() == 0)
        std::fputs("Warning: no replacements defined, use option -repl\n", stderr);
    return tool::convert(filter, source, destination);
}

}  // namespace sqswap
