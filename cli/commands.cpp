#include "cli/commands.h"

namespace cli {

namespace {
// One row per command; each lives in a file of its own in cli/.
constexpr Command kCommands[] = {
    {"", "", nullptr},  // placeholder until the first command arrives
};
}  // namespace

std::span<const Command> commandTable() {
    return std::span<const Command>(kCommands).subspan(1);
}

const Command* findCommand(std::string_view name) {
    for (const Command& command : commandTable())
        if (name == command.name) return &command;
    return nullptr;
}

}  // namespace cli
