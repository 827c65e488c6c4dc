// Songs with lyrics in the languages and encodings real collections hold:
// the texts written here as UTF-8, encoded by iconv into the bytes a file
// of that language carries, and built into a song with SmfBuilder.
#pragma once

#include <string>
#include <vector>

#include "tests/support/smf_builder.h"

struct WorldLyrics {
    const char* language;
    const char* fileEncoding;  // iconv's name of the bytes in the file
    // Names of the encodings whose decoding gives the same letters.
    std::vector<std::string> accepted;
    std::string title;                   // the melody track's name
    std::vector<std::string> sentences;  // each one line of the lyrics
};

// German and French (Windows-1252), Polish and Czech (1250), Russian (1251),
// Greek (1253), Japanese (Shift-JIS, EUC-JP), Chinese simplified (GBK) and
// traditional (Big5), Korean (EUC-KR).
const std::vector<WorldLyrics>& worldLyrics();

// UTF-8 into the encoding, or back; fails the test when iconv cannot.
std::string iconvText(const std::string& text, const char* from, const char* to);

// The syllables sung one after the other: words with their blank, and in
// Chinese and Japanese two letters at a time; the last of a sentence ends
// with a line feed.
std::vector<std::string> syllablesOf(const WorldLyrics& lyrics);

// A format 1 song: a tempo track with an ASCII copyright, the melody named
// by the title with one lyric event and one note per syllable, a quarter
// (500 ms) apart, and an ASCII-named bass track; texts in the file encoding.
SmfBuilder worldSong(const WorldLyrics& lyrics);
