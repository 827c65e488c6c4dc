/*
 * Checks how rules that turn one channel and key into another are read from text, saved, edited
 * and applied. Single lines go straight to parseReplaceRule, the file tests pass through real
 * files in a temporary directory, and the list tests build their rules in memory. Text counts
 * channels from 1 and a ReplaceRule from 0, so "10:36 -> 10:38" is expected as {9, 36, 9, 38}. The
 * order of the rules matters throughout, since the first match decides, and so whole lists are
 * compared as vectors.
 */
#include "transforms/replace_rule_list.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/smf_builder.h"
#include "tests/support/tool_run.h"

namespace {

std::string text(const Bytes& bytes) {
    return std::string(bytes.begin(), bytes.end());
}
Bytes bytesOf(const std::string& s) {
    return Bytes(s.begin(), s.end());
}

// Copies the rules out so that two lists can be compared with ==. The pointer from ruleAt needs no
// null test here, as it is null only for an index outside 0 to count() - 1.
std::vector<ReplaceRule> rulesOf(const ReplaceRuleList& list) {
    std::vector<ReplaceRule> rules;
    for (int i = 0; i < list.count(); ++i) rules.push_back(*list.ruleAt(i));
    return rules;
}

ReplaceRuleList loaded(const std::string& content) {
    TempDir dir;
    writeFile(dir.file("rules.rpl"), bytesOf(content));
    ReplaceRuleList list;
    // An ASSERT cannot stand here: on failure it returns without a value, which a function with a
    // result does not allow.
    EXPECT_TRUE(list.load(dir.file("rules.rpl").c_str()));
    return list;
}

TEST(ReplaceRuleLine, ReadsTheFormsOfALine) {
    struct Case {
        const char* line;
        bool rule;
        ReplaceRule expected;
    };
    // Numbers are decimal, or hexadecimal after $ or 0x. A leading zero does not mean octal: 060
    // is 60, not 48. Channels run from 1 to 16 and keys from 0 to 127 on both sides, and a number
    // too long for an integer must be refused rather than wrap into range.
    const Case cases[] = {
        {"10:36 -> 10:38", true, {9, 36, 9, 38}},
        {"10:36->10:38", true, {9, 36, 9, 38}},
        {"  1 : 60   -> 2 :  61 anything after", true, {0, 60, 1, 61}},
        {"\t16:\t0 ->\t16:127", true, {15, 0, 15, 127}},
        {"10:$24 -> 10:0x26", true, {9, 36, 9, 38}},
        {"$a:0X7f -> $10:$7F", true, {9, 127, 15, 127}},
        {"0x10:0 -> 1:0", true, {15, 0, 0, 0}},
        {"1:060 -> 1:0", true, {0, 60, 0, 0}},
        {"0:36 -> 1:36", false, {}},
        {"17:36 -> 1:36", false, {}},
        {"1:128 -> 1:36", false, {}},
        {"1:36 -> 1:128", false, {}},
        {"1:36 -> 0:36", false, {}},
        {"1 36 -> 1:36", false, {}},
        {"1:36 1:38", false, {}},
        {"1:36 - > 1:38", false, {}},
        {"1:36 -> 1:", false, {}},
        {"1:36 -> 1:x", false, {}},
        {"1:0x -> 1:2", false, {}},
        {"$:1 -> 1:2", false, {}},
        {"-1:36 -> 1:36", false, {}},
        {"1:99999999999999999999 -> 1:2", false, {}},
        {"", false, {}},
    };
    for (const Case& c : cases) {
        ReplaceRule rule;
        EXPECT_EQ(parseReplaceRule(c.line, rule), c.rule) << c.line;
        // The rule is compared only where one is expected, so what a refused line leaves in it is
        // not fixed by this test.
        if (c.rule) {
            EXPECT_TRUE(rule == c.expected) << c.line;
        }
    }
}

TEST(ReplaceRuleFile, SkipsCommentsEmptyAndBadLinesAndIgnoresCarriageReturns) {
    // Of the eight lines the second, fifth and eighth give rules. In the fifth the carriage return
    // inside the number is dropped, so 6 and 0 join to 60.
    const ReplaceRuleList list = loaded(
        "; drum kit changes\r\n"
        "10:36 -> 10:38 ; bass drum becomes snare\r\n"
        "\r\n"
        "; 1:60 -> 1:61 commented out\n"
        "1:6\r0 -> 2:60\n"
        "17:1 -> 1:1\n"
        "garbage\n"
        "3:1 -> 4:2");  // the last line needs no line feed
    const std::vector<ReplaceRule> expected = {{9, 36, 9, 38}, {0, 60, 1, 60}, {2, 1, 3, 2}};
    EXPECT_EQ(rulesOf(list), expected);
}

TEST(ReplaceRuleFile, LongLinesNeverOverflowAndNeverMisread) {
    const std::string pad(300, ' ');
    const std::string longComment(400, 'c');
    // A cut line must not pass as a shorter valid one: the third line, cut among its zeros, would
    // read as 3:0 instead of 3:12. The rest of an overlong line must not count as a new line
    // either, so 4:1 after the junk is still found.
    const ReplaceRuleList list =
        loaded("1:1 -> 1:2 ;" + longComment + "\n" +  // rule before a long comment: kept
               "2:1 ->" + pad + "2:2\n" +             // the rule runs past the limit: skipped
               "3:1 -> 3:" + std::string(250, '0') + "12\n" +  // digits cut at the limit: skipped
               std::string(100000, 'x') + "\n" +               // very long junk
               "4:1 -> 4:2\n");
    const std::vector<ReplaceRule> expected = {{0, 1, 0, 2}, {3, 1, 3, 2}};
    EXPECT_EQ(rulesOf(list), expected);
}

TEST(ReplaceRuleFile, SaveWritesTheFormatAndLoadGivesTheSameRules) {
    ReplaceRuleList list;
    list.append({9, 36, 9, 38});
    list.append({0, 0, 15, 127});
    list.append({15, 127, 0, 0});
    list.append({9, 36, 1, 1});  // a second rule for the same key keeps its place
    TempDir dir;
    const std::string path = dir.file("saved.rpl");
    ASSERT_TRUE(list.save(path.c_str()));
    // Channels are padded to two places and keys are not, so loading has to accept the blanks in
    // front of a channel.
    EXPECT_EQ(text(readFileBytes(path)),
              "10:36 -> 10:38\n"
              " 1:0 -> 16:127\n"
              "16:127 ->  1:0\n"
              "10:36 ->  2:1\n");
    ReplaceRuleList again;
    ASSERT_TRUE(again.load(path.c_str()));
    EXPECT_EQ(rulesOf(again), rulesOf(list));

    // Every possible rule survives the round trip.
    ReplaceRuleList all;
    // This makes 2048 rules in which each pair of channel and key is once a source and once a
    // target, from 1:0 -> 16:127 to 16:127 -> 1:0.
    for (int c = 0; c < 16; ++c)
        for (int n = 0; n < 128; ++n) all.append({c, n, 15 - c, 127 - n});
    // The path still holds the four rules from above, so the comparison also shows that saving
    // replaces a file instead of adding to it.
    ASSERT_TRUE(all.save(path.c_str()));
    ReplaceRuleList back;
    ASSERT_TRUE(back.load(path.c_str()));
    EXPECT_EQ(rulesOf(back), rulesOf(all));
}

TEST(ReplaceRuleFile, LoadAppendsAndReportsFilesThatCannotBeOpened) {
    TempDir dir;
    writeFile(dir.file("a.rpl"), bytesOf("1:1 -> 1:2\n"));
    ReplaceRuleList list;
    ASSERT_TRUE(list.load(dir.file("a.rpl").c_str()));
    ASSERT_TRUE(list.load(dir.file("a.rpl").c_str()));
    EXPECT_EQ(list.count(), 2);

    // The results are kept and checked after finish, so that the output of a failed check does not
    // mix with the captured messages.
    StreamCapture capture;
    const bool loadedMissing = list.load(dir.file("missing.rpl").c_str());
    const bool saved = list.save(dir.file("no/such/folder.rpl").c_str());
    std::string out, err;
    capture.finish(out, err);
    EXPECT_FALSE(loadedMissing);
    EXPECT_FALSE(saved);
    EXPECT_NE(err.find("missing.rpl: No such file or directory\n"), std::string::npos) << err;
    EXPECT_NE(err.find("folder.rpl: No such file or directory\n"), std::string::npos) << err;
    EXPECT_EQ(list.count(), 2);
}

TEST(ReplaceRuleList, ReplaceUsesTheFirstMatchingRuleOnly) {
    ReplaceRuleList list;
    list.append({0, 60, 1, 60});
    list.append({0, 60, 2, 60});
    list.append({0, 62, 0, 60});
    int channel = 0, note = 60;
    EXPECT_TRUE(list.replace(channel, note));
    EXPECT_EQ(channel, 1);
    EXPECT_EQ(note, 60);
    // The third rule gives 0:60, which the first rule would turn into 1:60 if the list were
    // searched again.
    channel = 0, note = 62;
    EXPECT_TRUE(list.replace(channel, note));
    EXPECT_EQ(channel, 0);
    EXPECT_EQ(note, 60);  // not matched again
    channel = 3, note = 60;
    EXPECT_FALSE(list.replace(channel, note));
    // Both rules go to the front, where they are the first match for 3:60. Their targets lie
    // outside channels 0 to 15 and keys 0 to 127, so replace must return false and leave both
    // arguments alone.
    list.insert(0, ReplaceRule{3, 60, -1, -1});  // an unfinished rule changes nothing
    list.insert(0, ReplaceRule{3, 60, 16, 128});
    EXPECT_FALSE(list.replace(channel, note));
    EXPECT_EQ(channel, 3);
    EXPECT_EQ(note, 60);
}

TEST(ReplaceRuleList, EditsByIndex) {
    ReplaceRuleList list;
    const ReplaceRule a{0, 1, 0, 1}, b{1, 2, 1, 2}, c{2, 3, 2, 3}, d{3, 4, 3, 4};
    list.append(b);
    // Only insert moves a bad index to the nearest end; ruleAt, replaceAt and removeAt refuse it.
    // The list grows from b to a b, then a b d, then a b c d.
    list.insert(-5, a);  // below 0 counts as 0
    list.insert(99, d);  // beyond the end appends
    list.insert(2, c);
    EXPECT_EQ(rulesOf(list), (std::vector<ReplaceRule>{a, b, c, d}));
    EXPECT_EQ(list.ruleAt(-1), nullptr);
    EXPECT_EQ(list.ruleAt(4), nullptr);
    EXPECT_TRUE(list.replaceAt(1, d));
    EXPECT_FALSE(list.replaceAt(4, d));
    EXPECT_TRUE(list.removeAt(0));
    // Index 3 was valid before the removal above and is now one past the end of d c d.
    EXPECT_FALSE(list.removeAt(3));
    EXPECT_EQ(rulesOf(list), (std::vector<ReplaceRule>{d, c, d}));
    list.clear();
    EXPECT_EQ(list.count(), 0);
    EXPECT_TRUE(ReplaceRule{} == (ReplaceRule{-1, -1, -1, -1}));
}

}  // namespace
