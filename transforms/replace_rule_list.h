// Ordered note-replacement rules and their ".rpl" text files: one rule a line,
// "channel:note -> channel:note", comments from ";".
#pragma once

#include <cstdint>
#include <vector>

struct ReplaceRule {
    int32_t sourceChannel = -1;  // 0..15
    int32_t sourceNote = -1;     // 0..127
    int32_t targetChannel = -1;  // 0..15
    int32_t targetNote = -1;     // 0..127

    bool operator==(const ReplaceRule&) const = default;
};

class ReplaceRuleList {
public:
    static constexpr int kGrowth = 16;
    static constexpr int kMaxLineLength = 255;

    // files
    bool load(const char* name);
    bool save(const char* name) const;

    // The first rule for channel and note turns both into its targets.
    bool replace(int& channel, int& note) const;

    // editing
    int count() const { return int(rules_.size()); }
    const ReplaceRule* ruleAt(int index) const;
    void append(const ReplaceRule& rule);
    void insert(int index, const ReplaceRule& rule);
    bool replaceAt(int index, const ReplaceRule& rule);
    bool removeAt(int index);
    void clear() { rules_.clear(); }

private:
    void reserveRoom();

    std::vector<ReplaceRule> rules_;
};

// One line of a replacement file, without its line feed; false when the line
// holds no rule.
bool parseReplaceRule(const char* line, ReplaceRule& rule);
