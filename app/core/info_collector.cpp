#include "app/core/info_collector.h"

#include <algorithm>

namespace app {

InfoCollector::InfoCollector(const char* path) : MidiParallelReader(path, nullptr) {}

// The document judges the file by readFile alone; nothing is printed.
void InfoCollector::error(const char*) {
    setAbort();
}
void InfoCollector::warning(const char*) {}

void InfoCollector::header(uint32_t format, int32_t tracks, int32_t division) {
    facts_.format = int32_t(format);
    facts_.tracks = tracks;
    facts_.resolution = division;
    facts_.fileSize = fileSize();
    facts_.trackTitles.assign(size_t(std::clamp(tracks, 0, kMaxTitledTracks)), "");
}

void InfoCollector::textEvent(int type, uint32_t length, const char*, const uint8_t* data) {
    std::string text(reinterpret_cast<const char*>(data), length);
    switch (type) {
        case 2:
            if (!facts_.copyright.empty()) facts_.copyright += "\r\n";
            facts_.copyright += text;
            break;
        case 3:
            addTitle(text);
            break;
        case kTextKindLyric:
            addTimedText(kTextKindLyric, uniformLineEnds(text), facts_.lyricsBlock, lyricLines_);
            break;
        case kTextKindMarker:
            addTimedText(kTextKindMarker, uniformLineEnds(text), facts_.markerBlock, markerLines_);
            break;
        case kTextKindText:
            addKaraokeText(std::move(text));
            break;
        default:
            facts_.otherText += text + "\r\n";
            break;
    }
}

void InfoCollector::addTitle(const std::string& text) {
    const int32_t track = currentTrack();
    if (track < 1 || track > kMaxTitledTracks) return;
    if (size_t(track) > facts_.trackTitles.size()) facts_.trackTitles.resize(size_t(track));
    std::string& title = facts_.trackTitles[size_t(track - 1)];
    if (title.empty()) title = text;
}

void InfoCollector::addTimedText(int32_t kind, const std::string& text, std::string& block,
                                 int32_t& lines) {
    TextItem item;
    item.time = trackTimeMs();
    item.kind = kind;
    item.offset = int32_t(block.size());
    const bool lineEnd = text.size() >= 2 && text.compare(text.size() - 2, 2, "\r\n") == 0;
    item.length = int32_t(text.size()) - (lineEnd ? 2 : 0);
    item.line = lines;
    facts_.items.push_back(item);
    block += text;
    lines += countLineEnds(text);
    ++textEvents_;
}

// Karaoke syllables: "\" and "/" start new lines once the file has shown
// itself as karaoke; each line piece is an item of its own.
void InfoCollector::addKaraokeText(std::string text) {
    if (facts_.karaoke)
        std::replace_if(
            text.begin(), text.end(), [](char c) { return c == '\\' || c == '/'; }, '\n');
    if (!text.empty() && text.front() == '@') {
        facts_.karaoke = true;
        facts_.textBlock += "\r\n";
        ++textLines_;
    }
    text = uniformLineEnds(text);
    size_t start = 0;
    for (;;) {
        const size_t end = text.find("\r\n", start);
        const std::string piece = text.substr(start, end == std::string::npos ? end : end - start);
        TextItem item;
        item.time = trackTimeMs();
        item.kind = kTextKindText;
        item.offset = int32_t(facts_.textBlock.size());
        item.length = int32_t(piece.size());
        item.line = textLines_;
        facts_.items.push_back(item);
        facts_.textBlock += piece;
        if (end == std::string::npos) break;
        facts_.textBlock += "\r\n";
        ++textLines_;
        start = end + 2;
    }
    ++textEvents_;
}

void InfoCollector::tempo(uint32_t microsPerQuarter) {
    // A zero tempo would divide by zero; the next real one counts instead.
    if (tempoSeen_ || microsPerQuarter == 0) return;
    tempoSeen_ = true;
    facts_.initialTempo = int32_t(60000000.0 / microsPerQuarter);
}

void InfoCollector::noteOn(int, int, int) {
    facts_.lastNoteMs = trackTimeMs();
}
void InfoCollector::noteOff(int, int, int) {
    facts_.lastNoteMs = trackTimeMs();
}

void InfoCollector::endOfFile() {
    if (!tempoSeen_) facts_.initialTempo = 120;
    facts_.songLengthMs = trackTimeMs();
    facts_.songLengthTicks = trackTime();
    facts_.hasLyrics =
        textEvents_ > 50 || !facts_.lyricsBlock.empty() || !facts_.markerBlock.empty();
}

}  // namespace app
