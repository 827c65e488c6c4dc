// The encodings song texts are shown in, the decision which one a song's
// texts are written in, and the conversions to and from UTF-8, the encoding
// of everything the program shows. The bytes in the files never change.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace app {

struct TextEncoding {
    const char* name;       // as the profile and velutto-tool name it
    const char* menuText;   // the name and the letters it is for
    const char* iconvName;  // null: the bytes pass as they are
};

// UTF-8 first, then the older encodings in the order of the menu.
constexpr int kTextEncodingCount = 20;
std::span<const TextEncoding> textEncodings();
const TextEncoding& utf8Encoding();
const TextEncoding& windows1252Encoding();
// No conversion at all: the texts' bytes as the file holds them.
const TextEncoding& rawBytes();
// By its name, or by a name iconv or the detector uses for it, in any case;
// null when it is none of the list.
const TextEncoding* findTextEncoding(std::string_view name);

bool isAscii(std::string_view bytes);
bool isValidUtf8(std::string_view bytes);

// The one encoding of all the texts of a song: UTF-8 when every text is
// valid UTF-8 (also when all are ASCII, which reads alike in every encoding
// of the list); else what the detector names over all the bytes together;
// Windows-1252 when it cannot tell or names an encoding outside the list.
const TextEncoding& decideEncoding(std::span<const std::string> texts);
// The detector's name for the bytes, "" when it cannot tell.
std::string detectorGuess(std::string_view bytes);

// Bytes in the encoding as UTF-8; each byte that does not convert becomes
// U+FFFD, the replacement character.
std::string decodeText(std::string_view bytes, const TextEncoding& encoding);
// UTF-8 in the encoding; none when a character has no place in it.
std::optional<std::string> encodeText(std::string_view utf8, const TextEncoding& encoding);
// UTF-8 in the character set iconv knows by that name (a terminal's), with
// "?" for what it cannot show, transliterated where the locale knows how.
std::string convertToCharset(std::string_view utf8, const char* charset);

// A file name, the file system's bytes, as UTF-8 for the screen: invalid
// bytes become replacement characters, as the window program shows them.
std::string fileNameForDisplay(std::string_view path);

}  // namespace app
