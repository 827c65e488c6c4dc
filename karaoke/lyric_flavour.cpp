/*
 * Rewrites the meta events of a karaoke song so that a given sequencer or keyboard can show the
 * words. LyricConverter::meta sorts the events: some are dropped, others go straight to the
 * writer, and texts go to syllable, which takes off leading marks and sends each mark and the
 * remaining text through write as separate events. The flavour picks the kind of event in write;
 * no state is kept between events.
 */
#include "karaoke/lyric_flavour.h"

#include <cstring>

const LyricFlavour kCakewalkFlavour{SyllableForm::Lyric, "\r", "\n", false};
const LyricFlavour kTune1000Flavour{SyllableForm::Lyric, "\r", "\n", false};
const LyricFlavour kCakewalk3Flavour{SyllableForm::Marker, "\r", "\n", false};
const LyricFlavour kFarfisaFlavour{SyllableForm::SystemExclusive, nullptr, nullptr, false};
const LyricFlavour kGeneralMusicFlavour{SyllableForm::Lyric, "|", nullptr, true};

namespace {
constexpr int kText = 1;
constexpr int kTrackName = 3;
constexpr int kLyric = 5;
constexpr int kMarker = 6;
constexpr uint8_t kFarfisaLyricHeader[] = {0x00, 0x20, 0x0B, 0x10, 0x7D};

// Only ASCII letters: the encoding of other bytes is unknown.
bool isLetter(uint8_t byte) {
    return (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z');
}
}  // namespace

void LyricConverter::meta(int type, uint32_t length, const uint8_t* data, int32_t track) {
    // Empty events leave here, so the tests below may read data[0].
    if (length == 0) return writer_.meta(type, 0, data);
    if (type == kTrackName && track != 1) return;
    if (type == kText && data[0] == '@') return;
    if (type != kText) return writer_.meta(type, length, data);
    syllable(length, data);
}

void LyricConverter::syllable(uint32_t length, const uint8_t* data) {
    // The slash is tested first: "/\la" gives the line mark, the paragraph mark and "la", but
    // "\/la" gives the paragraph mark and "/la".
    if (length > 0 && data[0] == '/') {
        ++data;
        --length;
        mark(flavour_.lineMark);
    }
    if (length > 0 && data[0] == '\\') {
        ++data;
        --length;
        mark(flavour_.paragraphMark);
    }
    std::string text(reinterpret_cast<const char*>(data), length);
    // With continuation "la" becomes "la_", while "la " stays as it is, since its last byte is no
    // letter.
    if (flavour_.continuation && length > 0 && isLetter(data[length - 1])) text += '_';
    write(text);
}

void LyricConverter::mark(const char* text) {
    if (text) write(text);
}

void LyricConverter::write(const std::string& text) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    const uint32_t length = uint32_t(text.size());
    switch (flavour_.form) {
        case SyllableForm::Lyric:
            return writer_.meta(kLyric, length, bytes);
        case SyllableForm::Marker:
            return writer_.meta(kMarker, length, bytes);
        case SyllableForm::SystemExclusive: {
            std::string body(reinterpret_cast<const char*>(kFarfisaLyricHeader),
                             sizeof kFarfisaLyricHeader);
            body += text;
            return writer_.sysexWhole(uint32_t(body.size()),
                                      reinterpret_cast<const uint8_t*>(body.data()));
        }
    }
}
