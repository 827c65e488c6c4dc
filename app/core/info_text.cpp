/*
 * Builds the text that describes one document: file facts, lyric availability, the track listing
 * and the blocks of song texts. informationText joins the parts in a fixed order and notes in the
 * document where the block of its first text item begins. The track part comes from a listing
 * callback that writes to a temporary stream; its lines are decoded, polished and kept in the
 * document's cache, which is reused while the verbose setting stays the same.
 */
#include "app/core/info_text.h"

#include <fstream>

#include "app/core/format.h"
#include "listing/track_info.h"
#include "smf/division.h"
#include "tools/frame/tool_frame.h"

namespace app {

namespace {

// A plain pointer, so two of them, or one and a literal, cannot be joined with +; one side of the
// first + must already be a std::string.
constexpr const char* kEnd = "\r\n";

// A text of the information text, in the user's language.
std::string L(const char* english) {
    return inUserLanguage(english);
}

std::string formatName(int32_t format) {
    switch (format) {
        case 0:
            return L("single track with multiple channels");
        case 1:
            return L("logical tracks with single channel per track");
        case 2:
            return L("song per track");
        default:
            return L("unknown");
    }
}

// The whole file, in the document's encoding.
std::string textOfFile(const Document& document) {
    std::ifstream in(document.path(), std::ios::binary);
    // A failed open is reported as the returned text itself, so it appears where the contents
    // would.
    if (!in) return format("cannot open %s", document.shownPath().c_str());
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    return decodeText(bytes, document.textEncoding());
}

std::string resolutionText(int32_t division) {
    const int frames = smpteFramesPerSecond(division);
    // Tested before the general case because 29 stands for the fractional rate 29.97, which the
    // whole number alone would show wrongly.
    if (frames == 29)
        return format(
            L("MIDI resolution:\t29.97 frames per second (drop frame), %d units per frame").c_str(),
            smpteUnitsPerFrame(division));
    if (frames != 0)
        return format(L("MIDI resolution:\t%d frames per second, %d units per frame").c_str(),
                      frames, smpteUnitsPerFrame(division));
    // The second figure counts units per whole note: a division of 96 gives "96 units per beat
    // (1/384)".
    return format(L("MIDI resolution:\t%d units per beat (1/%d)").c_str(), division, division * 4);
}

void appendFacts(std::string& text, const SongFacts& f) {
    text += format(L("Filesize:\t%ld bytes").c_str(), long(f.fileSize)) + kEnd;
    text +=
        format(L("MIDI version:\t%d (%s)").c_str(), f.format, formatName(f.format).c_str()) + kEnd;
    text += format(L("MIDI tracks:\t%d").c_str(), f.tracks) + kEnd;
    text += resolutionText(f.resolution) + kEnd;
    text += L("MIDI song time:\t") + songTimeText(f.songLengthMs) + kEnd;
    text += format(L("MIDI initial tempo:\t%d beats per minute").c_str(), f.initialTempo) + kEnd;
}

// A block of texts under its caption; where the highlighted items begin.
void appendBlock(std::string& text, Document& document, const char* caption,
                 const std::string& block, int32_t kind) {
    // An empty block leaves out its caption too and does not touch the highlight.
    if (block.empty()) return;
    text += std::string(kEnd) + kEnd + L(caption) + kEnd;
    const auto& items = document.textItems();
    // The kind of the first item alone decides which block carries the highlight. The offset is
    // taken after the caption and before the block is added, so it is the byte position of the
    // block's first character.
    if (!items.empty() && items.front().kind == kind) {
        document.highlightOffset = int32_t(text.size());
        document.highlightLine = countLineEnds(text);
    }
    text += block;
}

void replaceFirst(std::string& line, const std::string& word, const std::string& by) {
    const size_t at = line.find(word);
    if (at != std::string::npos) line.replace(at, word.size(), by);
}

}  // namespace

void writeTrackListing(const std::string& songPath, FILE* out, bool verbose) {
    TrackInfo info(songPath.c_str(), tool::readingThreads());
    if (info.stream()) info.printListing(out, verbose);
}

std::string songTimeText(uint32_t ms) {
    // Minutes are not carried into hours: 3600000 ms gives "60:00.000".
    return format("%u:%02u.%03u", ms / 60000, ms / 1000 % 60, ms % 1000);
}

std::string informationText(Document& document, bool verbose, const TrackListing& listing) {
    if (document.isText()) return textOfFile(document);
    // Reset first, because appendBlock sets both only when a filled block matches the first item;
    // otherwise a rebuilt text would keep the old position.
    document.highlightOffset = document.highlightLine = -1;
    const SongFacts& f = document.facts();
    std::string text = L("Filename:\t") + document.shownPath() + kEnd;
    if (!document.valid())
        text += document.errorText() + kEnd;
    else
        appendFacts(text, f);
    if (!f.copyright.empty()) text += L("MIDI copyright:\t") + f.copyright + kEnd;
    text += L("MIDI lyrics:\t");
    // The karaoke flag counts only when there are lyrics; without them the pieces read "not
    // available".
    text += L(f.hasLyrics ? (f.karaoke ? "karaoke words" : "words") : "not");
    text += L(" available") + kEnd;
    text += kEnd + trackInformation(document, verbose, listing);
    appendBlock(text, document, "Text:", f.textBlock, kTextKindText);
    appendBlock(text, document, "Lyrics:", f.lyricsBlock, kTextKindLyric);
    appendBlock(text, document, "Markers:", f.markerBlock, kTextKindMarker);
    // Added without appendBlock, so this part never receives the highlight.
    if (!f.otherText.empty())
        text += std::string(kEnd) + kEnd + L("Other Text:") + kEnd + f.otherText;
    return text;
}

std::optional<std::string> polishTrackInfoLine(std::string line) {
    for (const char* skipped : {"File", "Tempo:", "Resolution:"})
        if (line.starts_with(skipped)) return std::nullopt;
    if (!line.empty() && line.back() == '\n') line.pop_back();
    static const char* const kWords[][2] = {
        {"Track ", "Track "},        {"tempo track", " Tempotrack"},
        {"NOCHANNEL", "no channel"}, {"MULTICHANNEL", "more channels"},
        {"channel", "channel"},      {"name:", "Name:"},
        {"volume:", "Volume:"},      {"balance:", "Balance:"},
        {"program:", "Program:"},    {"tact:", "Tact:"},
    };
    // The pairs run in table order, each on the line the earlier ones left, and change one
    // occurrence at most. In English "Track 2 MULTICHANNEL volume:90" becomes "Track 2 more
    // channels Volume:90". Pairs with equal sides matter only when the word is translated.
    for (const auto& word : kWords) replaceFirst(line, word[0], L(word[1]));
    return line;
}

const std::string& trackInformation(Document& document, bool verbose, const TrackListing& listing) {
    std::string& cache = document.trackInfoCache;
    // An empty cache counts as not built, so a listing without kept lines is produced again on the
    // next call. The returned reference is to the cache itself and shows any later rebuild.
    if (!cache.empty() && document.cachedVerbose == verbose) return cache;
    cache.clear();
    document.cachedVerbose = verbose;
    // An anonymous file of this process: two windows programs of one user, or
    // tests running side by side, never read each other's listing.
    FILE* out = std::tmpfile();
    if (!out) return cache;
    listing(document.path(), out, verbose);
    // The same stream is written and then read, which needs a repositioning in between. The
    // callback must therefore leave it open.
    std::rewind(out);
    // Track names in the listing are the song's bytes.
    auto take = [&cache, &encoding = document.textEncoding()](const std::string& line) {
        if (const auto shown = polishTrackInfoLine(decodeText(line, encoding)))
            cache += *shown + kEnd;
    };
    std::string line;
    // The variable is an int so that the byte 255 stays distinct from EOF.
    for (int c; (c = std::fgetc(out)) != EOF;) {
        if (c != '\n') {
            line += char(c);
            continue;
        }
        take(line);
        line.clear();
    }
    // Keeps a last line that has no line end.
    if (!line.empty()) take(line);
    std::fclose(out);
    return cache;
}

}  // namespace app
