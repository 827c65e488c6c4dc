/*
 * Turns channel, note, program and bank numbers into texts by indexing or searching constant
 * tables filled from .inc files. A lookup that finds no table text either returns null or formats
 * the number into a thread-local buffer of its own function. voiceName passes the numbers to the
 * GS or XG helper that the mode selects and falls back to gmVoiceName when that gives null.
 */
#include "smf/names.h"

#include <cstdio>
#include <iterator>

namespace {

constexpr int kFirstDrumKey = 35;
constexpr int kDrumChannel = 9;

constexpr const char* kDrumNames[] = {
#include "smf/name_tables/drum_names.inc"
};
constexpr const char* kProgramNames[] = {
#include "smf/name_tables/program_names.inc"
};
constexpr const char* kGmVoiceNames[] = {
#include "smf/name_tables/gm_voice_names.inc"
};

struct DrumSetName {
    int program;
    const char* name;
};
constexpr DrumSetName kDrumSetNames[] = {
#include "smf/name_tables/drum_set_names.inc"
};

constexpr VoiceRecord kGsVoices[] = {
#include "smf/name_tables/gs_voices.inc"
};
constexpr VoiceRecord kGsDrumSets[] = {
#include "smf/name_tables/gs_drum_sets.inc"
};
constexpr VoiceRecord kXgVoices[] = {
#include "smf/name_tables/xg_voices.inc"
};
constexpr VoiceRecord kXgDrumKits[] = {
#include "smf/name_tables/xg_drum_kits.inc"
};

// kProgramNames and kGmVoiceNames are indexed after no more than a 0..127 check, so they need all
// 128 entries. Keys 35..87 make 53 drum names. An entry lost from an .inc file stops the build
// here.
static_assert(std::size(kDrumNames) == 87 - kFirstDrumKey + 1);
static_assert(std::size(kProgramNames) == 128);
static_assert(std::size(kGmVoiceNames) == 128);
static_assert(std::size(kGsVoices) == 448);
static_assert(std::size(kGsDrumSets) == 10);
static_assert(std::size(kXgVoices) == 357);
static_assert(std::size(kXgDrumKits) == 60);

constexpr const char* kChannelNumbers[] = {"1", "2",  "3",  "4",  "5",  "6",  "7",  "8",
                                           "9", "10", "11", "12", "13", "14", "15", "16"};

constexpr const char* kPitchClasses[] = {"c",  "c#", "d",  "d#", "e",  "f",
                                         "f#", "g",  "g#", "a",  "a#", "b"};

// Room for "drum " or a pitch class and any int.
using NumberBuffer = char[24];

// Taking the array by reference keeps sizeof buffer at 24; through a plain char pointer it would
// be the pointer's size and cut texts short.
const char* formatNumber(NumberBuffer& buffer, const char* format, int value) {
    std::snprintf(buffer, sizeof buffer, format, value);
    return buffer;
}

bool isData(int value) {
    return value >= 0 && value <= 127;
}
bool isChannel(int channel) {
    return channel >= 0 && channel <= 15;
}

// The bank is compared as given, so the caller passes the half of the bank select that keys the
// table.
const char* findVoice(std::span<const VoiceRecord> table, int program, int bank) {
    for (const VoiceRecord& record : table)
        if (record.program == program && record.bank == bank) return record.name;
    return nullptr;
}

const char* findDrumSet(int program) {
    for (const DrumSetName& set : kDrumSetNames)
        if (set.program == program) return set.name;
    return nullptr;
}

// GS drum sets are chosen by the program alone.
const char* findGsDrumSet(int program) {
    for (const VoiceRecord& record : kGsDrumSets)
        if (record.program == program) return record.name;
    return nullptr;
}

// A negative number stands for one not set and is looked up as 0.
int atLeastZero(int value) {
    return value < 0 ? 0 : value;
}

const char* gsVoiceName(int channel, int bankMsb, int bankLsb, int program) {
    bankMsb = atLeastZero(bankMsb);
    bankLsb = atLeastZero(bankLsb);
    program = atLeastZero(program);
    if (!isChannel(channel) || !isData(bankMsb) || !isData(bankLsb) || !isData(program))
        return nullptr;
    // The banks play no part in the choice here, yet one above 127 has already led to null.
    if (channel == kDrumChannel) return findGsDrumSet(program);
    return bankLsb == 0 ? findVoice(kGsVoices, program, bankMsb) : nullptr;
}

const char* xgVoiceName(int channel, int bankMsb, int bankLsb, int program) {
    // An XG drum channel without a bank select plays the standard kits' bank.
    if (bankMsb < 0) bankMsb = channel == kDrumChannel ? 127 : 0;
    bankLsb = atLeastZero(bankLsb);
    program = atLeastZero(program);
    if (!isChannel(channel) || !isData(bankMsb) || !isData(bankLsb) || !isData(program))
        return nullptr;
    // Voices go by the LSB and kits by the MSB. Other channels reach the kits only when no voice
    // matches; the drum channel goes straight to them.
    if (channel != kDrumChannel) {
        if (const char* name = findVoice(kXgVoices, program, bankLsb)) return name;
    }
    return findVoice(kXgDrumKits, program, bankMsb);
}

}  // namespace

