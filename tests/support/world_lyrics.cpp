/*
 * Supplies lyrics in several languages and turns them into songs whose text events carry the bytes
 * of an older encoding. worldLyrics() holds the UTF-8 rows, syllablesOf() cuts their sentences
 * into singable pieces, and worldSong() passes each piece through iconvText() before it goes into
 * the builder. Cutting comes first, while the text is still UTF-8, because the cutter finds the
 * letters by their UTF-8 lead bytes.
 */
#include "tests/support/world_lyrics.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <cerrno>

const std::vector<WorldLyrics>& worldLyrics() {
    // Built at the first call and kept until the program ends, so references to the rows stay
    // valid.
    static const std::vector<WorldLyrics> rows = {
        {"German",
         "WINDOWS-1252",
         {"Windows-1252", "ISO-8859-15", "ISO-8859-3", "ISO-8859-9"},
         "Frühlingslied",
         {"Der Frühling kehrt zurück, die Bäume blühen überall.",
          "Wir gehen über grüne Wiesen und hören die Vögel singen."}},
        {"French",
         "WINDOWS-1252",
         {"Windows-1252"},
         "Chanson d'été",
         {"Sous le ciel d'été, où les étoiles brillent, je pense à toi.",
          "Ma chère, ne pleure pas, le cœur qui t'aime reviendra bientôt."}},
        {"Polish",
         "WINDOWS-1250",
         {"Windows-1250"},
         "Piosenka o słońcu",
         {"Już nad łąką wschodzi słońce, a ptaki śpiewają cicho.",
          "Zaśpiewaj ze mną tę piosenkę, bo dziś jest święto miłości."}},
        {"Czech",
         "WINDOWS-1250",
         {"Windows-1250"},
         "Večerní píseň",
         {"Až půjdeš večer přes náměstí, vzpomeň si na mě.",
          "Hvězdy nad řekou září a srdce mé tiše zpívá."}},
        {"Russian",
         "WINDOWS-1251",
         {"Windows-1251"},
         "Песня о весне",
         {"Ночь тиха, над рекою горят звёзды.",
          "Я пою тебе эту песню о любви и весне, которая снова придёт."}},
        {"Greek",
         "WINDOWS-1253",
         {"Windows-1253", "ISO-8859-7"},
         "Τραγούδι της θάλασσας",
         {"Η θάλασσα είναι ήσυχη απόψε και τα αστέρια λάμπουν.",
          "Τραγούδησε μαζί μου αυτό το τραγούδι της αγάπης."}},
        {"Japanese",
         "SHIFT_JIS",
         {"Shift-JIS"},
         "夜空の歌",
         {"夜空に星が輝いて、君の声が聞こえる。", "この歌を一緒に歌おう、明日もまた会えるから。"}},
        {"Japanese",
         "EUC-JP",
         {"EUC-JP"},
         "夜空の歌",
         {"夜空に星が輝いて、君の声が聞こえる。", "この歌を一緒に歌おう、明日もまた会えるから。"}},
        {"Chinese, simplified",
         "GBK",
         {"GB18030"},
         "月亮之歌",
         {"月亮升起来了，照亮了回家的路。", "我们一起唱这首歌，让快乐永远留在心里。"}},
        {"Chinese, traditional",
         "BIG5",
         {"Big5"},
         "月亮之歌",
         {"月亮升起來了，照亮了回家的路。", "我們一起唱這首歌，讓快樂永遠留在心裡。"}},
        {"Korean",
         "EUC-KR",
         {"EUC-KR"},
         "밤하늘의 노래",
         {"밤하늘에 별이 빛나고 바람이 부드럽게 불어요.",
          "우리 함께 이 노래를 부르며 내일을 기다려요."}},
    };
    return rows;
}

