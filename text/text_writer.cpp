/*
 * Turns the events that MidiReader finds in a MIDI file into lines of text, with mode deciding
 * which of them are printed. A pause comes first through deltaTime, which leaves an indent in
 * pendingBlanks_ for whatever is printed next; begin or startLine then uses it up. In full mode
 * readFile can take tracks already printed by other writers of this class and puts their text,
 * messages and end state in as if it had read them itself. A track printed here is either checked
 * for its channels beforehand or held in memory until its end, since the channel named at its
 * start may prove wrong.
 */
#include "text/text_writer.h"

#include <algorithm>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <string>

#include "smf/names.h"
#include "smf/varlen.h"
#include "text/parallel_tracks.h"
#include "text/text_form.h"

namespace fmt = textform::format;

namespace {

const char* formatDescription(uint32_t format) {
    switch (format) {
        case 0:
            return "single multichanneltrack";
        case 1:
            return "several tracks with seperated channels to play all at once";
        case 2:
            return "several multichanneltracks to play one by one";
        default:
            return "unknown version";
    }
}

// The fewest decimals (from the usual five) that give the tempo back.
std::string beatsText(uint32_t micros) {
    // micros must not be 0; tempo prints that case without coming here.
    const double beats = 60000000.0 / micros;
    char text[64];
    // A tempo of 500000 comes back from 120.00000 at the first try. 16777215 needs a sixth
    // decimal: 3.57628 reads back as 16777210, but 3.576279 as 16777215. If even twelve decimals
    // do not match, the last text is used.
    for (int decimals = fmt::kBeatsDecimals; decimals <= 12; ++decimals) {
        std::snprintf(text, sizeof text, fmt::kBeatsNumber, decimals, beats);
        if (uint32_t(60000000.0 / std::strtod(text, nullptr) + 0.5) == micros) break;
    }
    return text;
}

}  // namespace

TextWriter::TextWriter(const char* name, FILE* out) : MidiReader(name, nullptr), out_(out) {}

TextWriter::~TextWriter() = default;

void TextWriter::print(const char* format, ...) {
    va_list args;
    va_start(args, format);
    out_.vformat(format, args);
    va_end(args);
}

// Tells whether an event is printed in this mode and, if so, writes the indent it is owed. An
// event that is left out keeps pendingBlanks_ for the next one.
bool TextWriter::begin(int32_t fromMode) {
    if (mode < fromMode) return false;
    out_.blanks(pendingBlanks_);
    pendingBlanks_ = 0;
    return true;
}

bool TextWriter::beginChannelEvent(int32_t fromMode, int channel) {
    if (!begin(fromMode)) return false;
    printChannel(channel);
    return true;
}

void TextWriter::printChannel(int channel) {
    if (mode == kFull) out_.commit(channelPrefix(out_.reserve(kMaxChannelPrefix), channel));
}

// The channel of a channel event in full mode, where it changes.
char* TextWriter::channelPrefix(char* p, int channel) {
    // This only takes note of the mismatch; readTrack looks at the flag after the track's end and
    // prints the track again.
    if (namedChannel_ >= 0 && channel != namedChannel_) otherChannelSeen_ = true;
    // The text names a channel once and lets it hold until another one comes, which is why
    // trackChannel_ is updated below.
    if (!everyChannel && channel == trackChannel_) return p;
    static constexpr std::string_view kHighChannels[] = {"B", "C", "D", "E", "F", "10"};
    *p++ = '[';
    // Channels count from 0 here and from 1 in the text. Channel 10 is written [11] in decimal;
    // where shortChannelForm declines it, it becomes [$B], and channel 15 becomes [$10]. The table
    // starts at channel 10, so the else branch must not see a lower one.
    if (decimal || textform::shortChannelForm(channel) || channel > 15) {
        p = textout::number(p, uint32_t(channel + 1));
    } else {
        *p++ = '$';
        p = textout::put(p, kHighChannels[channel - 10]);
    }
    *p++ = ']';
    trackChannel_ = channel;
    return p;
}

// Does the work of begin for lines built in place, but without its test: callers check mode first,
// or the indent would be lost on an event that is not printed. n must cover all that the caller
// writes after the indent, and the caller must commit the end pointer.
char* TextWriter::startLine(size_t n) {
    const int blanks = std::max(pendingBlanks_, 0);
    pendingBlanks_ = 0;
    char* p = out_.reserve(n + size_t(blanks));
    if (blanks == 0) return p;
    if (blanks == 2) {
        p[0] = p[1] = ' ';
        return p + 2;
    }
    std::memset(p, ' ', size_t(blanks));
    return p + blanks;
}

void TextWriter::printWord(int channel, std::string_view word, int value) {
    if (mode < kFull) return;
    // The 16 extra characters hold a space, up to five digits and the line end. The value must be
    // below 100000, the limit of textout::number.
    char* p = channelPrefix(startLine(kMaxChannelPrefix + word.size() + 16), channel);
    p = textout::put(p, word);
    *p++ = ' ';
    p = textout::number(p, uint32_t(value));
    *p++ = '\n';
    out_.commit(p);
}

void TextWriter::error(const char* message) {
    print("// error: %s\n", message);
}

// ---- file structure ----------------------------------------------------------

