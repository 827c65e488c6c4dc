/*
 * Reads, writes and applies rules that replace one channel and note by another. Loading cuts each
 * line at its comment and hands it to parseReplaceRule, which builds on small readers that advance
 * a shared text pointer. In the text channels run from 1 to 16, in memory from 0 to 15; parsing
 * and saving do the conversion. The order of the rules matters, because replace takes the first
 * one that fits.
 */
#include "transforms/replace_rule_list.h"

#include <cctype>
#include <cstdio>
#include <cstring>

namespace {

// The cast is needed because isspace is undefined for negative values, which a plain char above
// 127 may have.
bool isBlank(char c) {
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

void skipBlanks(const char*& p) {
    while (isBlank(*p)) ++p;
}

int digitValue(char c, int base) {
    int value = -1;
    if (c >= '0' && c <= '9')
        value = c - '0';
    else if (c >= 'a' && c <= 'f')
        value = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F')
        value = c - 'A' + 10;
    // Rejects digits too large for the base: "a" is 10 in base 16 but no digit in base 10.
    return value < base ? value : -1;
}

// A decimal number, or a hexadecimal one after "$", "0x" or "0X", after
// optional blanks. Saturates, so that an absurd number fails the range check.
bool readNumber(const char*& p, int32_t& value) {
    skipBlanks(p);
    int base = 10;
    if (*p == '$') {
        base = 16;
        ++p;
    } else if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
        base = 16;
        p += 2;
    }
    // At least one digit is required, so a lone "$" or "0x" fails.
    if (digitValue(*p, base) < 0) return false;
    value = 0;
    // Once above 65535 the value stops growing while the digits are still consumed: 99999999 stays
    // at 99999. The largest possible result, 1048575, cannot overflow.
    for (int d; (d = digitValue(*p, base)) >= 0; ++p)
        value = value > 0xFFFF ? value : value * base + d;
    return true;
}

// Blanks before the token are skipped even if the token then does not match.
bool expect(const char*& p, const char* token) {
    skipBlanks(p);
    const size_t n = std::strlen(token);
    if (std::strncmp(p, token, n) != 0) return false;
    p += n;
    return true;
}

bool readVoice(const char*& p, int32_t& channel, int32_t& note) {
    return readNumber(p, channel) && expect(p, ":") && readNumber(p, note) && channel >= 1 &&
           channel <= 16 && note >= 0 && note <= 127;
}

// Reads one line of at most kMaxLineLength characters, carriage returns left
// out. A longer line is cut; the cut is harmless only inside a comment, so a
// longer line without ";" before the cut comes back empty. False at the end
// of the file.
bool readLine(FILE* file, char (&line)[ReplaceRuleList::kMaxLineLength + 1]) {
    int c = std::fgetc(file);
    // Only an end of file before any character ends the reading, so a last line without a newline
    // still counts.
    if (c == EOF) return false;
    size_t length = 0;
    bool cut = false;
    for (; c != EOF && c != '\n'; c = std::fgetc(file)) {
        if (c == '\r') continue;
        if (length < ReplaceRuleList::kMaxLineLength)
            line[length++] = char(c);
        else
            cut = true;
    }
    line[length] = '\0';
    if (cut && !std::memchr(line, ';', length)) line[0] = '\0';
    return true;
}

}  // namespace

// The line " 10:36 -> 2:$28" gives source channel 9, note 36 and target channel 1, note 40. Text
// behind the second note is ignored, and on failure the caller's rule stays untouched.
bool parseReplaceRule(const char* line, ReplaceRule& rule) {
    const char* p = line;
    ReplaceRule parsed;
    if (!readVoice(p, parsed.sourceChannel, parsed.sourceNote) || !expect(p, "->") ||
        !readVoice(p, parsed.targetChannel, parsed.targetNote))
        return false;
    --parsed.sourceChannel;
    --parsed.targetChannel;
    rule = parsed;
    return true;
}

// The rules read are added behind those already in the list.
bool ReplaceRuleList::load(const char* name) {
    FILE* file = std::fopen(name, "rb");
    if (!file) {
        std::perror(name);
        return false;
    }
    char line[kMaxLineLength + 1];
    while (readLine(file, line)) {
        if (char* comment = std::strchr(line, ';')) *comment = '\0';
        ReplaceRule rule;
        // Lines that are no rule, such as empty ones, are passed over without a message.
        if (parseReplaceRule(line, rule)) append(rule);
    }
    std::fclose(file);
    return true;
}

bool ReplaceRuleList::save(const char* name) const {
    FILE* file = std::fopen(name, "w");
    if (!file) {
        std::perror(name);
        return false;
    }
    for (const ReplaceRule& rule : rules_)
        std::fprintf(file, "%2d:%d -> %2d:%d\n", int(rule.sourceChannel + 1), int(rule.sourceNote),
                     int(rule.targetChannel + 1), int(rule.targetNote));
    // The error flag has to be read before fclose, which ends the stream. fclose itself can fail
    // too, when it writes out the last buffered text.
    const bool written = !std::ferror(file);
    if (std::fclose(file) != 0 || !written) {
        std::perror(name);
        return false;
    }
    return true;
}

namespace {
// Rules made in code may still hold -1 and the like; written out they would
// corrupt the event.
bool targetsValid(const ReplaceRule& rule) {
    return rule.targetChannel >= 0 && rule.targetChannel <= 15 && rule.targetNote >= 0 &&
           rule.targetNote <= 127;
}
}  // namespace

bool ReplaceRuleList::replace(int& channel, int& note) const {
    // A matching rule with an invalid target is passed over, so a later one can still apply. The
    // result is not looked up again: with rules A to B and B to C, A becomes B.
    for (const ReplaceRule& rule : rules_)
        if (rule.sourceChannel == channel && rule.sourceNote == note && targetsValid(rule)) {
            channel = rule.targetChannel;
            note = rule.targetNote;
            return true;
        }
    return false;
}

// The pointer leads into the vector, so adding or removing rules can invalidate it.
const ReplaceRule* ReplaceRuleList::ruleAt(int index) const {
    return index >= 0 && index < count() ? &rules_[size_t(index)] : nullptr;
}

void ReplaceRuleList::reserveRoom() {
    // Asks for room for kGrowth more rules only when the vector is full.
    if (rules_.size() == rules_.capacity()) rules_.reserve(rules_.size() + kGrowth);
}

void ReplaceRuleList::append(const ReplaceRule& rule) {
    reserveRoom();
    rules_.push_back(rule);
}

// An index past the end appends, and a negative one inserts at the front.
void ReplaceRuleList::insert(int index, const ReplaceRule& rule) {
    if (index >= count()) return append(rule);
    reserveRoom();
    rules_.insert(rules_.begin() + (index < 0 ? 0 : index), rule);
}

bool ReplaceRuleList::replaceAt(int index, const ReplaceRule& rule) {
    if (index < 0 || index >= count()) return false;
    rules_[size_t(index)] = rule;
    return true;
}

// The rules behind the removed one move down by one index.
bool ReplaceRuleList::removeAt(int index) {
    if (index < 0 || index >= count()) return false;
    rules_.erase(rules_.begin() + index);
    return true;
}
