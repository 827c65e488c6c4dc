#include "text/parser.h"

#include <algorithm>
#include <cstdio>
#include <functional>

#include "smf/held_messages.h"
#include "smf/names.h"

namespace textform {

namespace {

constexpr const char* kChannelHint =
    "Info: set track channel using `mtrk(channel)` or set event channel using [channel]\n";

void printProgramNames() {
    std::fputs("valid program names are: \n", stderr);
    std::fputs("A11-D88, Dr1-Dr8, 0-127\n", stderr);
    for (int program = 0; program < 128; ++program)
        std::fprintf(stderr, "%s%c", programName(program, 0), program % 8 == 7 ? '\n' : ' ');
}

std::vector<uint8_t> bytesOf(std::initializer_list<int> values) {
    std::vector<uint8_t> bytes;
    for (int v : values) bytes.push_back(uint8_t(v));
    return bytes;
}

bool isEventStart(Token kind) {
    switch (kind) {
        case Token::SeqNumber:
        case Token::TextKind:
        case Token::SmpteOfs:
        case Token::Tact:
        case Token::PrefixChannel:
        case Token::PrefixPort:
        case Token::Tempo:
        case Token::Beats:
        case Token::Key:
        case Token::MetaEvent:
        case Token::SysEvent:
        case Token::Event:
        case Token::GmReset:
        case Token::GsReset:
        case Token::GsExit:
        case Token::XgReset:
        case Token::Program:
        case Token::Control:
        case Token::Hbank:
        case Token::Lbank:
        case Token::BankWord:
        case Token::Balance:
        case Token::Hold:
        case Token::NamedController:
        case Token::ControllerWord:
        case Token::PitchBendRange:
        case Token::ModeWord:
        case Token::SongPosition:
        case Token::SongSelect:
        case Token::RealTime:
        case Token::PolyAfterTouch:
        case Token::AfterTouch:
        case Token::PitchBend:
        case Token::Plus:
        case Token::Minus:
        case Token::Note:
        case Token::Signed:
        case Token::LeftBracket:
            return true;
        default:
            return false;
    }
}

}  // namespace

// ---- errors ------------------------------------------------------------------

void ErrorReporter::report(const std::string& message) {
    settleTactErrors(true);
    reportAt(scanner_.currentLine(), scanner_.tokenText(), message);
}

void ErrorReporter::reportAt(long lineNumber, const std::string& tokenText,
                             const std::string& message) {
    ++count_;
    char line[1024];
    std::snprintf(line, sizeof line, "Line %ld at '%s': %s", lineNumber, tokenText.c_str(),
                  message.c_str());
    if (firstError_.empty()) firstError_ = std::string(line).substr(0, kMaxFirstError);
    if (!HeldMessages::holdMessage()) {
        std::fprintf(stderr, "%s\n", line);
        if (message.starts_with("invalid program")) printProgramNames();
    }
    generator_.abandon();
}

void ErrorReporter::deferTactError() {
    pendingTactErrors_.push_back(
        {scanner_.currentLine(), scanner_.tokenText(), generator_.position()});
}

void ErrorReporter::settleWaitingTactErrors(bool onlyWhenMoved) {
    if (onlyWhenMoved && generator_.position() == pendingTactErrors_.front().position) return;
    const std::vector<PendingTactError> pending = std::move(pendingTactErrors_);
    pendingTactErrors_.clear();
    for (const PendingTactError& e : pending) reportAt(e.line, e.tokenText, "tact error");
}

void ErrorReporter::forgiveTactErrorsAtMeasureStart() {
    if (!pendingTactErrors_.empty() &&
        generator_.position() == pendingTactErrors_.front().position && generator_.atMeasureStart())
        pendingTactErrors_.clear();
}

Parser::Parser(Scanner& scanner, MidiGenerator& generator, ErrorReporter& errors)
    : scanner_(scanner), gen_(generator), errors_(errors) {}

void Parser::error(const std::string& message) {
    errors_.report(message);
}

void Parser::syntaxError() {
    fatal("syntax error");
}

void Parser::fatal(const std::string& message) {
    errors_.settleTactErrors(false);
    error(message);
    throw Stop{};
}

void Parser::expect(Token expected) {
    if (kind() != expected) syntaxError();
}

uint32_t Parser::expectUnsigned() {
    expect(Token::Unsigned);
    return token().number;
}

std::string Parser::expectString() {
    expect(Token::String);
    return token().text;
}

// ---- structure ---------------------------------------------------------------

// text: song | nothing
void Parser::parseText() {
    advance();
    if (kind() == Token::EndOfInput) return;
    try {
        song();
    } catch (const Stop&) {
    }
}

// The rule from the first token on, to the end of the text: false when it
// fails or the text goes on.
bool Parser::parsesWhole(const std::function<void()>& rule) {
    advance();
    try {
        rule();
    } catch (const Stop&) {
        return false;
    }
    return kind() == Token::EndOfInput;
}

// head: filters header filters
bool Parser::parseHead() {
    return parsesWhole([this] {
        filters();
        header();
        filters();
        gen_.clearTranspositions();
    });
}

bool Parser::parseTrack() {
    return parsesWhole([this] {
        if (kind() != Token::MTrk) throw Stop{};
        track();
    });
}

// track opening: "MTrk" ["(" unsigned ")"] items
bool Parser::parseTrackOpening() {
    return parsesWhole([this] {
        if (kind() != Token::MTrk) throw Stop{};
        trackOpening();
        items();
    });
}

bool Parser::parseTrackMiddle() {
    return parsesWhole([this] { items(); });
}

// track closing: items "END" "MTrk"
bool Parser::parseTrackClosing() {
    return parsesWhole([this] {
        items();
        trackClosing();
    });
}

// song: filters header filters {track}
// (A song of no tracks is a header alone: the writer prints such files too.)
void Parser::song() {
    filters();
    header();
    filters();
    gen_.clearTranspositions();
    while (kind() == Token::MTrk) track();
    expect(Token::EndOfInput);
    gen_.finishSong();
}

// filters: { ("Mute" | "Solo") unsigned {unsigned} }
void Parser::filters() {
    while (kind() == Token::Mute || kind() == Token::Solo) {
        const bool mute = kind() == Token::Mute;
        advance();
        expect(Token::Unsigned);
        while (kind() == Token::Unsigned) {
            if (mute)
                gen_.mute(token().number);
            else
                gen_.solo(token().number);
            advance();
        }
    }
}

// header: "MThd" ["Version" unsigned] ["Unit" (unsigned | frame unit)] "END" "MThd"
void Parser::header() {
    expect(Token::MThd);
    gen_.beginHeader();
    advance();
    uint32_t format = 1;
    if (kind() == Token::Version) {
        advance();
        format = expectUnsigned();
        if (format > 2) error("invalid version number: only 0,1,2 are supported");
        gen_.version(format);
        advance();
    } else {
        gen_.version(format);
    }
    if (kind() == Token::Unit) {
        advance();
        gen_.unit(kind() == Token::Signed ? frameUnit() : expectUnsigned());
        advance();
    } else {
        gen_.unit(192);
    }
    expect(Token::End);
    advance();
    expect(Token::MThd);
    advance();
}

// frame unit: signed unsigned, the division's two bytes: frames per second
// negated, units per frame
uint32_t Parser::frameUnit() {
    const bool negative = token().negative;
    const int32_t frames = int32_t(token().number);
    advance();
    const uint32_t units = expectUnsigned();
    if (!negative || frames < -128 || frames == 0 || units > 255)
        error("invalid SMPTE unit: frames per second -1..-128, units per frame 0..255");
    return uint32_t(uint8_t(frames)) << 8 | (units & 0xFF);
}

// track: "MTrk" ["(" unsigned ")"] items "END" "MTrk"
void Parser::track() {
    trackOpening();
    items();
    trackClosing();
}

void Parser::trackOpening() {
    expect(Token::MTrk);
    gen_.beginTrack();
    advance();
    if (kind() == Token::LeftParen)
        trackChannel();
    else
        gen_.setTrackChannel(kNone);
    gen_.openTrack();
}

void Parser::trackClosing() {
    errors_.settleTactErrors(false);
    expect(Token::End);
    gen_.finishTrack();
    advance();
    expect(Token::MTrk);
    advance();
}

// track channel: "(" unsigned ")"
void Parser::trackChannel() {
    advance();
    uint32_t number = expectUnsigned();
    advance();
    expect(Token::RightParen);
    if (number < 1 || number > 16) {
        error("channel out of range 1-16");
        number = 1;
    }
    gen_.setTrackChannel(int(number) - 1);
    advance();
}

// items: {item}
void Parser::items() {
    while (kind() != Token::End && kind() != Token::EndOfInput) item();
}

// item: event statement | simple statement | "Copy" "Part" string | part | loop
void Parser::item() {
    errors_.settleTactErrors(true);
    switch (kind()) {
        case Token::Copy:
            return copyPart();
        case Token::Part:
            return part();
        case Token::Loop:
            return loop();
        case Token::Velocon:
        case Token::Velocoff: {
            const bool on = kind() == Token::Velocon;
            changedLaterTracks_ = true;
            advance();
            (on ? gen_.noteOnVelocity : gen_.noteOffVelocity) = int(expectUnsigned() & 0xFF);
            advance();
            return;
        }
        case Token::Unsigned:
            pause();
            endToken();
            advance();
            return;
        case Token::Print:
            readPosition_ = true;
            advance();
            endToken();
            if (gen_.enabled() && !HeldMessages::holdMessage()) {
                const uint32_t at = gen_.position();
                std::printf("Channel %d at %ld (%05lXh)\n", gen_.eventChannel() + 1, long(at),
                            long(at));
            }
            advance();
            return;
        case Token::Transpose: {
            changedLaterTracks_ = true;
            advance();
            if (kind() != Token::Signed) expect(Token::Unsigned);
            const int semitones = int(token().number);
            advance();
            endToken();
            gen_.setTransposition(semitones);
            advance();
            return;
        }
        case Token::Semicolon:
        case Token::Period:
            endToken();
            advance();
            return;
        default:
            if (!isEventStart(kind())) syntaxError();
            eventStatement();
    }
}

// pause: len
void Parser::pause() {
    gen_.addPause(length());
}

// len: unsigned | unsigned "/" unsigned
uint32_t Parser::length() {
    const uint32_t a = expectUnsigned();
    advance();
    uint32_t ticks = a;
    if (kind() == Token::Slash) {
        advance();
        const uint32_t b = expectUnsigned();
        if (b == 0) {
            error("division by zero");
            ticks = 0;
        } else {
            ticks = a * gen_.ticksPerQuarter() * 4 / b;
        }
        advance();
    }
    return ticks;
}

// end: ";" | "."
void Parser::endToken() {
    expectEnd();
    checkMeasure();
}

void Parser::expectEnd() {
    if (kind() != Token::Semicolon) expect(Token::Period);
}

// "." checks that the position lies at a measure start.
void Parser::checkMeasure() {
    if (kind() != Token::Period) return;
    readPosition_ = true;
    if (gen_.atMeasureStart()) return;
    errors_.deferTactError();
}

void Parser::enterNesting() {
    depth_ += 3;
    if (depth_ > kMaxStackDepth) fatal("yacc stack overflow");
}

// part: "Part" string items "END" "Part" string
void Parser::part() {
    advance();
    const std::string name = expectString();
    int index = kNone;
    if (gen_.findPart(name))
        error("duplicate part name " + name);
    else
        index = gen_.beginPart(name);
    advance();
    enterNesting();
    items();
    expect(Token::End);
    if (index != kNone) gen_.endPart(index);
    advance();
    expect(Token::Part);
    advance();
    const std::string closing = expectString();
    if (index != kNone && MidiGenerator::partName(closing) != gen_.part(index).name)
        fatal("end of part " + gen_.part(index).name + " not found");
    leaveNesting();
    advance();
}

// "Copy" "Part" string
void Parser::copyPart() {
    advance();
    expect(Token::Part);
    advance();
    const std::string name = expectString();
    const MidiGenerator::Body* body = gen_.findPart(name);
    if (!body) {
        error("part not defined " + name);
    } else if (gen_.trackWritten()) {
        const MidiGenerator::Body copy = *body;
        copyBody(copy, 1);
    }
    advance();
}

// Writes a part or loop body again; a copy that cannot be read back or
// would grow the song too large is reported here.
void Parser::copyBody(const MidiGenerator::Body& body, uint32_t times) {
    switch (gen_.copyBody(body, times)) {
        case MidiGenerator::CopyResult::ReadFailed:
            error("cannot read midi file");
            break;
        case MidiGenerator::CopyResult::TooLarge:
            fatal("midi file too large");
        case MidiGenerator::CopyResult::Done:
            break;
    }
}

// loop: "Loop" unsigned items "END" "Loop"
void Parser::loop() {
    advance();
    const uint32_t times = expectUnsigned();
    MidiGenerator::Body body = gen_.beginBody();
    advance();
    enterNesting();
    items();
    expect(Token::End);
    if (gen_.enabled() && times > 1) {
        gen_.endBody(body);
        copyBody(body, times - 1);
    }
    advance();
    expect(Token::Loop);
    leaveNesting();
    advance();
}

// ---- event statements --------------------------------------------------------

void Parser::progressStep() {
    // The main text is read forward: nothing to do before the next percent.
    const size_t offset = scanner_.mainOffset();
    if (offset < nextPercentAt_) return;
    const size_t size = scanner_.mainSize();
    const int percent = size == 0 ? 100 : int(uint64_t(offset) * 100 / size);
    if (percent != lastPercent_) {
        lastPercent_ = percent;
        if (!HeldMessages::holdPercentage(this, percent)) std::fprintf(stderr, "%d%%\r", percent);
    }
    nextPercentAt_ =
        size == 0 || percent >= 100 ? SIZE_MAX : size_t((uint64_t(percent + 1) * size + 99) / 100);
}

// event statement: ["[" unsigned "]"] event
void Parser::eventStatement() {
    progressStep();
    if (kind() == Token::LeftBracket)
        eventChannel();
    else
        gen_.setEventChannel(gen_.currentChannel());
    event();
}

// event channel: "[" unsigned "]"
void Parser::eventChannel() {
    advance();
    const uint32_t number = expectUnsigned();
    advance();
    expect(Token::RightBracket);
    int channel = int(number) - 1;
    if (number < 1 || number > 16) {
        error("event channel out of range 1-16");
        channel = 0;
    }
    if (gen_.trackChannel() == kNone || channel == gen_.trackChannel()) {
        gen_.setCurrentChannel(channel);
    } else {
        error("multiple channels used in single channel track");
        channel = gen_.currentChannel();
    }
    gen_.setEventChannel(channel);
    advance();
}

// The channel of a channel message; channel 1 when none is set.
int Parser::channel() {
    if (gen_.eventChannel() == kNone) {
        error("midi command missing channel number (1-16), using default channel 1");
        gen_.setEventChannel(0);
        if (!hintShown_ && !HeldMessages::holdMessage()) std::fputs(kChannelHint, stdout);
        hintShown_ = true;
    }
    return gen_.eventChannel();
}

int Parser::transposed(uint32_t note) {
    const int64_t value = int64_t(int32_t(note)) + gen_.transposition();
    if (value < 0) fatal("invalid note");
    return int(value);
}

// velocity: [unsigned]
int Parser::optionalVelocity(int fallback) {
    if (kind() != Token::Unsigned) return fallback;
    const int velocity = int(token().number);
    advance();
    return velocity;
}

// event: meta statement | system exclusive | channel message | system message | note
void Parser::event() {
    switch (kind()) {
        case Token::SeqNumber:
            return sequenceNumber();
        case Token::TextKind:
            return textEvent();
        case Token::SmpteOfs:
            return smpteOffset();
        case Token::Tact:
            return timeSignature();
        case Token::PrefixChannel:
            return prefixChannel();
        case Token::PrefixPort:
            return prefixPort();
        case Token::Tempo:
            return tempo();
        case Token::Beats:
            return beats();
        case Token::Key:
            return keySignature();
        case Token::MetaEvent:
            return metaEvent();
        case Token::SysEvent:
            return dataStatement(Token::SysEvent);
        case Token::Event:
            return dataStatement(Token::Event);
        case Token::GmReset:
            return reset(ResetMessage::GmOn);
        case Token::GsReset:
            return reset(ResetMessage::GsReset);
        case Token::GsExit:
            return reset(ResetMessage::GsExit);
        case Token::XgReset:
            return reset(ResetMessage::XgReset);
        case Token::Program:
            return program();
        case Token::Control:
            return control();
        case Token::Hbank:
            return controller(0);
        case Token::Lbank:
            return controller(32);
        case Token::NamedController:
        case Token::ControllerWord:
            return controller(int(token().number));
        case Token::BankWord:
            return bank();
        case Token::Balance:
            return switchController(10, Token::Left, Token::Right);
        case Token::Hold:
            return switchController(64, Token::Off, Token::On);
        case Token::PitchBendRange:
            return pitchBendRange();
        case Token::ModeWord:
            return channelMode();
        case Token::PolyAfterTouch:
            return polyAftertouch();
        case Token::AfterTouch:
            return aftertouch();
        case Token::PitchBend:
            return pitchBend();
        case Token::SongPosition:
            return songPosition();
        case Token::SongSelect:
            return songSelect();
        case Token::RealTime:
            return realTime();
        case Token::Plus:
        case Token::Minus:
            return noteStatement(kind() == Token::Plus);
        case Token::Note:
            return noteWithLength();
        case Token::Signed:
            return signedNote();
        default:
            syntaxError();
    }
}

// ---- meta statements ---------------------------------------------------------
// meta statement: sequence number | text event | smpte offset | time signature
//     | prefix channel | prefix port | tempo | beats | key signature | meta event

// sequence number: "SeqNumber" unsigned
void Parser::sequenceNumber() {
    advance();
    gen_.meta(0x00, bytesOf({int(expectUnsigned() >> 8), int(token().number)}));
    advance();
}

// text event: text kind string
void Parser::textEvent() {
    const int type = int(token().number);
    advance();
    const std::string text = expectString();
    gen_.meta(type, std::vector<uint8_t>(text.begin(), text.end()));
    advance();
}

// smpte offset: "SMPTEOfs" unsigned unsigned ":" unsigned ":" unsigned ":" unsigned ":" unsigned
void Parser::smpteOffset() {
    advance();
    uint32_t values[6];
    for (int i = 0; i < 6; ++i) {
        if (i >= 2) {
            expect(Token::Colon);
            advance();
        }
        values[i] = expectUnsigned();
        if (i < 5) advance();
    }
    gen_.meta(0x54, bytesOf({int(((values[0] * 32) & 0xFF) | (values[1] & 0x1F)), int(values[2]),
                             int(values[3]), int(values[4]), int(values[5])}));
    advance();
}

// time signature: "Tact" unsigned "/" unsigned unsigned unsigned
void Parser::timeSignature() {
    advance();
    const uint32_t numerator = expectUnsigned();
    advance();
    expect(Token::Slash);
    advance();
    const uint32_t denominator = expectUnsigned();
    advance();
    const uint32_t clocks = expectUnsigned();
    advance();
    const uint32_t quarters = expectUnsigned();
    int power = 0;
    while (power < 31 && (uint64_t(2) << power) <= denominator) ++power;
    readPosition_ = true;
    gen_.setMeasure(numerator, denominator);
    gen_.meta(0x58, bytesOf({int(numerator), power, int(clocks), int(quarters)}));
    errors_.forgiveTactErrorsAtMeasureStart();
    advance();
}

// prefix channel: "PrefixChannel" unsigned
void Parser::prefixChannel() {
    advance();
    gen_.meta(0x20, bytesOf({int((expectUnsigned() - 1) & 0x0F)}));
    advance();
}

// prefix port: "PrefixPort" unsigned
void Parser::prefixPort() {
    advance();
    gen_.meta(0x21, bytesOf({int(expectUnsigned() & 0x0F)}));
    advance();
}

// tempo: "Tempo" unsigned
void Parser::tempo() {
    advance();
    writeTempo(expectUnsigned());
    advance();
}

// beats: "Beats" number, the tempo as quarters per minute
void Parser::beats() {
    double beats = token().beats;
    if (beats < 1.0) {
        error("beats value is too small (< 1.0)");
        beats = 120;
    }
    // To the nearest microsecond per quarter.
    writeTempo(uint32_t(60000000.0 / beats + 0.5));
    advance();
}

// Meta 0x51: microseconds per quarter in 24 bits.
void Parser::writeTempo(uint32_t micros) {
    gen_.meta(0x51, bytesOf({int(micros >> 16), int(micros >> 8), int(micros)}));
}

// key signature: "Key" string, the string "C" or 1-7 and "b" or "#", then "maj" or "min"
void Parser::keySignature() {
    advance();
    const std::string text = expectString();
    int sharpsFlats = 0;
    size_t i = 0;
    if (text.starts_with("C")) {
        i = 1;
    } else if (text.size() >= 2 && text[0] >= '1' && text[0] <= '7' &&
               (text[1] == 'b' || text[1] == '#')) {
        sharpsFlats = (text[0] - '0') * (text[1] == 'b' ? -1 : 1);
        i = 2;
    } else {
        error("invalid key signature should be: C or 1-7b 1-7#");
        i = std::min(text.find(' '), text.size());
    }
    while (i < text.size() && text[i] == ' ') ++i;
    const std::string_view mode = std::string_view(text).substr(i, 3);
    int minor = 0;
    if (mode == "min" || mode == "Min")
        minor = 1;
    else if (!mode.empty() && mode != "maj" && mode != "Maj")
        error("illegal key signature: missing maj or min");
    gen_.meta(0x59, bytesOf({sharpsFlats, minor}));
    advance();
}

// data: {unsigned | string}
void Parser::data(std::vector<uint8_t>& bytes) {
    bytes.clear();
    while (kind() == Token::Unsigned || kind() == Token::String) {
        const bool number = kind() == Token::Unsigned;
        const size_t adding = number ? 1 : token().text.size();
        if (bytes.size() + adding > MidiGenerator::kMaxEventBytes) {
            error("Event too long");
        } else if (number) {
            bytes.push_back(uint8_t(token().number));
        } else {
            bytes.insert(bytes.end(), token().text.begin(), token().text.end());
        }
        advance();
    }
}

// meta event: "MetaEvent" unsigned data "END" "MetaEvent"
void Parser::metaEvent() {
    advance();
    const uint32_t type = expectUnsigned();
    if (type > 127) error("invalid metaevent (should be in range 0-127)");
    gen_.metaStart(int(type));
    advance();
    std::vector<uint8_t> bytes;
    data(bytes);
    expect(Token::End);
    advance();
    expect(Token::MetaEvent);
    gen_.metaFinish(bytes);
    // A time signature in bytes starts a measure as the reader reads it.
    if (type == 0x58 && bytes.size() == 4) {
        readPosition_ = true;
        gen_.setMeasure(bytes[0], bytes[1] < 32 ? 1u << bytes[1] : 0);
        errors_.forgiveTactErrorsAtMeasureStart();
    }
    advance();
}

// ---- system exclusive --------------------------------------------------------
// system exclusive: data statement | reset

// data statement: "SysEvent" data "END" "SysEvent" | "Event" data "END" "Event"
void Parser::dataStatement(Token closing) {
    advance();
    std::vector<uint8_t> bytes;
    data(bytes);
    expect(Token::End);
    advance();
    expect(closing);
    if (closing == Token::SysEvent)
        gen_.sysex(bytes);
    else
        gen_.rawBytes(bytes);
    advance();
}

// reset: "GMReset" | GS reset | "GSExit" | "XGReset"
void Parser::reset(ResetMessage message) {
    gen_.resetMessage(message);
    advance();
}

// ---- channel messages --------------------------------------------------------
// channel message: program | control | controller | bank | switch controller
//     | pitch bend range | channel mode | poly aftertouch | aftertouch | pitch bend

// program: "Program" unsigned
void Parser::program() {
    advance();
    const uint32_t program = expectUnsigned();
    gen_.channelMessage(0xC0 + channel(), int(program));
    advance();
}

// control: "Control" unsigned unsigned
void Parser::control() {
    advance();
    const uint32_t number = expectUnsigned();
    advance();
    const uint32_t value = expectUnsigned();
    gen_.channelMessage(0xB0 + channel(), int(number), int(value));
    advance();
}

// controller: ("Hbank" | "Lbank" | named controller | controller word) unsigned
void Parser::controller(int number) {
    advance();
    const uint32_t value = expectUnsigned();
    gen_.channelMessage(0xB0 + channel(), number, int(value));
    advance();
}

// bank: bank word, its value the bank select MSB times 256 plus the LSB
void Parser::bank() {
    const uint32_t value = token().number;
    const int c = channel();
    gen_.channelMessage(0xB0 + c, 0, int(value >> 8));
    gen_.channelMessage(0xB0 + c, 32, int(value & 0xFF));
    advance();
}

// switch controller: "Balance" ("Left" | "Right" | unsigned) | "Hold" ("Off" | "On" | unsigned)
void Parser::switchController(int number, Token low, Token high) {
    advance();
    if (kind() != low && kind() != high) expect(Token::Unsigned);
    gen_.channelMessage(0xB0 + channel(), number, int(token().number));
    advance();
}

// pitch bend range: "PitchBendRange" unsigned
void Parser::pitchBendRange() {
    advance();
    const uint32_t semitones = expectUnsigned();
    const int c = channel();
    gen_.channelMessage(0xB0 + c, 101, 0);
    gen_.channelMessage(0xB0 + c, 100, 0);
    gen_.channelMessage(0xB0 + c, 6, int(semitones));
    advance();
}

// channel mode: channel mode word, its value the controller plus 256 times its value
void Parser::channelMode() {
    const uint32_t value = token().number;
    gen_.channelMessage(0xB0 + channel(), int(value & 0xFF), int(value >> 8));
    advance();
}

// poly aftertouch: "PolyAfterTouch" (note | unsigned) unsigned
void Parser::polyAftertouch() {
    advance();
    if (kind() != Token::Note) expect(Token::Unsigned);
    const uint32_t note = token().number;
    advance();
    const uint32_t pressure = expectUnsigned();
    const int c = channel();
    gen_.channelMessage(0xA0 + c, transposed(note), int(pressure & 0x7F));
    advance();
}

// aftertouch: "AfterTouch" unsigned
void Parser::aftertouch() {
    advance();
    // A missing number is a syntax error before a missing channel is one.
    const uint32_t pressure = expectUnsigned();
    gen_.channelMessage(0xD0 + channel(), int(pressure & 0x7F));
    advance();
}

// pitch bend: "PitchBend" unsigned
void Parser::pitchBend() {
    advance();
    const uint32_t bend = expectUnsigned();
    gen_.channelMessage(0xE0 + channel(), int(bend & 0x7F), int((bend / 128) & 0x7F));
    advance();
}

// ---- system messages ---------------------------------------------------------
// system message: song position | song select | real time

// song position: "SongPosition" unsigned [unsigned], one value being a + 128 * b
void Parser::songPosition() {
    advance();
    uint32_t low = expectUnsigned();
    advance();
    uint32_t high = 0;
    if (kind() == Token::Unsigned) {
        high = token().number;
        gen_.systemMessage(0xF2, bytesOf({int(low & 0x7F), int(high & 0x7F)}));
        advance();
        return;
    }
    high = low >> 7;
    gen_.systemMessage(0xF2, bytesOf({int(low & 0x7F), int(high & 0x7F)}));
}

// song select: "SongSelect" unsigned
void Parser::songSelect() {
    advance();
    gen_.systemMessage(0xF3, bytesOf({int(expectUnsigned() & 0x7F)}));
    advance();
}

// real time: real-time word, its value the status byte
void Parser::realTime() {
    gen_.systemMessage(int(token().number), {});
    advance();
}

// ---- notes -------------------------------------------------------------------
// note: note statement | note with length | signed note

// note statement: ("+" | "-") (note | unsigned) [unsigned] end
void Parser::noteStatement(bool on) {
    advance();
    if (kind() != Token::Note) expect(Token::Unsigned);
    const uint32_t note = token().number;
    advance();
    const int velocity = optionalVelocity(on ? gen_.noteOnVelocity : gen_.noteOffVelocity);
    endToken();
    const int c = channel();
    if (on)
        gen_.noteOn(c, transposed(note), velocity);
    else
        gen_.noteOff(c, transposed(note), velocity);
    advance();
}

// note with length: note len [unsigned] end, "." checking the position after the length
void Parser::noteWithLength() {
    const int note = int(token().number);
    advance();
    const uint32_t ticks = length();
    const int velocity = optionalVelocity(gen_.noteOnVelocity);
    expectEnd();
    const int c = channel();
    gen_.noteOn(c, note, velocity);
    gen_.addPause(ticks);
    checkMeasure();
    gen_.noteOff(c, note, 0);
    advance();
}

// signed note: signed [unsigned] end, "+n" a note-on and "-n" a note-off
void Parser::signedNote() {
    const bool off = token().negative;
    const int note = int(off ? 0u - token().number : token().number);
    advance();
    const int velocity = optionalVelocity(gen_.noteOnVelocity);
    endToken();
    const int c = channel();
    if (off)
        gen_.noteOff(c, note, velocity);
    else
        gen_.noteOn(c, note, velocity);
    advance();
}

}  // namespace textform