void TextWriter::dump(int32_t offset, int64_t length) {
    // An offset at or past the end of the file makes length zero or negative, and the loop does
    // not run.
    length = std::min<int64_t>(length, int64_t(fileSize_) - offset);
    for (int64_t done = 0; done < length; done += fmt::kBytesPerLine) {
        const uint32_t n = uint32_t(std::min<int64_t>(fmt::kBytesPerLine, length - done));
        const uint8_t* bytes = window(int32_t(offset + done), n);
        if (!bytes) return;
        print("//");
        for (uint32_t i = 0; i < n; ++i) print(" %02X", bytes[i]);
        print("\n");
    }
}

// A division whose high byte is negative counts frames per second (negated)
// and units per frame; the text keeps both bytes as they are.
void TextWriter::readFrameRate() {
    const uint8_t* bytes = window(chunkStart_ + 12, 2);
    // The bytes E8 28 give 24 frames per second and 40 units per frame. A high byte below 0x80
    // means ticks per quarter, which framesPerSecond_ marks with 0; a header that cannot be read
    // counts as that too.
    framesPerSecond_ = bytes && bytes[0] >= 0x80 ? -int(int8_t(bytes[0])) : 0;
    unitsPerFrame_ = bytes ? bytes[1] : 0;
}

void TextWriter::printUnit(int32_t division) {
    if (framesPerSecond_ == 0) {
        print("  unit %d // is 1/4\n", int(division));
        return;
    }
    // The sign goes back on the rate, so that the bytes E2 08 are written as "unit -30 8". What
    // follows the slashes is a remark for people.
    print("  unit -%d %d // ", framesPerSecond_, unitsPerFrame_);
    if (framesPerSecond_ == 29)
        print("29.97 frames per second (drop frame)");
    else
        print("%d frames per second", framesPerSecond_);
    print(", %d units per frame\n", unitsPerFrame_);
}

void TextWriter::header(uint32_t format, int32_t tracks, int32_t division) {
    // The frame rate and the empty pause cache come before the return below, because a track
    // writer formats its pauses with them as well.
    readFrameRate();
    // Cached texts depend on the division, so those of an earlier header must go.
    pauseTexts_.assign(kCachedPauses, PauseText{});
    if (trackWriter_) return;  // the song's writer prints the header
    print("// %s\n", fileName());
    if (chunkStart_ != 0)
        print(" // Warning: %ld bytes garbage at beginning of file\n", long(chunkStart_));
    if (mode == kError && tracks == 0) error("no track found");
    if (structureMode()) {
        print("mthd\n");
        print("  version %d // %s\n", int(format), formatDescription(format));
        print("  // %d track%s\n", int(tracks), tracks == 1 ? "" : "s");
        printUnit(division);
        if (chunkLength_ > 6) {
            print("// Warning: %ld bytes garbage in header:\n", long(chunkLength_ - 6));
            // The chunk's tag and length take 8 bytes and the regular header data 6, so the
            // surplus starts at 14.
            dump(chunkStart_ + 14, int64_t(chunkLength_) - 6);
        }
        print("end mthd\n");
    }
    // Frames have no measures.
    if (tact && framesPerSecond_ == 0) {
        // A file that fails later still has the measures read up to there.
        measureMap_ = std::make_unique<MeasureMap>(fileName(), stream());
        measureMap_->readFile();
        // The map has to go before its address is taken: marks_ then becomes null, and deltaTime
        // prints pauses without measures.
        if (division <= 0) measureMap_.reset();
        marks_ = measureMap_.get();
    }
}

// The channel guess of a track looks at its bytes, not at its events as the
// reader delivers them, and so may name one channel for a track that holds
// others; such a text would not compile. The track's text waits in memory
// until its end, and a track that turns out to hold another channel is
// printed again as a multichannel track.
bool TextWriter::readTrack(int32_t track) {
    // A verdict left from the track before would otherwise decide the channel in trackStart.
    verdict_.reset();
    if (mode != kFull) return MidiReader::readTrack(track);
    verdict_ = checkLongTrack(track);
    if (verdict_) return MidiReader::readTrack(track);
    // Reading the track changes these three, and a second pass must start from the same values as
    // the first.
    const int32_t start = position_;
    const uint32_t tempo = tempo_;
    const bool tempoElsewhere = tempoElsewhere_;
    otherChannelSeen_ = false;
    // Text from before this track is flushed or marked off here, so that dropHeld removes this
    // track's text alone.
    out_.hold();
    bool ok = MidiReader::readTrack(track);
    if (otherChannelSeen_) {
        out_.dropHeld();
        position_ = start;
        tempo_ = tempo;
        tempoElsewhere_ = tempoElsewhere;
        // The first pass may have ended early and left these set, which would stop the second one.
        abort_ = stopTrack_ = false;
        // While this is set, trackStart makes the track multichannel, and warnings and progress
        // stay silent, as the first pass has already given them.
        rereading_ = true;
        ok = MidiReader::readTrack(track);
        rereading_ = false;
    }
    // Reached after a failed reading too, so that the text up to the failure still comes out.
    out_.release();
    return ok;
}

