// What the desktop reads of an installed velutto: the desktop entry, the MIME
// type of RIFF MIDI files and the metainfo, each checked by the desktop's own
// validators and against each other.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <sstream>

#include "tests/install/install_support.h"
#include "tests/support/process.h"
#include "tests/support/tool_run.h"

namespace {

const std::string kId = VELUTTO_APP_ID;
constexpr const char* kSharedMimeInfo = "/usr/share/mime/packages/freedesktop.org.xml";

class DesktopFiles : public testing::Test {
protected:
    void SetUp() override {
        // A skip raised in SetUp keeps the test body from running, so no test of this fixture
        // needs its own check for the window program.
        if (!VELUTTO_WINDOW_PROGRAM) GTEST_SKIP() << "no window program in this build";
    }
    std::string entryPath() const { return installed("share/applications/" + kId + ".desktop"); }
    std::string metainfoPath() const {
        return installed("share/metainfo/" + kId + ".metainfo.xml");
    }
    std::string mimePackagePath() const { return installed("share/mime/packages/" + kId + ".xml"); }
    // The value of a key of the entry's main group.
    std::string entryValue(const std::string& key) const {
        std::istringstream lines(readText(entryPath()));
        // The first line that begins with the key wins, whatever group it stands in, so the main
        // group has to come first in the file. The "=" must follow the key directly: "Name" does
        // not match a "Name[de]=" line. A missing key, an empty value and an unreadable file all
        // give "".
        for (std::string line; std::getline(lines, line);)
            if (line.rfind(key + "=", 0) == 0) return line.substr(key.size() + 1);
        return "";
    }
};

// The items of a semicolon list: "a;b;" gives a and b. Empty items, as in "a;;b", are dropped and
// duplicates fall together.
std::set<std::string> splitList(const std::string& value) {
    std::set<std::string> items;
    std::istringstream parts(value);
    for (std::string item; std::getline(parts, item, ';');)
        if (!item.empty()) items.insert(item);
    return items;
}

// The text between `open` and the next quote, from `at` on; npos at the end.
std::string quoted(const std::string& text, const std::string& open, size_t& at, size_t end) {
    const size_t start = text.find(open, at);
    // Only the start of the match is held against `end`, which keeps a search inside one element.
    // Callers must look at `at` for the end of the search, since "" can also be a value that is
    // really empty.
    if (start == std::string::npos || start >= end) {
        at = std::string::npos;
        return "";
    }
    const size_t close = text.find('"', start + open.size());
    // The next search goes on from the closing quote. For `<glob pattern="*.rmi"/>` read from 0,
    // the value starts at 15, the quote is at 20 and the five characters between are returned.
    // With no closing quote `at` becomes npos, which callers take as the end.
    at = close;
    return text.substr(start + open.size(), close - start - open.size());
}

// Every glob pattern of a MIME package, with the type it belongs to.
std::map<std::string, std::string> globsOf(const std::string& package) {
    std::map<std::string, std::string> globs;
    const std::string text = readText(package);
    size_t at = 0;
    while (true) {
        const std::string type = quoted(text, "<mime-type type=\"", at, text.size());
        if (at == std::string::npos) break;
        // The element ends at its closing tag. If there is none, find gives npos and min brings it
        // back to the length of the text.
        const size_t end = std::min(text.find("</mime-type>", at), text.size());
        // The globs are walked with a cursor of their own, bounded by `end`, so a type without
        // globs does not pick up those of the next type.
        for (size_t glob = at;;) {
            const std::string pattern = quoted(text, "<glob pattern=\"", glob, end);
            if (glob == std::string::npos) break;
            // A pattern listed under two types keeps the later one.
            globs[pattern] = type;
        }
        at = end;
    }
    return globs;
}

TEST_F(DesktopFiles, TheEntryPassesTheDesktopsValidator) {
    const ProcessResult check = runProcess({"desktop-file-validate", entryPath()});
    EXPECT_EQ(check.status, 0) << check.out << check.err;
    // Status 0 is not enough: a mere hint or warning on either stream fails the test too.
    EXPECT_EQ(check.out + check.err, "");
}

TEST_F(DesktopFiles, TheEntryStartsTheProgramWithEveryFileChosenAndShowsOurIcon) {
    // %F hands all chosen files to one start of the program, where %f would start it once for each
    // file.
    EXPECT_EQ(entryValue("Exec"), "velutto %F");
    const std::string icon = entryValue("Icon");
    EXPECT_EQ(icon, kId);
    // Icon is a bare name that the desktop looks up in its icon theme, so the file has to carry
    // the same name with the extension added.
    EXPECT_TRUE(fileExists(installed("share/icons/hicolor/scalable/apps/" + icon + ".svg")));
    // The two languages the program speaks.
    for (const std::string key : {"Name", "GenericName", "Comment", "Keywords"}) {
        EXPECT_NE(entryValue(key), "") << key;
        EXPECT_NE(entryValue(key + "[de]"), "") << key;
    }
}

TEST_F(DesktopFiles, TheEntryOpensEverySongByTheTypeTheMimeDatabaseGivesIt) {
    // A copy that is not const, because our own globs are merged into it below and operator[]
    // needs a map it may change.
    std::map<std::string, std::string> globs = globsOf(kSharedMimeInfo);
    ASSERT_FALSE(globs.empty()) << kSharedMimeInfo << " (shared-mime-info) is missing";
    const std::map<std::string, std::string> ours = globsOf(mimePackagePath());
    ASSERT_FALSE(ours.empty());
    // Our package adds only what the shared database lacks.
    for (const auto& [pattern, type] : ours)
        EXPECT_EQ(globs.count(pattern), 0u) << pattern << " is known already as " << globs[pattern];
    // insert leaves existing patterns alone, so where both define one the shared database's type
    // stays.
    globs.insert(ours.begin(), ours.end());
    const std::set<std::string> opened = splitList(entryValue("MimeType"));
    for (const std::string pattern : {"*.mid", "*.midi", "*.kar", "*.rmi"}) {
        // This has to stop the test before globs[pattern] is read: operator[] would add a missing
        // pattern with an empty type, and that type would then count as known below.
        ASSERT_EQ(globs.count(pattern), 1u) << pattern << " has no MIME type";
        EXPECT_EQ(opened.count(globs[pattern]), 1u) << pattern << " is " << globs[pattern];
    }
    std::set<std::string> known;
    for (const auto& [pattern, type] : globs) known.insert(type);
    // The other direction: a type the entry claims must belong to some glob, which catches a
    // misspelt name in MimeType.
    for (const std::string& type : opened) EXPECT_EQ(known.count(type), 1u) << type;
}

TEST_F(DesktopFiles, TheMimePackageBuildsIntoADatabaseThatKnowsRiffMidiByNameAndContent) {
    TempDir dir;
    const std::filesystem::path packages = dir.file("mime/packages");
    std::filesystem::create_directories(packages);
    // The database is built from these two packages alone, so the result does not depend on what
    // else the machine has installed.
    std::filesystem::copy_file(kSharedMimeInfo, packages / "freedesktop.org.xml");
    std::filesystem::copy_file(mimePackagePath(), packages / (kId + ".xml"));
    // update-mime-database prints a note when its folder is not below a data directory it
    // searches. XDG_DATA_DIRS names the parent of "mime", so that the error output can be required
    // to be empty.
    const ProcessResult update =
        runProcess({"update-mime-database", dir.file("mime")}, {"XDG_DATA_DIRS=" + dir.path()});
    ASSERT_EQ(update.status, 0) << update.err;
    EXPECT_EQ(update.err, "");
    // A globs2 line reads weight:type:pattern. The search begins at the type, so the weight may be
    // any number.
    EXPECT_NE(readText(dir.file("mime/globs2")).find("audio/x-rmi:*.rmi"), std::string::npos);
    const std::string magic = readText(dir.file("mime/magic"));
    // Sections of the magic file are headed [priority:type], so the text up to the bracket finds
    // ours whatever its priority. Searching for RMID from there on keeps earlier sections from
    // counting.
    const size_t section = magic.find("audio/x-rmi]");
    ASSERT_NE(section, std::string::npos);
    EXPECT_NE(magic.find("RMID", section), std::string::npos);
}

TEST_F(DesktopFiles, TheMetainfoPassesAppstreamValidation) {
    // With --no-net the result does not hang on a network or on the servers behind the page's
    // links.
    const ProcessResult check =
        runProcess({"appstreamcli", "validate", "--no-net", metainfoPath()});
    EXPECT_EQ(check.status, 0) << check.out << check.err;
}

TEST_F(DesktopFiles, TheMetainfoLaunchesTheInstalledEntryAndNamesThisRelease) {
    const std::string metainfo = readText(metainfoPath());
    // The match points into `metainfo`, which therefore has to be a named string that outlives it.
    // The second search overwrites the first result, so match[1] is used before that.
    std::smatch match;
    ASSERT_TRUE(
        std::regex_search(metainfo, match, std::regex("<launchable type=\"desktop-id\">([^<]+)<")));
    EXPECT_TRUE(fileExists(installed("share/applications/" + match[1].str())));
    ASSERT_TRUE(std::regex_search(metainfo, match, std::regex("<release version=\"([^\"]+)\"")));
    EXPECT_EQ(match[1].str(), VELUTTO_VERSION);  // the newest release comes first
}

}  // namespace