std::string iconvText(const std::string& text, const char* from, const char* to) {
    const iconv_t cd = iconv_open(to, from);
    // iconv_open signals failure with -1 cast to its handle type, not with null.
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        ADD_FAILURE() << "iconv knows no " << from << " or " << to;
        // ADD_FAILURE does not stop the test, so the caller still gets a string: the text
        // unchanged.
        return text;
    }
    // Room for four bytes out of each byte in, and 16 more so that an empty text has a buffer too.
    std::string out(text.size() * 4 + 16, '\0');
    // iconv asks for a pointer to non-const but only moves it along the input.
    char* in = const_cast<char*>(text.data());
    size_t inLeft = text.size();
    char* at = out.data();
    size_t outLeft = out.size();
    if (iconv(cd, &in, &inLeft, &at, &outLeft) == size_t(-1))
        ADD_FAILURE() << "iconv from " << from << " to " << to << ": errno " << errno;
    iconv_close(cd);
    // outLeft counts the bytes not used. "für" is 4 bytes of UTF-8, so out starts with 32; in
    // Windows-1252 it takes 3, leaves 29 and is cut to 3. After a failed conversion the part done
    // so far remains.
    out.resize(out.size() - outLeft);
    return out;
}

namespace {

// The first sentence decides for the whole row. Korean has blanks and is cut by words, like the
// European languages.
bool isSpaced(const WorldLyrics& lyrics) {
    return lyrics.sentences.front().find(' ') != std::string::npos;
}

// Bytes of the UTF-8 letter that starts at the position.
size_t letterLength(const std::string& text, size_t at) {
    // Where char is signed, a lead byte would be negative and fail every comparison. 夜 starts with
    // 0xE5 and so counts 3 bytes.
    const auto lead = static_cast<unsigned char>(text[at]);
    return lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
}

}  // namespace

std::vector<std::string> syllablesOf(const WorldLyrics& lyrics) {
    std::vector<std::string> syllables;
    for (const std::string& sentence : lyrics.sentences) {
        size_t at = 0;
        while (at < sentence.size()) {
            size_t end = at;
            if (isSpaced(lyrics)) {
                end = sentence.find(' ', at);
                // The blank stays with the word before it: "Der Frühling" gives "Der " first. The
                // last word runs to the end of the sentence.
                end = end == std::string::npos ? sentence.size() : end + 1;
            } else {
                // Whole letters only, so that each piece can be encoded by itself; a sentence with
                // an odd number of letters ends in a piece of one.
                for (int letters = 0; letters < 2 && end < sentence.size(); ++letters)
                    end += letterLength(sentence, end);
            }
            syllables.push_back(sentence.substr(at, end - at));
            at = end;
        }
        // Relies on each sentence having text: an empty one would add no piece of its own to take
        // the line feed.
        syllables.back() += '\n';
    }
    return syllables;
}

SmfBuilder worldSong(const WorldLyrics& lyrics) {
    auto bytes = [&](const std::string& text) {
        return iconvText(text, "UTF-8", lyrics.fileEncoding);
    };
    SmfBuilder song(1, 96);
    // No track() is needed before this: tempo() opens the first track. At 96 ticks and 500000
    // microseconds a quarter, a delta of 96 lasts 500 ms.
    song.tempo(500000).text(2, "(c) 2024 Velutto Singers");
    song.track().text(3, bytes(lyrics.title)).program(0, 73);
    int note = 60;
    for (const std::string& syllable : syllablesOf(lyrics)) {
        // The lyric and its note share a tick, since the delta is given only before the note off;
        // the next syllable starts where this note ends.
        song.text(5, bytes(syllable)).noteOn(0, note, 90).delta(96).noteOff(0, note);
        // Climbs by semitones from 60 to 72 and starts again, so the 14th syllable is back at 60.
        note = note == 72 ? 60 : note + 1;
    }
    song.track().text(3, "Bass").program(1, 33).noteOn(1, 36, 80).delta(96).noteOff(1, 36);
    return song;
}