// A long track is read once more before it is printed, for its channels,
// instead of keeping its text until its end.
std::optional<ChannelCheck::Verdict> TextWriter::checkLongTrack(int32_t track) {
    const std::optional<TrackChunk> chunk = trackChunkAt(position_);
    // No verdict means that readTrack holds the text instead. That suits a short track, and also a
    // position where no track chunk can be read.
    if (!chunk || chunk->length <= kLongTrack) return std::nullopt;
    if (!channelCheck_) channelCheck_ = std::make_unique<ChannelCheck>(fileName());
    return channelCheck_->check(track, position_, tempo_);
}

std::optional<TextWriter::TrackChunk> TextWriter::trackChunkAt(int32_t offset) {
    const uint8_t* chunk = window(offset, 8);
    if (!chunk || std::memcmp(chunk, "MTrk", 4) != 0) return std::nullopt;
    // The length is stored with the highest byte first: 00 00 01 2C is 300. It counts the data
    // behind these 8 bytes, while the offset returned is that of the tag.
    const uint32_t length =
        uint32_t(chunk[4]) << 24 | uint32_t(chunk[5]) << 16 | uint32_t(chunk[6]) << 8 | chunk[7];
    return TrackChunk{offset, length};
}

std::vector<TextWriter::TrackChunk> TextWriter::trackChunks() {
    std::vector<TrackChunk> chunks;
    // Wider than the 32-bit offsets of the chunks, since a length read from the file can reach
    // almost 4 GB and would overflow them.
    int64_t offset = position_;
    for (int32_t track = 1; track <= numTracks_ && offset + 8 <= fileSize_; ++track) {
        const std::optional<TrackChunk> chunk = trackChunkAt(int32_t(offset));
        // The list ends at the first chunk that is not a track, so it can be shorter than
        // numTracks_.
        if (!chunk) break;
        chunks.push_back(*chunk);
        offset += 8 + int64_t(chunk->length);
        if (offset > INT32_MAX) break;
    }
    return chunks;
}

// The song's reading, with the tracks that were printed elsewhere put in.
// The times of -ms follow every tempo before them, so that text is printed
// in order here.
bool TextWriter::readFile() {
    // A track writer takes the plain way too, or it would set up parallel tracks of its own.
    if (mode != kFull || milliseconds || trackWriter_) return MidiReader::readFile();
    abort_ = false;
    eventStart_ = position_;
    if (!readHeader()) return false;
    // Set up after the header, when the number of tracks is known and position_ stands at the
    // first chunk behind it.
    ParallelTracks parallel(*this);
    for (int32_t track = 1; track <= numTracks_; ++track) {
        currentTrack_ = track;
        const std::unique_ptr<TrackText> done = parallel.take(track);
        // Without a finished text, or with one cut off by a large pause, the track is read here.
        // position_ is right for that, because putTrack leaves it at the end of the track before.
        const bool ok = done && !done->largePause ? putTrack(*done) : readTrack(track);
        if (!ok) return false;
    }
    if (position_ >= fileSize_) {
        lastProgress_ = 100;
        progress(100);
    }
    endOfFile();
    return true;
}

bool TextWriter::putTrack(TrackText& done) {
    out_.putBlock(std::move(done.text), done.length);
    for (const TrackText::Message& message : done.messages) {
        // A negative percent marks an entry as a warning; the others are progress, which is
        // skipped when the number has not changed.
        if (message.percent < 0) {
            MidiReader::warning(message.warning.c_str());
        } else if (message.percent != lastProgress_) {
            lastProgress_ = message.percent;
            progress(message.percent);
        }
    }
    // From here on the writer's state is what reading the track itself would have left, so the
    // next track or endOfFile can go on from it.
    position_ = done.end;
    eventStart_ = done.eventStart;
    // Without a tempo event lastTempo is just the value printTrack started from, which must not
    // replace the song's tempo.
    if (done.tempoSeen) tempo_ = done.lastTempo;
    return done.read;
}

// Prepares this writer to print single tracks for main. The options are copied and collecting is
// switched on before the header is read, since header and all later output depend on them.
bool TextWriter::becomeTrackWriter(const TextWriter& main) {
    trackWriter_ = true;
    mode = main.mode;
    units = main.units;
    milliseconds = main.milliseconds;
    tact = main.tact;
    decimal = main.decimal;
    everyChannel = main.everyChannel;
    // The measures are borrowed, not copied: main's map must live as long as this writer uses it.
    // The header callback leaves marks_ alone in a track writer.
    marks_ = main.marks_;
    setOptions(main.options());
    out_.collect();
    out_.shareBlocks(main.out_.blocks());
    const bool ok = isOpen() && readHeader();
    // What the header had to report comes from main's own reading, so it is dropped here.
    messages_.clear();
    return ok;
}

// Before its first tempo event a track is read at the slowest tempo there
// is: a pause that lasts too long at the real one does at that one too, and
// the song's writer then reads the track itself.
TextWriter::TrackText TextWriter::printTrack(int32_t track, TrackChunk chunk) {
    // The text is mostly a few times as long as the chunk.
    out_.expectText(size_t(chunk.length) * 5 + 4096);
    // All state that belongs to one track is set afresh, so the result does not depend on which
    // track this writer printed before.
    position_ = chunk.offset;
    currentTrack_ = track;
    tempo_ = 0xFFFFFF;
    abort_ = stopTrack_ = false;
    largePauseSeen_ = tempoSeen_ = false;
    messages_.clear();
    TrackText done;
    done.read = readTrack(track);
    // Collecting stays switched on, with an empty buffer ready for the next track.
    done.text = out_.takeText(done.length);
    done.messages = std::move(messages_);
    // A vector that has been moved from may still hold something; clearing it makes it empty for
    // certain.
    messages_.clear();
    done.eventStart = eventStart_;
    done.end = position_;
    done.largePause = largePauseSeen_;
    done.tempoSeen = tempoSeen_;
    done.lastTempo = tempo_;
    return done;
}

