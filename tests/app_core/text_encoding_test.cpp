#include "app/core/text_encoding.h"

#include <algorithm>
#include <cstring>

#include "app/core/info_text.h"
#include "app/core/profile.h"
#include "app/core/view_layout.h"
#include "tests/app_core/app_fixture.h"
#include "tests/support/world_lyrics.h"

namespace {

using Lines = std::vector<std::string>;

class SongEncoding : public AppTest {
protected:
    SongEncoding() { workspace.trackListing = app::writeTrackListing; }
};

std::string joinedLines(const Lines& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    return text;
}

bool accepts(const WorldLyrics& lyrics, const app::TextEncoding& encoding) {
    return std::find(lyrics.accepted.begin(), lyrics.accepted.end(), encoding.name) !=
           lyrics.accepted.end();
}

// Two sentences of lyrics per language, encoded as a file of that language
// holds them: the song's encoding is decided from all its texts, the lyrics,
// the title and the ASCII copyright and names together, and decodes them to
// the letters they were written in.
TEST_F(SongEncoding, IsDecidedForEachLanguageFromTheSongsTexts) {
    for (const WorldLyrics& lyrics : worldLyrics()) {
        const std::string label = std::string(lyrics.language) + " in " + lyrics.fileEncoding;
        const std::string path = song("world.mid", worldSong(lyrics).bytes());
        app::Document& document = openDocument(path);
        EXPECT_TRUE(accepts(lyrics, document.textEncoding()))
            << label << " taken for " << document.textEncoding().name;
        EXPECT_EQ(document.facts().lyricsBlock, joinedLines(lyrics.sentences)) << label;
        EXPECT_EQ(document.trackTitle(2), lyrics.title) << label;
        EXPECT_EQ(document.trackTitle(3), "Bass") << label;
        EXPECT_EQ(document.facts().copyright, "(c) 2024 Velutto Singers") << label;
        workspace.close(document);
    }
}

// What the window shows of such a song: the lines of the lyrics and the
// title in the track listing, decoded; each highlighted item is its
// syllable of the decoded text, whatever the bytes of the file were.
TEST_F(SongEncoding, TheInformationTextAndTheHighlightShowTheDecodedSyllables) {
    for (const WorldLyrics& lyrics : worldLyrics()) {
        const std::string label = std::string(lyrics.language) + " in " + lyrics.fileEncoding;
        app::Document& document = openDocument(song("world.mid", worldSong(lyrics).bytes()));
        const std::string text = app::informationText(document, false, workspace.trackListing);
        const Lines lines = app::splitLines(text);
        const auto caption = std::find(lines.begin(), lines.end(), "Lyrics:");
        ASSERT_NE(caption, lines.end()) << label;
        EXPECT_EQ(Lines(caption + 1, lines.end()), lyrics.sentences) << label;
        const std::string titleLine = "Track 2 [1]: \"" + lyrics.title + "\" (Flute)";
        EXPECT_NE(std::find(lines.begin(), lines.end(), titleLine), lines.end())
            << label << ": " << text;

        std::vector<std::string> sung;
        app::LyricHighlight range;
        for (const app::TextItem& item : document.textItems()) {
            ASSERT_TRUE(range.step(document.textItems(), item.time)) << label;
            for (const app::HighlightSpan& span : app::highlightSpans(text, document, range)) {
                EXPECT_EQ(lines.at(size_t(span.line)).substr(0, span.column), span.before);
                EXPECT_TRUE(app::isValidUtf8(span.before)) << label;
                sung.push_back(span.text);
            }
        }
        std::vector<std::string> syllables = syllablesOf(lyrics);
        for (std::string& syllable : syllables)
            if (syllable.back() == '\n') syllable.pop_back();
        EXPECT_EQ(sung, syllables) << label;
        workspace.close(document);
    }
}

TEST_F(SongEncoding, SongsWrittenInUtf8AreUtf8AndAsciiSongsStayAsTheyAre) {
    const std::string chinese = "\xE6\x9C\x88\xE4\xBA\xAE";  // 月亮
    app::Document& utf8 = openDocument(song(
        "utf8.mid", SmfBuilder(0, 96).text(3, "Lied").text(5, chinese).text(5, " song").bytes()));
    EXPECT_STREQ(utf8.textEncoding().name, "UTF-8");
    EXPECT_EQ(utf8.facts().lyricsBlock, chinese + " song");

    const std::string ascii = "Twinkle, twinkle, little star\r\nHow I wonder what you are";
    app::Document& plain =
        openDocument(song("ascii.mid", SmfBuilder(0, 96).text(3, "Star").text(5, ascii).bytes()));
    EXPECT_EQ(plain.facts().lyricsBlock, ascii);
    EXPECT_EQ(plain.trackTitle(1), "Star");
    const std::string text = app::informationText(plain, false, workspace.trackListing);
    EXPECT_NE(text.find("Lyrics:\r\n" + ascii), std::string::npos) << text;
}

// One text that is no UTF-8 makes the whole song another encoding: the
// UTF-8-looking bytes of the others are not taken for UTF-8 alone.
TEST_F(SongEncoding, OneTextThatIsNoUtf8DecidesForAllTexts) {
    const std::string cafe = "Caf\xC3\xA9";  // "CafÃ©" in Windows-1252
    app::Document& document =
        openDocument(song("mixed.mid", SmfBuilder(0, 96)
                                           .text(3, cafe)
                                           .text(5,
                                                 "Gr\xFC\xDF"
                                                 "e aus K\xF6ln, sch\xF6n war's")
                                           .bytes()));
    EXPECT_STRNE(document.textEncoding().name, "UTF-8");
    EXPECT_EQ(document.facts().lyricsBlock,
              "Gr\xC3\xBC\xC3\x9F"
              "e aus K\xC3\xB6ln, sch\xC3\xB6n war's");
    EXPECT_EQ(document.trackTitle(1), "Caf\xC3\x83\xC2\xA9");
}

TEST_F(SongEncoding, TheSettingShowsEveryDocumentInTheChosenEncodingAndBack) {
    const WorldLyrics& russian = worldLyrics()[4];
    ASSERT_STREQ(russian.fileEncoding, "WINDOWS-1251");
    app::Document& document = openDocument(song("ru.mid", worldSong(russian).bytes()));
    document.trackInfoCache = "built before";
    const int redraws = host.redraws;
    // Windows-1252 reads the Cyrillic bytes as Latin letters.
    workspace.useTextEncoding(app::findTextEncoding("Windows-1252"));
    EXPECT_EQ(host.redraws, redraws + 1);
    EXPECT_EQ(document.trackInfoCache, "");
    EXPECT_EQ(document.trackTitle(2),
              "\xC3\x8F\xC3\xA5\xC3\xB1\xC3\xAD\xC3\xBF \xC3\xAE \xC3\xA2"
              "\xC3\xA5\xC3\xB1\xC3\xAD\xC3\xA5");  // Ïåñíÿ î âåñíå
    // A document opened later follows the setting too.
    app::Document& later = openDocument(song("ru2.mid", worldSong(russian).bytes()));
    EXPECT_STREQ(later.textEncoding().name, "Windows-1252");
    workspace.useTextEncoding(nullptr);
    EXPECT_EQ(document.trackTitle(2), russian.title);
    EXPECT_EQ(later.facts().lyricsBlock, joinedLines(russian.sentences));
}

// In Shift-JIS the second byte of a letter may be 0x5C, the backslash of
// ASCII: karaoke texts break their lines at the decoded backslash alone.
TEST_F(SongEncoding, KaraokeLinesBreakAtBackslashesNotAtHalvesOfLetters) {
    workspace.useTextEncoding(app::findTextEncoding("Shift-JIS"));
    const std::string so = "\x83\x5C";  // ソ
    app::Document& document = openDocument(song("sjis.kar", SmfBuilder(0, 96)
                                                                .text(1, "@KMIDI KARAOKE FILE")
                                                                .text(1, "\\" + so + "ng")
                                                                .text(1, so + "\\" + so)
                                                                .bytes()));
    ASSERT_TRUE(document.facts().karaoke);
    EXPECT_EQ(document.facts().textBlock,
              "\r\n@KMIDI KARAOKE FILE\r\n\xE3\x82\xBDng\xE3\x82\xBD\r\n\xE3\x82\xBD");
    const auto& items = document.facts().items;
    ASSERT_EQ(items.size(), 5u);
    EXPECT_EQ(document.facts().textBlock.substr(size_t(items[2].offset), size_t(items[2].length)),
              "\xE3\x82\xBDng");
}

// A text document, such as the text form of a song, shows in its own
// encoding too: the Japanese lyrics in it are Shift-JIS, as in the song.
TEST_F(SongEncoding, TextDocumentsShowInTheirOwnEncoding) {
    const WorldLyrics& japanese = worldLyrics()[6];
    ASSERT_STREQ(japanese.fileEncoding, "SHIFT_JIS");
    std::string text = "MThd 1 2 96\nMTrk\n";
    for (const std::string& sentence : japanese.sentences)
        text += "0 Meta Lyric \"" + sentence + "\"\n";
    text += "END MTrk\n";
    const std::string path = dir.file("song.txt");
    const std::string bytes = iconvText(text, "UTF-8", "SHIFT_JIS");
    writeFile(path, Bytes(bytes.begin(), bytes.end()));
    app::Document& document = openDocument(path);
    EXPECT_STREQ(document.textEncoding().name, "Shift-JIS");
    EXPECT_EQ(app::informationText(document, false, workspace.trackListing), text);
}

TEST_F(SongEncoding, TheSettingIsKeptInTheProfile) {
    workspace.useTextEncoding(app::findTextEncoding("Shift-JIS"));
    workspace.saveSettings();
    EXPECT_EQ(app::userProfile().getString("Settings", "TextEncoding", ""), "Shift-JIS");
    workspace.settings.textEncoding = nullptr;
    workspace.loadSettings();
    ASSERT_NE(workspace.settings.textEncoding, nullptr);
    EXPECT_STREQ(workspace.settings.textEncoding->name, "Shift-JIS");
    workspace.useTextEncoding(nullptr);
    workspace.saveSettings();
    EXPECT_EQ(app::userProfile().getString("Settings", "TextEncoding", ""), "Automatic");
    workspace.loadSettings();
    EXPECT_EQ(workspace.settings.textEncoding, nullptr);
}

// A title typed for a song goes into the file in the song's own encoding,
// so that the song stays one encoding; where it has no place for a letter,
// the title goes as UTF-8 and nothing typed is lost.
TEST_F(SongEncoding, TypedTextsAreWrittenInTheSongsEncoding) {
    app::Document& russian = openDocument(song("ru.mid", worldSong(worldLyrics()[4]).bytes()));
    ASSERT_STREQ(russian.textEncoding().name, "Windows-1251");
    const std::string winter = "\xD0\x97\xD0\xB8\xD0\xBC\xD0\xB0";  // Зима
    EXPECT_EQ(russian.songTextBytes(winter), "\xC7\xE8\xEC\xE0");
    const std::string japanese = "\xE5\xA4\x9C";  // 夜
    EXPECT_EQ(russian.songTextBytes(japanese), japanese);
    app::Document& ascii = openDocument(song("a.mid", SmfBuilder(0, 96).text(3, "A").bytes()));
    EXPECT_EQ(ascii.songTextBytes("Gr\xC3\xBC\xC3\x9F"
                                  "e"),
              "Gr\xC3\xBC\xC3\x9F"
              "e");
}

TEST(Utf8, IsValidOnlyInItsShortestFormWithinUnicode) {
    const struct {
        const char* bytes;
        bool valid;
    } cases[] = {
        {"plain", true},
        {"\xC3\xA4", true},           // ä
        {"\xE6\x97\xA5", true},       // 日
        {"\xF0\x9F\x8E\xB5", true},   // a musical note, four bytes
        {"\xC3", false},              // cut off
        {"\xE6\x97", false},          // cut off
        {"\xA4", false},              // a continuation byte alone
        {"\xC0\xAF", false},          // "/" too long
        {"\xE0\x80\xAF", false},      // "/" too long
        {"\xED\xA0\x80", false},      // a surrogate
        {"\xF4\x90\x80\x80", false},  // past U+10FFFF
        {"\xE4"
         "bc",
         false},  // Latin-1 ä before ASCII
        {"\x93"
         "quoted\x94",
         false},  // Windows-1252 quotes
    };
    for (const auto& c : cases)
        EXPECT_EQ(app::isValidUtf8(c.bytes), c.valid)
            << hex(Bytes(c.bytes, c.bytes + std::strlen(c.bytes)));
}

TEST(TextDecoding, ReplacesWhatDoesNotConvertAndKeepsTheRest) {
    const app::TextEncoding& utf8 = app::utf8Encoding();
    EXPECT_EQ(app::decodeText("Lied \xE4 \xC3\xA4", utf8), "Lied \xEF\xBF\xBD \xC3\xA4");
    EXPECT_EQ(app::fileNameForDisplay("/songs/B\xE4r.mid"), "/songs/B\xEF\xBF\xBDr.mid");
    // A lead byte of Shift-JIS cut off at the end of the text.
    EXPECT_EQ(app::decodeText("\x82\xA0\x82", *app::findTextEncoding("Shift-JIS")),
              "\xE3\x81\x82\xEF\xBF\xBD");  // あ and a replacement
    // Shift-JIS as Windows wrote it: 0x5C is a backslash, the NEC circled one a letter.
    EXPECT_EQ(app::decodeText("a\\b \x87\x40", *app::findTextEncoding("Shift-JIS")),
              "a\\b \xE2\x91\xA0");  // ①
    EXPECT_EQ(app::decodeText("\xE4\x80", app::rawBytes()), "\xE4\x80");
}

TEST(TextDecoding, EncodesTypedTextOnlyWhereEveryLetterHasAPlace) {
    EXPECT_EQ(app::encodeText("Caf\xC3\xA9", app::windows1252Encoding()), "Caf\xE9");
    EXPECT_EQ(app::encodeText("\xE2\x82\xAC", app::windows1252Encoding()), "\x80");  // €
    EXPECT_EQ(app::encodeText("\xE6\x97\xA5", app::windows1252Encoding()), std::nullopt);
    EXPECT_EQ(app::encodeText("\xE6\x97\xA5", *app::findTextEncoding("EUC-JP")), "\xC6\xFC");
}

TEST(TextDecoding, ConvertsForATerminalWithQuestionMarksForWhatItCannotShow) {
    EXPECT_EQ(app::convertToCharset("K\xC3\xB6ln \xE6\x97\xA5", "ISO-8859-1"), "K\xF6ln ?");
    EXPECT_EQ(app::convertToCharset("K\xC3\xB6ln", "UTF-8"), "K\xC3\xB6ln");
    EXPECT_EQ(app::convertToCharset("\xE6\x97\xA5\xE6\x9C\xAC", "EUC-JP"), "\xC6\xFC\xCB\xDC");
}

TEST(TextEncodings, AreFoundByTheirNamesAndTheNamesOthersUse) {
    const struct {
        const char* name;
        const char* found;
    } cases[] = {
        {"UTF-8", "UTF-8"},
        {"utf8", "UTF-8"},
        {"windows-1251", "Windows-1251"},
        {"CP1252", "Windows-1252"},
        {"SHIFT_JIS", "Shift-JIS"},
        {"sjis", "Shift-JIS"},
        {"CP932", "Shift-JIS"},
        {"GBK", "GB18030"},
        {"big5", "Big5"},
        {"UHC", "EUC-KR"},
        {"iso-8859-7", "ISO-8859-7"},
    };
    for (const auto& c : cases) {
        const app::TextEncoding* found = app::findTextEncoding(c.name);
        ASSERT_NE(found, nullptr) << c.name;
        EXPECT_STREQ(found->name, c.found) << c.name;
    }
    EXPECT_EQ(app::findTextEncoding("EBCDIC"), nullptr);
    EXPECT_EQ(app::findTextEncoding(""), nullptr);
    EXPECT_EQ(app::textEncodings().size(), size_t(app::kTextEncodingCount));
}

}  // namespace
