/*
 * Chooses one encoding for all texts of a song and converts between it and UTF-8. Valid UTF-8 wins
 * outright; otherwise the detector's guess is mapped onto the table of known encodings, with
 * Windows-1252 as the fallback. Conversions share one iconv loop, and the caller's OnInvalid
 * decides whether bad input fails the whole text or is replaced piece by piece. Decoding for
 * display thus gives a result for any bytes, while encodeText reports failure. Pure ASCII skips
 * iconv in both directions.
 */
#include "app/core/text_encoding.h"

#include <iconv.h>
#include <strings.h>
#include <uchardet/uchardet.h>

#include <cerrno>
#include <memory>

namespace app {

namespace {

// Shift-JIS and EUC-KR through the Windows code pages that extend them (as
// the files were written); they keep 0x5C a backslash, as ASCII has it.
constexpr TextEncoding kEncodings[] = {
    {"UTF-8", "UTF-8", "UTF-8"},
    {"Windows-1252", "Windows-1252 (Western European)", "WINDOWS-1252"},
    {"Windows-1250", "Windows-1250 (Central European)", "WINDOWS-1250"},
    {"Windows-1251", "Windows-1251 (Cyrillic)", "WINDOWS-1251"},
    {"Windows-1253", "Windows-1253 (Greek)", "WINDOWS-1253"},
    {"ISO-8859-1", "ISO-8859-1 (Western European)", "ISO-8859-1"},
    {"ISO-8859-2", "ISO-8859-2 (Central European)", "ISO-8859-2"},
    {"ISO-8859-3", "ISO-8859-3 (South European)", "ISO-8859-3"},
    {"ISO-8859-4", "ISO-8859-4 (Baltic)", "ISO-8859-4"},
    {"ISO-8859-5", "ISO-8859-5 (Cyrillic)", "ISO-8859-5"},
    {"ISO-8859-7", "ISO-8859-7 (Greek)", "ISO-8859-7"},
    {"ISO-8859-9", "ISO-8859-9 (Turkish)", "ISO-8859-9"},
    {"ISO-8859-13", "ISO-8859-13 (Baltic)", "ISO-8859-13"},
    {"ISO-8859-15", "ISO-8859-15 (Western European)", "ISO-8859-15"},
    {"ISO-8859-16", "ISO-8859-16 (South-Eastern European)", "ISO-8859-16"},
    {"Shift-JIS", "Shift-JIS (Japanese)", "CP932"},
    {"EUC-JP", "EUC-JP (Japanese)", "EUC-JP-MS"},
    {"GB18030", "GB18030 (Chinese, simplified)", "GB18030"},
    {"Big5", "Big5 (Chinese, traditional)", "CP950"},
    {"EUC-KR", "EUC-KR (Korean)", "CP949"},
};

// The table and the declared count must change together.
static_assert(std::size(kEncodings) == kTextEncodingCount);

// The null iconv name makes decodeText and encodeText pass bytes through untouched. It stands
// outside the table, so no lookup by name finds it.
constexpr TextEncoding kRawBytes = {"raw", "", nullptr};

// Other names of the encodings, as iconv and the detector spell them.
constexpr std::pair<const char*, const char*> kAliases[] = {
    {"UTF8", "UTF-8"},          {"CP1252", "Windows-1252"}, {"CP1250", "Windows-1250"},
    {"CP1251", "Windows-1251"}, {"CP1253", "Windows-1253"}, {"LATIN1", "ISO-8859-1"},
    {"SHIFT_JIS", "Shift-JIS"}, {"SJIS", "Shift-JIS"},      {"WINDOWS-31J", "Shift-JIS"},
    {"EUCJP", "EUC-JP"},        {"GBK", "GB18030"},         {"GB2312", "GB18030"},
    {"CP936", "GB18030"},       {"BIG5", "Big5"},           {"BIG5-HKSCS", "Big5"},
    {"UHC", "EUC-KR"},          {"EUC-KR", "EUC-KR"},       {"EUCKR", "EUC-KR"},
};

// The Windows code page a file was written in when the detector names the
// ISO sibling but the bytes use 0x80..0x9F, which are control codes there.
constexpr std::pair<const char*, const char*> kWindowsSiblings[] = {
    {"ISO-8859-2", "Windows-1250"},
    {"ISO-8859-5", "Windows-1251"},
    {"ISO-8859-7", "Windows-1253"},
};

// Three bytes, within the 16 that convert keeps free for a substitute.
constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// The view need not end in a null, so the lengths are compared first and the comparison is bounded
// by them.
bool sameName(std::string_view a, const char* b) {
    return a.size() == std::char_traits<char>::length(b) && strncasecmp(a.data(), b, a.size()) == 0;
}

// Takes the shown name or iconv's, in any case; the first match in table order wins.
const TextEncoding* byName(std::string_view name) {
    for (const TextEncoding& encoding : kEncodings)
        if (sameName(name, encoding.name) || sameName(name, encoding.iconvName)) return &encoding;
    return nullptr;
}

bool hasWindowsOnlyBytes(std::string_view bytes) {
    for (const char c : bytes)
        if (static_cast<unsigned char>(c) >= 0x80 && static_cast<unsigned char>(c) <= 0x9F)
            return true;
    return false;
}

// The detector's name as one of the list. Its ISO-8859-1 is Windows-1252,
// which shows the same letters and more: a song never means C1 controls.
const TextEncoding& fromDetector(const std::string& guess, std::string_view bytes) {
    const TextEncoding* found = findTextEncoding(guess);
    // An empty guess ends up here as well.
    if (!found) return windows1252Encoding();
    if (sameName(found->name, "ISO-8859-1")) return windows1252Encoding();
    if (!hasWindowsOnlyBytes(bytes)) return *found;
    // Each Windows name in the sibling list must be in kEncodings, or byName returns the null that
    // is dereferenced here.
    for (const auto& [iso, windows] : kWindowsSiblings)
        if (sameName(found->name, iso)) return *byName(windows);
    // Other ISO sets, such as ISO-8859-9, fall to Windows-1252. Multibyte encodings such as
    // Shift-JIS use 0x80..0x9F in their letters, so there these bytes prove nothing and the guess
    // stands.
    return std::string_view(found->name).starts_with("ISO-8859-") ? windows1252Encoding() : *found;
}

struct IconvClose {
    void operator()(void* descriptor) const { iconv_close(static_cast<iconv_t>(descriptor)); }
};
using Converter = std::unique_ptr<void, IconvClose>;

Converter openConverter(const std::string& to, const char* from) {
    const iconv_t descriptor = iconv_open(to.c_str(), from);
    // iconv_open reports failure as -1, not null; passed on as it is, the pointer would count as
    // open and be closed.
    if (descriptor == reinterpret_cast<iconv_t>(-1)) return nullptr;
    return Converter(descriptor);
}

// Bytes of the UTF-8 character that starts the text; 1 for a stray byte.
size_t utf8CharacterLength(std::string_view text) {
    const auto lead = static_cast<unsigned char>(text.front());
    const size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    // A character cut off at the end counts only the bytes that are there, so the caller never
    // skips past its input. The text must not be empty.
    return std::min(length, text.size());
}

// What the conversion does where the input does not convert: null to fail,
// else the text put in its place and how many input bytes it stands for.
struct OnInvalid {
    std::string_view substitute;
    size_t (*skipped)(std::string_view rest);
};

// Converts in rounds: iconv runs until it is done, the output is full or the input is bad, and
// each round resumes where the last one stopped. Without onInvalid the first bad input gives
// nullopt; with it there is always a result.
std::optional<std::string> convert(void* descriptor, std::string_view input,
                                   const OnInvalid* onInvalid) {
    const auto cd = static_cast<iconv_t>(descriptor);
    std::string output(input.size() * 2 + 16, '\0');
    // An index, not a pointer, as a resize may move the buffer.
    size_t written = 0;
    while (!input.empty()) {
        char* in = const_cast<char*>(input.data());
        size_t inLeft = input.size();
        char* out = output.data() + written;
        size_t outLeft = output.size() - written;
        const size_t result = iconv(cd, &in, &inLeft, &out, &outLeft);
        // iconv moves its pointers even when it fails, so what was converted before the stop is
        // kept and not read again.
        written = size_t(out - output.data());
        input.remove_prefix(input.size() - inLeft);
        if (result != size_t(-1)) break;
        if (errno == E2BIG) {
            output.resize(output.size() * 2);
            continue;
        }
        // Both an invalid sequence and one cut off at the end of the input come here.
        if (!onInvalid) return std::nullopt;
        // The buffer starts with at least 16 bytes, so one doubling makes enough room.
        if (output.size() < written + 16) output.resize(output.size() * 2);
        output.replace(written, onInvalid->substitute.size(), onInvalid->substitute);
        written += onInvalid->substitute.size();
        // Must skip at least one byte, or the loop would meet the same input forever.
        input.remove_prefix(onInvalid->skipped(input));
        // Back to the initial state, so the text after the gap starts a fresh character.
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
    output.resize(written);
    return output;
}

// Stands in when iconv has no converter: one mark per byte, so a two-byte letter shows two.
std::string replaceNonAscii(std::string_view bytes) {
    std::string text;
    for (const char c : bytes)
        if (static_cast<unsigned char>(c) < 0x80)
            text += c;
        else
            text += kReplacement;
    return text;
}

}  // namespace

std::span<const TextEncoding> textEncodings() {
    return kEncodings;
}

// This and windows1252Encoding go by position, so the first two table entries must stay in place.
const TextEncoding& utf8Encoding() {
    return kEncodings[0];
}

const TextEncoding& windows1252Encoding() {
    return kEncodings[1];
}

const TextEncoding& rawBytes() {
    return kRawBytes;
}

const TextEncoding* findTextEncoding(std::string_view name) {
    if (const TextEncoding* found = byName(name)) return found;
    // Aliases point to a table name, not to another alias: "sjis" leads to "Shift-JIS" and from
    // there to its entry.
    for (const auto& [alias, encoding] : kAliases)
        if (sameName(name, alias)) return byName(encoding);
    return nullptr;
}

bool isAscii(std::string_view bytes) {
    for (const char c : bytes)
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
}

bool isValidUtf8(std::string_view bytes) {
    size_t i = 0;
    while (i < bytes.size()) {
        const auto lead = static_cast<unsigned char>(bytes[i]);
        if (lead < 0x80) {
            ++i;
            continue;
        }
        // The shortest form only, no surrogates, nothing beyond U+10FFFF.
        size_t length;
        uint32_t code;
        // 0xC0 and 0xC1 could only start overlong forms, and 0xF5 upwards only codes beyond the
        // range.
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
            code = lead & 0x1F;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            code = lead & 0x0F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            code = lead & 0x07;
        } else {
            return false;
        }
        if (i + length > bytes.size()) return false;
        for (size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(bytes[i + k]);
            if ((next & 0xC0) != 0x80) return false;
            // Six bits from each following byte: C3 A9 gives 3 << 6 | 0x29 = 0xE9.
            code = code << 6 | (next & 0x3F);
        }
        // Catches overlong forms that the lead byte lets through: E0 80 80 gives 0, below 0x800.
        const uint32_t smallest = length == 2 ? 0x80 : length == 3 ? 0x800 : 0x10000;
        if (code < smallest || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
        i += length;
    }
    return true;
}

std::string detectorGuess(std::string_view bytes) {
    uchardet_t detector = uchardet_new();
    if (!detector) return "";
    std::string guess;
    if (uchardet_handle_data(detector, bytes.data(), bytes.size()) == 0) {
        // The detector settles its answer only once told that the data has ended.
        uchardet_data_end(detector);
        // Copied here, as the name belongs to the detector deleted below.
        if (const char* name = uchardet_get_charset(detector)) guess = name;
    }
    uchardet_delete(detector);
    return guess;
}

// A single text that is not UTF-8 sends the whole song to the detector. No texts, or ASCII alone,
// give UTF-8.
const TextEncoding& decideEncoding(std::span<const std::string> texts) {
    bool allUtf8 = true;
    for (const std::string& text : texts)
        if (!isValidUtf8(text)) allUtf8 = false;
    if (allUtf8) return utf8Encoding();
    // One text per line, so that no two texts run into one word.
    std::string all;
    for (const std::string& text : texts) (all += text) += '\n';
    return fromDetector(detectorGuess(all), all);
}

std::string decodeText(std::string_view bytes, const TextEncoding& encoding) {
    if (!encoding.iconvName) return std::string(bytes);
    if (isAscii(bytes)) return std::string(bytes);
    const Converter converter = openConverter("UTF-8", encoding.iconvName);
    if (!converter) return replaceNonAscii(bytes);
    static constexpr OnInvalid kOneByte{kReplacement, [](std::string_view) { return size_t(1); }};
    // Never nullopt, since a substitute is given; each byte that does not convert becomes one
    // mark.
    return *convert(converter.get(), bytes, &kOneByte);
}

// Gives nullopt when a character has no place in the encoding or iconv cannot open it, so no
// letter is lost silently.
std::optional<std::string> encodeText(std::string_view utf8, const TextEncoding& encoding) {
    if (!encoding.iconvName || isAscii(utf8)) return std::string(utf8);
    const Converter converter = openConverter(encoding.iconvName, "UTF-8");
    if (!converter) return std::nullopt;
    return convert(converter.get(), utf8, nullptr);
}

std::string convertToCharset(std::string_view utf8, const char* charset) {
    if (isAscii(utf8)) return std::string(utf8);
    // TRANSLIT lets iconv choose a similar character first; what still fails becomes one "?" per
    // character, not per byte. A charset iconv does not know returns the UTF-8 as it came.
    const Converter converter = openConverter(std::string(charset) + "//TRANSLIT", "UTF-8");
    if (!converter) return std::string(utf8);
    static constexpr OnInvalid kOneCharacter{"?", utf8CharacterLength};
    return *convert(converter.get(), utf8, &kOneCharacter);
}

std::string fileNameForDisplay(std::string_view path) {
    // A path may hold any bytes; those that are not UTF-8 show as marks, so the result is for
    // display and may not open the file.
    return decodeText(path, utf8Encoding());
}

}  // namespace app