void TextWriter::warning(const char* message) {
    // The first pass has given the same warnings already.
    if (rereading_) return;
    if (trackWriter_)
        messages_.push_back({-1, message});
    else
        MidiReader::warning(message);
}

void TextWriter::trackStart(int32_t track, uint32_t, int32_t channel) {
    endOfTrackSeen_ = false;
    // Gives deltaTime the measures of this track from its beginning; a track that is read again
    // gets them anew.
    if (marks_) trackMeasures_ = marks_->measuresOf(track);
    // A verdict that does not match the guess would be of another reading:
    // a multichannel track prints right whatever it holds.
    if (rereading_ || (verdict_ && (verdict_->otherChannels || verdict_->guess != channel)))
        trackChannel_ = channel = kMultiChannel;
    // The channel the text commits itself to. A value below 0 commits to none and switches off the
    // comparison in channelPrefix.
    namedChannel_ = channel;
    if (!structureMode()) return;
    print("\nmtrk");
    if (channel >= 0) print(fmt::kTrackChannel, unsigned(channel + 1));
    if (channel == kMultiChannel) print(" // multichannel track");
    print("  // track %d\n", int(track));
}

void TextWriter::trackEnd(int32_t) {
    // endOfTrack sets the flag and trackStart clears it, so the warning concerns this track alone.
    if (mode != kChunk && !endOfTrackSeen_) print(" // Warning: end of track meta event missing\n");
    if (mode == kFull) print("\nend mtrk\n");
    if (mode == kChunk || mode == kInfo) print("end mtrk\n");
    if (mode == kLyric) {
        // Lyrics that already ended their line get no second line break.
        if (!lineEnded_) print("\n");
        lineEnded_ = true;
    }
}

void TextWriter::endOfTrack() {
    endOfTrackSeen_ = true;
}

void TextWriter::endOfFile() {
    if (mode != kFull && mode != kError) return;
    // position_ stands behind the last track by now; what is left belongs to no track. In kError
    // mode the warning appears without the bytes.
    const int64_t garbage = int64_t(fileSize_) - position_;
    if (garbage <= 0) return;
    print(" // Warning: %ld bytes garbage at end of file\n", long(garbage));
    if (mode == kFull) dump(position_, garbage);
}

void TextWriter::progress(int percent) {
    // Progress goes to stderr, apart from the text, and its carriage return lets the next number
    // overwrite this one. A track writer queues it instead, for putTrack to show in track order.
    if (mode < kChunk || rereading_) return;
    if (trackWriter_)
        messages_.push_back({percent, {}});
    else
        std::fprintf(stderr, "%-3d%%\r", percent);
}

// ---- pauses ------------------------------------------------------------------

void TextWriter::positionComment(uint32_t tick) {
    if (mode != kFull) return;
    if (units) out_.put(" /* U").number(long(tick)).put(" */ ");
    // Outside track 1 a time is given only as long as no tempo event has been seen except at the
    // start of track 1. After any other, the current tempo would not hold for the whole of a later
    // track.
    if (milliseconds && (currentTrack_ == 1 || !tempoElsewhere_)) {
        uint32_t ms = trackTimeMs(), remainder = msRemainder();
        // The clock advances past the pause without stopping the track.
        const bool stop = stopTrack_;
        // During deltaTime trackTime_ still stands before the pause, while tick may lie at its
        // end. The advance works on the two copies, so the reader's own time does not move.
        if (tick > trackTime_) advanceClock(tick - trackTime_, ms, remainder);
        stopTrack_ = stop;
        print(" /* %ldms */ ", long(ms));
    }
}

// A pause as a fraction of a whole note where it divides evenly, else ticks.
size_t TextWriter::formatPause(uint32_t p, char* text) const {
    // Frame time has no quarters: its pauses are ticks.
    const uint32_t d = uint32_t(division_ > 0 && framesPerSecond_ == 0 ? division_ : 0);
    // With 480 ticks per quarter, 960 gives 2/4, 720 gives 3/8, 120 gives 1/16 and 100 stays 100
    // ticks. The coarsest fraction is tried first. The test for 0 has to precede the divisions.
    int n = 0;
    if (decimal || d == 0)
        n = std::snprintf(text, kPauseTextSize, "%lu", static_cast<unsigned long>(p));
    else if (p % d == 0)
        n = std::snprintf(text, kPauseTextSize, "%lu/4", static_cast<unsigned long>(p / d));
    else if (d % 2 == 0 && p % (d / 2) == 0)
        n = std::snprintf(text, kPauseTextSize, "%lu/8", static_cast<unsigned long>(p / (d / 2)));
    else if (d % 4 == 0 && p % (d / 4) == 0)
        n = std::snprintf(text, kPauseTextSize, "%lu/16", static_cast<unsigned long>(p / (d / 4)));
    else
        n = std::snprintf(text, kPauseTextSize, "%lu", static_cast<unsigned long>(p));
    // snprintf returns the length the full text would have had, which may be more than fits.
    return std::min(size_t(n), kPauseTextSize - 1);
}

