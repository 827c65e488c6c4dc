// sqsing: turns a song whose words are lyric, text or marker events into a
// karaoke file. A scan finds the track and text type holding the words; the
// copy then puts a words track in front of that track and takes the words
// out of it.
#include <array>
#include <cstring>
#include <memory>
#include <string>

#include "karaoke/syllable_marks.h"
#include "smf/midi_filter.h"
#include "smf/varlen.h"
#include "tools/frame/conversion.h"

namespace sqsing {
namespace {

constexpr size_t kMaxInfoText = 255;
constexpr int kTextTypes = 16;
constexpr int32_t kMaxCountedTrack = 256;
// A track needs this many texts of one type to qualify: 19 are passed over, 20 count.
constexpr uint32_t kMinWords = 20;

constexpr int32_t kCopyOptions = OPT_GENERIC_CONTROLS | OPT_PLAIN_SYSEX;
// Everything but the deltas arrives raw, so the words pass can pick out the
// lyric events and drop the rest.
constexpr int32_t kWordsOptions = kCopyOptions | OPT_RAW_NOTES | OPT_RAW_POLY_AFTERTOUCH |
                                  OPT_RAW_CONTROLS | OPT_RAW_PROGRAMS | OPT_RAW_AFTERTOUCH |
                                  OPT_RAW_PITCHBEND | OPT_RAW_SYSTEM;

struct ScanResult {
    int32_t lyricTrack = 0;
    int32_t lyricType = 0;
    uint32_t words = 0;
    bool alreadyKaraoke = false;
    bool hasBlanks = false;
    std::string title, byline, copyright;
};

std::string infoText(uint32_t length, const uint8_t* data) {
    return std::string(reinterpret_cast<const char*>(data),
                       length < kMaxInfoText ? length : kMaxInfoText);
}

bool isWordType(int type) {
    return type == 1 || type == 5 || type == 6;
}

class KaraokeScan : public MidiReader {
public:
    KaraokeScan(const char* name, ScanResult& result)
        : MidiReader(name, nullptr, kReadWindow), result_(result) {}

    // Counts hold for one track at a time; trackEnd compares them with the best so far before the
    // next track clears them.
    void trackStart(int32_t, uint32_t, int32_t) override { counters_.fill(0); }
    void textEvent(int type, uint32_t length, const char*, const uint8_t* data) override;
    void trackEnd(int32_t track) override;

private:
    ScanResult& result_;
    std::array<uint32_t, kTextTypes> counters_{};
};

void KaraokeScan::textEvent(int type, uint32_t length, const char*, const uint8_t* data) {
    // One such text is enough, whatever its type or track; a lone "@" is not.
    if (length >= 2 && data[0] == '@') result_.alreadyKaraoke = true;
    // A blank at either end of a single word text shows that the song spaces its own words;
    // SyllableMarks then adds none.
    if (isWordType(type) && length > 0 && (data[0] == ' ' || data[length - 1] == ' '))
        result_.hasBlanks = true;
    if (type == 2) result_.copyright = infoText(length, data);
    if (type >= kTextTypes || currentTrack() > kMaxCountedTrack) return;
    uint32_t& counter = counters_[size_t(type)];
    // The first texts of a song are usually its title and who made it.
    if (isWordType(type) && counter == 0 && result_.title.empty())
        result_.title = infoText(length, data);
    // counter still holds the number of texts before this one, so 2 means the third of its type in
    // the track: of "A", "B", "C" the title is "A" and the byline "C". A later track can supply
    // either one while it is still empty.
    if (isWordType(type) && counter == 2 && result_.byline.empty())
        result_.byline = infoText(length, data);
    ++counter;
}

void KaraokeScan::trackEnd(int32_t track) {
    for (int type = 0; type < kTextTypes; ++type) {
        const uint32_t count = counters_[size_t(type)];
        if (count < kMinWords) continue;
        // Strictly greater, so a tie keeps the earlier find: with 40 texts of type 1 and 40 of
        // type 5 in one track, type 1 stays.
        if (result_.lyricTrack == 0 || count > result_.words) {
            result_.lyricTrack = track;
            result_.lyricType = type;
            result_.words = count;
        }
    }
}

class KaraokeWriter : public MidiFilter {
public:
    KaraokeWriter(const char* name, const ScanResult& scan)
        : MidiFilter(name), scan_(scan), marks_(!scan.hasBlanks) {}

    void header(uint32_t, int32_t tracks, int32_t division) override {
        MidiFilter::header(1, tracks, division);
    }
    void trackStart(int32_t track, uint32_t length, int32_t channel) override;
    void textEvent(int type, uint32_t length, const char* kind, const uint8_t* data) override;
    void rawEventInFile(int status, FILE* stream, int32_t offset, uint32_t length) override;
    void rawEvent(int status, uint32_t length, const uint8_t* data) override;

private:
    void insertWordsTrack(int32_t track);
    void writeInformation(int32_t track);
    void writeText(int type, const std::string& text);
    void sing(const std::string& syllable);

