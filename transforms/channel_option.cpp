/*
 * Reads one channel or a range, checks it and marks the channels in the caller's choice.
 */
#include "transforms/channel_option.h"

#include "tools/frame/range_argument.h"

tool::Taken takeChannelOption(tool::Rest rest, ChannelChoice& choice, FILE* messages) {
    tool::Taken taken;
    const char* value = rest.empty() ? nullptr : rest[0];
    tool::Range range;
    bool pair = false;
    const bool read = value && tool::readRangeText(value, range, &pair);
    if (!read || (!pair && !tool::startsWithDigit(value))) {
        std::fputs("option -channel expects channel number 1-16\n", messages);
        taken.count = value ? 1 : 0;
        taken.fail = taken.usage = true;
        return taken;
    }
    // From here on the value is consumed and the run goes on, even if the value is rejected with a
    // message.
    taken.count = 1;
    if (range.first < 1 || range.last > 16) {
        std::fprintf(messages, "channel number %s out of range 1-16\n", value);
    } else if (range.last < range.first) {
        std::fprintf(messages, "%s: first channel number must be less than second one\n", value);
    } else {
        // The checks above keep the index within 0..15: "2-4" sets chosen[1] to chosen[3] and adds
        // 3 to count.
        for (uint32_t c = range.first; c <= range.last; ++c) choice.chosen[c - 1] = true;
        choice.count += int(range.last - range.first + 1);
    }
    return taken;
}