// Most pauses are short and repeat: their texts are kept once formatted.
char* TextWriter::pauseText(char* out, uint32_t p) {
    // Pauses beyond the cache, and all of them before a header has sized it, are formatted
    // straight into the output.
    if (p >= pauseTexts_.size()) return out + formatPause(p, out);
    PauseText& cached = pauseTexts_[p];
    // A length of 0 means not formatted yet; a finished text has at least one digit.
    if (cached.length == 0) cached.length = uint8_t(formatPause(p, cached.text));
    // Copies the whole array whatever the text's length, so out needs room for all of it. The
    // returned pointer skips just the real characters.
    std::memcpy(out, cached.text, sizeof cached.text);
    return out + cached.length;
}

void TextWriter::printPause(uint32_t p) {
    out_.commit(pauseText(out_.reserve(kPauseTextSize), p));
}

void TextWriter::deltaTime(uint32_t d) {
    // A pause that is printed takes this indent and its event follows on the same line; without a
    // pause the event itself is indented.
    pendingBlanks_ = 2;
    uint32_t t = trackTime_;
    if (d == 0) {
        if (units || milliseconds) positionComment(t);
        return;
    }
    if (mode != kFull) return;
    // Without measures the pause goes out in one piece.
    if (!marks_ || !tact) return printPiece(d, t + d, false);
    while (d > 0) {
        const uint32_t e = trackMeasures_.measureEnd(t);
        uint32_t p = d;
        // With measures ending at 1920 and 3840, a pause of 960 from tick 1440 becomes 480 up to
        // the measure's end and 480 after it. In decimal form the pause stays whole and gets a
        // measure mark only if it ends exactly there. If e is not ahead of t, the whole rest is
        // taken, so p is never 0 and the loop ends.
        if (!decimal && e > t) p = std::min(d, e - t);
        t += p;
        printPiece(p, t, t == e);
        d -= p;
    }
}

// One pause ending at tick end, followed by ";" or by a measure mark.
void TextWriter::printPiece(uint32_t ticks, uint32_t end, bool measureEnds) {
    char* p = startLine(kPauseTextSize + 1);
    p = pauseText(p, ticks);
    *p++ = measureEnds ? '.' : ';';
    out_.commit(p);
    // The piece must be committed before this, since the comment is written through out_ and may
    // move the buffer under p.
    if (units || milliseconds) positionComment(end);
    if (!measureEnds) return;
    print(" // tact %lu\n", static_cast<unsigned long>(trackMeasures_.measureAt(end).index));
    // The measure remark has ended the line, so the next piece or event needs an indent again.
    pendingBlanks_ = 2;
}

// A pause too large to read on ends the track's reading; printed, it gives
// the same pause back (a smaller one that the clock refuses was printed
// already as the event's delta).
void TextWriter::largePause(uint32_t ticks) {
    // In a track writer this makes the song's writer discard the text and read the track itself at
    // the real tempo.
    largePauseSeen_ = true;
    MidiReader::largePause(ticks);
    if (ticks < (1u << 24) || mode != kFull) return;
    begin(kFull);
    printPause(ticks);
    print(";");
}

// ---- meta events -------------------------------------------------------------

void TextWriter::printBytes(const uint8_t* data, uint32_t length, uint32_t& count,
                            bool sysexStyle) {
    // count runs on over several calls for one statement, so lines break after a fixed number of
    // bytes wherever the blocks happen to end.
    const char* format = sysexStyle ? (decimal ? fmt::kSysexByteDecimal : fmt::kSysexByteHex)
                                    : (decimal ? fmt::kByteDecimal : fmt::kByteHex);
    for (uint32_t i = 0; i < length; ++i) {
        if (decimal)
            out_.format(format, data[i]);
        else if (sysexStyle)
            out_.put('$').hex2(data[i]).put(' ');
        else
            out_.put(" $").hex2(data[i]);
        if (++count % fmt::kBytesPerLine == 0) out_.put(fmt::kByteLineBreak);
    }
}

void TextWriter::printFileBytes(FILE* stream, int32_t offset, uint32_t length, uint32_t& count,
                                bool sysexStyle) {
    // The stream's position is put back afterwards, so that whoever else reads from it can go on
    // where it was.
    const long here = std::ftell(stream);
    std::fseek(stream, offset, SEEK_SET);
    uint8_t block[4096];
    while (length > 0) {
        const size_t n = std::fread(block, 1, std::min<size_t>(length, sizeof block), stream);
        // A file shorter than announced ends the loop here; length would otherwise never reach 0.
        if (n == 0) break;
        printBytes(block, uint32_t(n), count, sysexStyle);
        length -= uint32_t(n);
    }
    std::fseek(stream, here, SEEK_SET);
}