    const ScanResult& scan_;
    SyllableMarks marks_;
    int32_t savedPosition_ = 0;  // 0: the words track is not written yet
    bool inserting_ = false;
};

// Runs twice for the lyric track. The outer call starts insertWordsTrack, whose readTrack comes
// back here with inserting_ set: that inner call opens the words track and writes its information.
// The outer call then opens the copy. savedPosition_, set before the inner read, stops a second
// insertion.
void KaraokeWriter::trackStart(int32_t track, uint32_t length, int32_t channel) {
    if (track == scan_.lyricTrack && savedPosition_ == 0 && writer_) insertWordsTrack(track);
    MidiFilter::trackStart(track, length, channel);
    if (inserting_) writeInformation(track);
}

// Reads the lyric track once more, before its copy, writing only its words.
void KaraokeWriter::insertWordsTrack(int32_t track) {
    savedPosition_ = position();
    inserting_ = true;
    setOptions(kWordsOptions);
    // Back over the tag and length of the track chunk, four bytes each, so that readTrack meets
    // the chunk from its start.
    setPosition(savedPosition_ - 8);
    readTrack(track);
    setPosition(savedPosition_);
    inserting_ = false;
    setOptions(kCopyOptions);
    // The copy of the track starts from its beginning again.
    resetTrackClock();
    // Forgets the status left by the last event of the words pass; the copy must not take it over.
    runningStatus_ = -1;
}

void KaraokeWriter::writeInformation(int32_t track) {
    if (track == 1) {
        writeText(3, "Soft karaoke");
        writeText(1, "@KMIDI KARAOKE FILE");
    }
    writeText(3, "Words");
    writeText(1, "@LENGL");
    writeText(1, "@T" + scan_.title);
    writeText(1, "@Tby " + scan_.byline);
    if (!scan_.copyright.empty()) writeText(1, "@T" + scan_.copyright);
}

void KaraokeWriter::writeText(int type, const std::string& text) {
    writer_->meta(type, uint32_t(text.size()), reinterpret_cast<const uint8_t*>(text.data()));
}

void KaraokeWriter::textEvent(int type, uint32_t length, const char* kind, const uint8_t* data) {
    // Both type and track must match, so texts of the same type in other tracks are kept. Empty
    // texts are left out of the copy whatever their track.
    const bool word = type == scan_.lyricType && currentTrack() == scan_.lyricTrack;
    if (!inserting_ && (length == 0 || word)) return;
    MidiFilter::textEvent(type, length, kind, data);
}

void KaraokeWriter::rawEventInFile(int status, FILE* stream, int32_t offset, uint32_t length) {
    if (!inserting_) MidiFilter::rawEventInFile(status, stream, offset, length);
}

void KaraokeWriter::rawEvent(int status, uint32_t length, const uint8_t* data) {
    if (!inserting_) return MidiFilter::rawEvent(status, length, data);
    // A raw meta event: type, length as a variable-length quantity, text.
    if (status != 0xFF || length < 3 || data[0] != scan_.lyricType) return;
    const VarLen textLength = decodeVarLen({data + 1, length - 1});
    // The sizes must add up exactly, or the text would run past the event or leave bytes over. For
    // a type 5 event with "la ", data holds the type, the length 3 and three text bytes: 1 + 1 + 3
    // = 5, the length of the event.
    if (textLength.value == 0 || 1 + textLength.length + textLength.value != length) return;
    const char* text = reinterpret_cast<const char*>(data + 1 + textLength.length);
    sing(std::string(text, textLength.value));
}

void KaraokeWriter::sing(const std::string& syllable) {
    const std::optional<std::string> text = marks_.convert(syllable);
    // Nothing means that the line ends went into a pending mark. An empty text differs: "\n" with
    // no mark pending gives one, so a new line goes to the console but no event to the track, and
    // a following "la" becomes "/la".
    if (!text) return;
    std::fwrite(text->data(), 1, text->size(), stdout);
    if (marks_.markPending()) std::fputc('\n', stdout);
    if (!text->empty()) writeText(1, *text);
}

// Finds the words and says what was found; false when there are none to
// convert, the reason printed.
bool findWords(const char* input, ScanResult& scan) {
    {
        KaraokeScan scanner(input, scan);
        if (!scanner.isOpen()) {
            tool::printOpenError(input, scanner.openErrno());
            return false;
        }
        if (!scanner.readFile()) return false;
    }
    // lyricTrack stays 0 unless trackEnd finds at least kMinWords texts of one type in a track.
    // This test comes before the karaoke one, so a karaoke file with too few texts is reported as
    // having no lyrics.
    if (scan.lyricTrack == 0 || scan.lyricType == 0 || scan.words == 0) {
        std::printf("%s: no lyrics found\n", input);
        return false;
    }
    if (scan.alreadyKaraoke) {
        std::printf("%s: is already karaoke format\n", input);
        return false;
    }
    std::printf("lyric track: %d metatext: %d words: %d\n", int(scan.lyricTrack),
                int(scan.lyricType), int(scan.words));
    std::printf("copyright: %s\n", scan.copyright.c_str());
    return true;
}

}  // namespace

int tool_main(int argc, char** argv) {
    const tool::Interface interface = {
        .name = "sqsing",
        .version = "1.2",
        .bannerStream = stderr,
        .usageStream = stdout,
        .usage = {"sqsing converts a midi file with lyrics to karaoke type 1 format\n",
                  "usage: sqsing file.mid file.kar\n", "-version\tget program version\n"},
        .options = {tool::versionOption(2)},
        .fileArgs = 2,
        .invalidOptionStream = stderr};
    // Shared by both passes: examineSource must fill it before buildFilter runs, as KaraokeWriter
    // reads hasBlanks in its constructor. The writer keeps a reference, so scan has to outlive it.
    ScanResult scan;
    const auto examineSource = [&scan](const char* source) { return findWords(source, scan); };
    const auto buildFilter = [&scan](const char* source) {
        auto writer = std::make_unique<KaraokeWriter>(source, scan);
        writer->setOptions(OPT_PLAIN_SYSEX);
        return writer;
    };
    return tool::runConversion(interface, argc, argv,
                               {.examineSource = examineSource, .buildFilter = buildFilter});
}

}  // namespace sqsing
