// sqswap: gives notes another channel and note number by the rules of
// replacement files.
#include <cstdio>
#include <memory>

#include "smf/midi_filter.h"
#include "tools/frame/conversion.h"
#include "transforms/replace_rule_list.h"

namespace sqswap {
namespace {

// Rewrites the channel and note of note-ons and note-offs and then hands them to MidiFilter.
// Programs, controllers and other channel events are not overridden here, so a note moved to
// another channel does not bring its instrument along.
class SwapFilter : public tool::ToolMessages<MidiFilter, tool::kLowerCaseError> {
public:
    SwapFilter(const char* name, const ReplaceRuleList& rules) : ToolMessages(name), rules_(rules) {
        setOptions(OPT_PLAIN_SYSEX);
    }
    // The result of a rule is not matched again, so two rules can swap two notes.
    void noteOn(int channel, int note, int velocity) override {
        rules_.replace(channel, note);
        MidiFilter::noteOn(channel, note, velocity);
    }
    void noteOff(int channel, int note, int velocity) override {
        // Must use the same rules as noteOn(). Otherwise the note-off would go to another key or
        // channel and the replaced note would sound on.
        rules_.replace(channel, note);
        MidiFilter::noteOff(channel, note, velocity);
    }

private:
    // Owned by tool_main and shared by all filters built there, which read it without changing it.
    const ReplaceRuleList& rules_;
};

bool loadRules(ReplaceRuleList& rules, const char* name) {
    if (!rules.load(name))
        std::fprintf(stderr, "could not load replacement definitions from %s\n", name);
    // True also after a failed load, so the message is the only sign of it here.
    return true;
}

}  // namespace

int tool_main(int argc, char** argv) {
    ReplaceRuleList rules;
    const tool::Interface interface = {
        .name = "sqswap",
        .version = "1.0",
        .bannerStream = stderr,
        .usageStream = stdout,
        .usage = {"sqswap replaces notes and/or their channels\n",
                  "usage: sqswap [-repl file.rpl] file.mid replfile.mid\n",
                  "-repl file.rpl\tload patch from file.rpl (default is sqswap.rpl)\n"},
        .options = {tool::versionOption(2),
                    {"-repl", 2, tool::OptionKind::Value,
                     [&rules](const char* name) { return loadRules(rules, name); }}},
        .fileArgs = 2};
    const auto buildFilter = [&rules](const char* source) {
        auto filter = std::make_unique<SwapFilter>(source, rules);
        // Given for an opened source alone. The builder for single tracks omits the warning, which
        // would otherwise be repeated with every filter it makes.
        if (filter->isOpen() && rules.count() == 0)
            std::fputs("Warning: no replacements defined, use option -repl\n", stderr);
        return filter;
    };
    const auto buildTrackFilter = [&rules](const char* source) {
        return std::make_unique<SwapFilter>(source, rules);
    };
    return tool::runConversion(interface, argc, argv,
                               {.buildFilter = buildFilter, .buildTrackFilter = buildTrackFilter});
}

}  // namespace sqswap