// Meta types above 127 have no statement of their own: they go out as raw bytes.
void TextWriter::printMetaBytes(int type, const uint8_t* data, uint32_t length) {
    uint32_t count = 0;
    if (type <= 127) {
        print(fmt::kMetaStart, type);
        printBytes(data, length, count, false);
        print(fmt::kMetaEnd);
        return;
    }
    // The raw form has to spell out the whole event: a length of 200 is encoded as 81 48, so the
    // bytes start with FF, the type, 81 and 48. n counts just the part of head that is filled.
    uint8_t head[2 + kMaxVarLenBytes] = {0xFF, uint8_t(type)};
    const uint32_t n = 2 + encodeVarLen(length, std::span(head).subspan<2, kMaxVarLenBytes>());
    print("event");
    printBytes(head, n, count, false);
    printBytes(data, length, count, false);
    print(fmt::kEventEnd);
}

void TextWriter::metaEvent(int type, uint32_t length, const uint8_t* data) {
    if (begin(kFull)) printMetaBytes(type, data, length);
}

void TextWriter::metaInFile(int type, FILE* stream, int32_t offset, uint32_t length) {
    if (!begin(kFull)) return;
    if (type > 127) {
        // Rare enough to read into memory once.
        std::string bytes(length, '\0');
        const long here = std::ftell(stream);
        std::fseek(stream, offset, SEEK_SET);
        const size_t n = std::fread(bytes.data(), 1, length, stream);
        std::fseek(stream, here, SEEK_SET);
        // The count really read is passed on, so the length written in the text matches the bytes
        // that follow it.
        printMetaBytes(type, reinterpret_cast<const uint8_t*>(bytes.data()), uint32_t(n));
        return;
    }
    uint32_t count = 0;
    print(fmt::kMetaStart, type);
    printFileBytes(stream, offset, length, count, false);
    print(fmt::kMetaEnd);
}

void TextWriter::textEvent(int type, uint32_t length, const char* kind, const uint8_t* data) {
    if (mode == kLyric) {
        // Types 1 and 5 are the text and lyric events of MIDI files.
        if (type == 1 || type == 5) printLyric(data, length);
        return;
    }
    if (!begin(kShort)) return;
    // A string ends at a zero byte; such a text keeps its bytes in the byte form.
    if (std::memchr(data, 0, length)) {
        printMetaBytes(type, data, length);
        return;
    }
    std::string text;
    textform::appendEscaped(text, data, length);
    // Higher types, and those that come without a keyword, are written by number, with the text
    // still quoted.
    if (type <= 7 && kind)
        print("%s \"%s\"\n", kind, text.c_str());
    else
        print("metaevent %d \"%s\"%s", type, text.c_str(), fmt::kMetaEnd);
}

void TextWriter::printLyric(const uint8_t* data, uint32_t length) {
    std::string text(reinterpret_cast<const char*>(data), length);
    // Karaoke files mark new lines and paragraphs with these two characters.
    std::replace(text.begin(), text.end(), '\\', '\n');
    std::replace(text.begin(), text.end(), '/', '\n');
    // Karaoke files also put tags before their text: "@TMy Song" prints as "Title: My Song" on a
    // new line. An unknown letter is shown as it is.
    if (text.size() >= 2 && text[0] == '@') {
        switch (text[1]) {
            case 'I':
                print("\nInformation: ");
                break;
            case 'K':
                print("\nKind: ");
                break;
            case 'L':
                print("\nLanguage: ");
                break;
            case 'T':
                print("\nTitle: ");
                break;
            case 'V':
                print("\nVersion: ");
                break;
            default:
                print("\n@%c: ", text[1]);
                break;
        }
        text.erase(0, 2);
    }
    // Removing the tag may leave nothing, and back() needs at least one character.
    if (text.empty()) return;
    if (text.back() == '\r') text.back() = '\n';
    // Kept for trackEnd, which closes an unfinished line.
    lineEnded_ = text.back() == '\n';
    print("%.*s", int(text.size()), text.c_str());
}

// Prints the meta event of this name, not the bracketed channel that the overload writes. The
// statement counts channels from 1; a byte above 15 is kept unchanged as meta type 0x20.
void TextWriter::channelPrefix(int channel) {
    if (!begin(kFull)) return;
    if (channel <= 15) {
        print(fmt::kPrefixChannel, channel + 1);
    } else {
        const uint8_t byte = uint8_t(channel);
        printMetaBytes(0x20, &byte, 1);
    }
}

void TextWriter::portPrefix(int port) {
    if (!begin(kFull)) return;
    if (port <= 15) {
        // Unlike the channel above, the port is written as stored, counting from 0.
        print(fmt::kPrefixPort, port);
    } else {
        const uint8_t byte = uint8_t(port);
        printMetaBytes(0x21, &byte, 1);
    }
}

void TextWriter::sequenceNumber(int number) {
    if (begin(kFull)) print(fmt::kSeqNumber, unsigned(number));
}

void TextWriter::smpteOffset(int rate, int hours, int minutes, int seconds, int frames,
                             int subframes) {
    if (begin(kFull)) print(fmt::kSmpteOffset, rate, hours, minutes, seconds, frames, subframes);
}

void TextWriter::timeSignature(int numerator, uint32_t denominator, int clocks, int quarters) {
    if (!begin(kShort)) return;
    if (denominator == 0 && mode == kFull) {
        // A power of 32 or more, which the reader reports as 0: its own byte
        // lies just behind, the event's data ending at the position.
        const uint8_t* power = window(position_ - 3, 1);
        const uint8_t bytes[] = {uint8_t(numerator), power ? *power : uint8_t(32), uint8_t(clocks),
                                 uint8_t(quarters)};
        return printMetaBytes(0x58, bytes, sizeof bytes);
    }
    print(fmt::kTact, numerator, unsigned(denominator), clocks, quarters);
}