const char* noteName(int note) {
    thread_local NumberBuffer buffer;
    // Floor division keeps the pitch class in the table for any int.
    int octave = note / 12;
    int pitch = note % 12;
    // C++ division rounds towards zero: note -1 gives octave 0 and pitch -1, which become octave
    // -1 and pitch 11, so the text is "b-2".
    if (pitch < 0) {
        pitch += 12;
        --octave;
    }
    std::snprintf(buffer, sizeof buffer, "%s%d", kPitchClasses[pitch], octave - 1);
    return buffer;
}

const char* drumName(int key) {
    thread_local NumberBuffer buffer;
    // Key 35 has index 0; keys outside 35..87 get the numbered text instead.
    if (key >= kFirstDrumKey && key < kFirstDrumKey + int(std::size(kDrumNames)))
        return kDrumNames[key - kFirstDrumKey];
    return formatNumber(buffer, "drum %d", key);
}

const char* programName(int program, int channel) {
    thread_local NumberBuffer buffer;
    // A drum channel program without a set falls through to its plain number, not to
    // kProgramNames, since the else belongs to the channel test.
    if (channel == kDrumChannel) {
        if (const char* name = findDrumSet(program)) return name;
    } else if (isData(program)) {
        return kProgramNames[program];
    }
    return formatNumber(buffer, "%d", program);
}

const char* channelText(int channel) {
    switch (channel) {
        case -2:
            return "MULTICHANNEL";
        case -1:
            return "NOCHANNEL";
        default:
            // Channels count from 0 here and from 1 in the text: 9 gives "10".
            return isChannel(channel) ? kChannelNumbers[channel] : nullptr;
    }
}

const char* gmVoiceName(int channel, int program) {
    program = atLeastZero(program);
    // The program is checked before the channel is told apart, so 128 gives null even on the drum
    // channel.
    if (!isChannel(channel) || !isData(program)) return nullptr;
    return channel == kDrumChannel ? "GM Drums" : kGmVoiceNames[program];
}

const char* voiceName(int channel, int bankMsb, int bankLsb, int program, int mode) {
    const char* name = nullptr;
    if (mode == kModeGs) name = gsVoiceName(channel, bankMsb, bankLsb, program);
    if (mode == kModeXg) name = xgVoiceName(channel, bankMsb, bankLsb, program);
    // The program goes on as it came, since gmVoiceName raises negatives itself. The result is
    // null only for a channel outside 0..15 or a program above 127.
    return name ? name : gmVoiceName(channel, program);
}

std::span<const VoiceRecord> gsVoices() {
    return kGsVoices;
}
std::span<const VoiceRecord> gsDrumSets() {
    return kGsDrumSets;
}
std::span<const VoiceRecord> xgVoices() {
    return kXgVoices;
}
std::span<const VoiceRecord> xgDrumKits() {
    return kXgDrumKits;
}