void TextWriter::tempo(uint32_t micros) {
    // Both flags are set before the mode is tested, because the times and the song's writer need
    // them even if the event is not printed.
    tempoSeen_ = true;
    if (!(currentTrack_ == 1 && trackTime_ == 0)) tempoElsewhere_ = true;
    if (!begin(kShort)) return;
    // Zero has no beats per minute: beatsText would divide by it.
    if (micros == 0)
        print(fmt::kTempoZero, 0L);
    else
        print(fmt::kBeats, beatsText(micros).c_str());
}

void TextWriter::keySignature(int sharpsFlats, int minor) {
    if (!begin(kFull)) return;
    print("key \"");
    // No sharps or flats give "Cmaj" or "Cmin"; -3 with minor gives "3b min".
    if (sharpsFlats == 0)
        print("C");
    else
        print("%d%c ", std::abs(sharpsFlats), sharpsFlats < 0 ? 'b' : '#');
    print("%s\"\n", minor ? "min" : "maj");
}

// ---- channel messages --------------------------------------------------------

void TextWriter::program(int channel, int value) {
    if (!beginChannelEvent(kShort, channel)) return;
    if (decimal)
        out_.put("program ").number(value).put('\n');
    else
        out_.put("program ").put(programName(value, channel)).put('\n');
}

void TextWriter::control(int channel, int controller, int value) {
    if (mode < kFull) return;
    // Of the 32 characters the word, two numbers of up to five digits, a space and the line end
    // take at most 20.
    char* p = channelPrefix(startLine(kMaxChannelPrefix + 32), channel);
    p = textout::put(p, "control ");
    if (decimal) {
        p = textout::number(p, uint32_t(controller));
    } else {
        *p++ = '$';
        p = textout::hex2(p, unsigned(controller));
    }
    *p++ = ' ';
    p = textout::number(p, uint32_t(value));
    *p++ = '\n';
    out_.commit(p);
}

void TextWriter::hbank(int channel, int value) {
    // Printed from kInfo on, but the channel appears just in full mode, which printChannel tests
    // for itself.
    if (beginChannelEvent(kInfo, channel))
        print(decimal ? fmt::kHbankDecimal : fmt::kHbankHex, value);
}

void TextWriter::lbank(int channel, int value) {
    if (beginChannelEvent(kInfo, channel))
        print(decimal ? fmt::kLbankDecimal : fmt::kLbankHex, value);
}

void TextWriter::volume(int channel, int value) {
    if (beginChannelEvent(kInfo, channel)) print(fmt::kVolume, value);
}

void TextWriter::balance(int channel, int value) {
    if (!beginChannelEvent(kFull, channel)) return;
    print("balance ");
    // The two end values have words, and everything between keeps its number, so no value is lost.
    // Decimal form writes numbers throughout.
    if (!decimal && value == 0)
        print(" left\n");
    else if (!decimal && value == 127)
        print(" right\n");
    else
        print(" %d\n", value);
}

void TextWriter::hold(int channel, int value) {
    if (!beginChannelEvent(kFull, channel)) return;
    print("hold ");
    if (!decimal && value == 0)
        print(" off\n");
    else if (!decimal && value == 127)
        print(" on\n");
    else
        print(" %d\n", value);
}

// The controllers that follow differ only in their word. printWord tests the mode, and it writes
// the value in decimal even where other events use hexadecimal.
void TextWriter::wheel(int channel, int value) {
    printWord(channel, "wheel", value);
}
void TextWriter::breath(int channel, int value) {
    printWord(channel, "breath", value);
}
void TextWriter::foot(int channel, int value) {
    printWord(channel, "foot", value);
}
void TextWriter::portamentoTime(int channel, int value) {
    printWord(channel, "portamentotime", value);
}
void TextWriter::dataEntry(int channel, int value) {
    printWord(channel, "data", value);
}
void TextWriter::expression(int channel, int value) {
    printWord(channel, "expression", value);
}
void TextWriter::reverb(int channel, int value) {
    printWord(channel, "reverb", value);
}
void TextWriter::chorus(int channel, int value) {
    printWord(channel, "chorus", value);
}
void TextWriter::dataInc(int channel, int value) {
    printWord(channel, "datainc", value);
}
void TextWriter::dataDec(int channel, int value) {
    printWord(channel, "datadec", value);
}
void TextWriter::lowRpn(int channel, int value) {
    printWord(channel, "lowrpn", value);
}
void TextWriter::highRpn(int channel, int value) {
    printWord(channel, "highrpn", value);
}
void TextWriter::pitchBendRange(int channel, int semitones) {
    printWord(channel, "pitchbendrange", semitones);
}
void TextWriter::pitchBend(int channel, int value) {
    // Two 7-bit data bytes reach 16383 at most. A larger value is split again: 16400 gives the
    // data bytes 16 and 128. If begin refuses, printWord prints nothing either.
    if (value > 16383 && begin(kFull))
        return printRawEvent({0xE0 + channel, value & 0x7F, value >> 7});
    printWord(channel, "pitchbend", value);
}
void TextWriter::aftertouch(int channel, int pressure) {
    if (pressure > 127 && begin(kFull)) return printRawEvent({0xD0 + channel, pressure});
    printWord(channel, "aftertouch", pressure);
}

// Notes beyond 127 have no name and keep their number.
// A note beyond 127 would be taken for a status under running status: it
// keeps its status in raw bytes.
void TextWriter::noteOn(int channel, int note, int velocity) {
    if (mode < kFull) return;
    if (note > 127) {
        // The mode is known to fit; this call is made for the indent.
        begin(kFull);
        return printRawEvent({0x90 + channel, note, velocity});
    }
    printNote(channel, '+', note, velocity);
}

void TextWriter::noteOff(int channel, int note, int velocity) {
    if (mode < kFull) return;
    if (note > 127) {
        begin(kFull);
        // A note on with velocity 0 means note off in MIDI, and that form is used here: channel 2,
        // note 130 and velocity 0 become 92 82 00.
        return printRawEvent({(velocity ? 0x80 : 0x90) + channel, note, velocity});
    }
    printNote(channel, '-', note, velocity);
}

void TextWriter::printNote(int channel, char sign, int note, int velocity) {
    char* p = channelPrefix(startLine(kMaxChannelPrefix + 24), channel);
    *p++ = sign;
    if (decimal) {
        p = textout::number(p, uint32_t(note));
        *p++ = ' ';
        p = textout::number(p, uint32_t(velocity));
    } else {
        // putPadded copies 8 bytes even for a shorter name, and the characters behind the name are
        // then overwritten. The reserved 24 allow for that. note is at most 127 here, as both
        // callers sort out larger ones.
        p = textout::putPadded(p, textform::writtenNoteName(note));
        *p++ = ' ';
        *p++ = '$';
        p = textout::hex2(p, unsigned(velocity));
    }
    *p++ = ';';
    *p++ = '\n';
    out_.commit(p);
}

// Data bytes beyond 7 bits have no statement that keeps them: raw bytes do.
void TextWriter::printRawEvent(std::initializer_list<int> bytes) {
    // No bracketed channel is written, since the status byte contains it; trackChannel_ therefore
    // stays as it was.
    print("event");
    for (int b : bytes) print(decimal ? fmt::kByteDecimal : fmt::kByteHex, b & 0xFF);
    print(fmt::kEventEnd);
}

void TextWriter::polyAftertouch(int channel, int note, int pressure) {
    if (!begin(kFull)) return;
    // Has to come before printChannel, because a raw event carries its channel in the status byte.
    if (pressure > 127) return printRawEvent({0xA0 + channel, note, pressure});
    printChannel(channel);
    if (decimal || note > 127)
        print(fmt::kPolyAftertouchNumber, note, pressure);
    else
        print(fmt::kPolyAftertouchName, noteName(note), pressure);
}

// ---- system messages ---------------------------------------------------------

void TextWriter::songPosition(int value) {
    if (!begin(kShort)) return;
    // Split into two bytes as in pitchBend. The shorter mode prints the number as it is.
    if (value > 16383 && mode == kFull) return printRawEvent({0xF2, value & 0x7F, value >> 7});
    print(fmt::kSongPosition, value);
}
void TextWriter::songSelect(int song) {
    if (!begin(kShort)) return;
    if (song > 127 && mode == kFull) return printRawEvent({0xF3, song});
    print(fmt::kSongSelect, song & 0xFF);
}
void TextWriter::startSong() {
    if (begin(kShort)) print("start\n");
}
void TextWriter::continueSong() {
    if (begin(kShort)) print("continue\n");
}
void TextWriter::stopSong() {
    if (begin(kShort)) print("stop\n");
}
// This message and the two after it need full mode, while start, continue and stop appear from
// kShort on.
void TextWriter::tuneRequest() {
    if (begin(kFull)) print("tunerequest\n");
}
void TextWriter::timingClock() {
    if (begin(kFull)) print("timingclock\n");
}
void TextWriter::activeSensing() {
    if (begin(kFull)) print("activesensing\n");
}

void TextWriter::sysex(uint32_t length, const uint8_t* data) {
    if (!begin(kFull)) return;
    uint32_t count = 0;
    print(fmt::kSysexStart);
    // The last byte is left out of the list. An unsigned length of 0 must not be reduced, or it
    // would wrap round to 4294967295.
    printBytes(data, length ? length - 1 : 0, count, true);
    print(fmt::kSysexEnd);
}

void TextWriter::sysexInFile(FILE* stream, int32_t offset, uint32_t length) {
    if (!begin(kFull)) return;
    uint32_t count = 0;
    print(fmt::kSysexStart);
    // Leaves out the last byte just as sysex does, but reads the data in blocks, so a long message
    // need not fit in memory.
    printFileBytes(stream, offset, length ? length - 1 : 0, count, true);
    print(fmt::kSysexEnd);
}

void TextWriter::gmReset() {
    if (begin(kFull)) print("GMReset\n");
}
void TextWriter::gsReset() {
    if (begin(kFull)) print("GSReset\n");
}
void TextWriter::xgReset() {
    if (begin(kFull)) print("XGReset\n");
}
void TextWriter::gsExit() {
    if (begin(kFull)) print("GSExit\n");
}
