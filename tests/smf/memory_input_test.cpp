// Bytes in memory read exactly as the same bytes in a file: every callback,
// message, position and percentage, through the window and the whole-file
// buffer, by the plain and the song-time reader, whole or damaged.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "smf/midi_filter.h"
#include "smf/midi_reader.h"
#include "smf/midi_writer.h"
#include "tests/support/event_recorder.h"
#include "tests/support/random_song.h"
#include "tests/support/smf_builder.h"
#include "tests/support/tool_run.h"

namespace {

struct Reading {
    bool ok = false;
    std::vector<std::string> lines;
    std::vector<std::string> messages;
};

template <class Recorder>
Reading finish(Recorder& recorder) {
    Reading r;
    r.ok = recorder.readFile();
    r.lines = std::move(recorder.lines);
    r.messages = std::move(recorder.messages);
    return r;
}

template <class Recorder>
Reading readFileAt(const std::string& path, int mode, int32_t options) {
    Recorder recorder(path, options);
    recorder.open(path.c_str(), nullptr, mode);
    recorder.withReadingState = true;
    return finish(recorder);
}

template <class Recorder>
Reading readMemory(const Bytes& bytes, int mode, int32_t options) {
    Recorder recorder(bytes, options);
    recorder.openBytes(bytes, mode);
    recorder.withReadingState = true;
    return finish(recorder);
}

// The first difference, or nothing when both readings agree.
testing::AssertionResult sameReading(const Reading& file, const Reading& memory) {
    if (file.ok != memory.ok)
        return testing::AssertionFailure() << "readFile " << file.ok << " vs " << memory.ok;
    for (const auto& [what, a, b] : {std::tuple{"line", &file.lines, &memory.lines},
                                     std::tuple{"message", &file.messages, &memory.messages}}) {
        for (size_t i = 0; i < std::max(a->size(), b->size()); ++i) {
            const std::string left = i < a->size() ? (*a)[i] : "(none)";
            const std::string right = i < b->size() ? (*b)[i] : "(none)";
            // Long bodies are shown by their start.
            if (left != right)
                return testing::AssertionFailure()
                       << what << " " << i << ": file \"" << left.substr(0, 160) << "\", memory \""
                       << right.substr(0, 160) << "\"";
        }
    }
    return testing::AssertionSuccess();
}

struct Song {
    std::string name;
    Bytes bytes;
};

Bytes riffWrapped(const Bytes& song) {
    Bytes out = {'R', 'I', 'F', 'F', 0,   0,   0, 0, 'R', 'M',
                 'I', 'D', 'd', 'a', 't', 'a', 0, 0, 0,   0};
    out.insert(out.end(), song.begin(), song.end());
    return out;
}

Bytes withPrefix(size_t junk, const Bytes& song) {
    Bytes out(junk, 'x');
    out.insert(out.end(), song.begin(), song.end());
    return out;
}

// A song and the ways it comes damaged: bytes hit, cut short, wrapped,
// behind junk, followed by garbage.
std::vector<Song> variants(uint32_t seed, const Bytes& song) {
    std::mt19937 dice(seed);
    std::vector<Song> out = {{"whole", song}};
    Bytes hit = song;
    for (int n = 1 + int(dice() % 6); n > 0; --n) hit[dice() % hit.size()] = uint8_t(dice());
    out.push_back({"hit", hit});
    Bytes cut = song;
    cut.resize(dice() % cut.size());
    out.push_back({"cut", cut});
    out.push_back({"riff", riffWrapped(song)});
    // Past the 1024 bytes searched beyond the first window, but inside it.
    out.push_back({"junk", withPrefix(1500 + dice() % 500, song)});
    Bytes garbage = song;
    for (int n = int(dice() % 40); n > 0; --n) garbage.push_back(uint8_t(dice()));
    out.push_back({"garbage", garbage});
    return out;
}

// Songs larger than the window: bodies the window cannot hold, events that
// straddle the window's end, and the header out of reach behind junk.
std::vector<Song> largeSongs() {
    Bytes body(150000, 0x11);
    body.back() = 0xF7;
    SmfBuilder bodies(1, 480);
    bodies.noteOn(0, 60, 1)
        .sysex(body)
        .meta(0x7F, Bytes(120000, 'a'))
        .text(1, std::string(100001, 't'));
    bodies.track().sysexWithoutLength(body).noteOn(1, 61, 2);
    SmfBuilder busy(1, 96);
    for (int t = 0; t < 3; ++t) {
        if (t > 0) busy.track();
        busy.runningStatus(t == 1);
        for (int i = 0; i < 12000; ++i)
            busy.delta(uint32_t(i % 3 == 0 ? 200 : 1)).noteOn(t, i % 128, 1 + i % 100);
    }
    const Bytes busyBytes = busy.bytes();
    EXPECT_GT(busyBytes.size(), 110001u);  // cut below
    // The first window ends at 100000; the next one starts wherever an event
    // no longer fits.
    Bytes busyHit = busyBytes;
    for (size_t at : {99990, 99997, 100003}) busyHit[at] = 0xF4;
    return {{"bodies", bodies.bytes()},
            {"busy", busyBytes},
            {"busy, hit at the end of the first window", busyHit},
            {"busy, cut", Bytes(busyBytes.begin(), busyBytes.begin() + 110001)},
            {"busy, header beyond the first window", withPrefix(100100, busyBytes)}};
}

class MemoryInput : public testing::Test {
protected:
    // Reads the song every way from the file and from memory and fails at
    // the first difference.
    void expectSameEveryWay(const Song& song, int32_t someOptions) {
        const std::string path = dir_.file("song.mid");
        writeFile(path, song.bytes);
        const int32_t optionSets[] = {0, OPT_RAW_SYSTEM | OPT_RAW_NOTES, OPT_SKIP_EVENTS,
                                      OPT_GENERIC_META | OPT_GENERIC_CONTROLS | OPT_PLAIN_SYSEX,
                                      someOptions & 2047};
        for (int32_t options : optionSets) {
            for (int mode : {MidiFileBuffer::kReadWindow, MidiFileBuffer::kReadWhole}) {
                EXPECT_TRUE(sameReading(readFileAt<EventRecorder>(path, mode, options),
                                        readMemory<EventRecorder>(song.bytes, mode, options)))
                    << song.name << ", options " << options << ", mode " << mode;
            }
            EXPECT_TRUE(sameReading(
                readFileAt<ParallelEventRecorder>(path, MidiFileBuffer::kReadWindow, options),
                readMemory<ParallelEventRecorder>(song.bytes, MidiFileBuffer::kReadWindow,
                                                  options)))
                << song.name << ", song time, options " << options;
        }
    }

    TempDir dir_;
};

TEST_F(MemoryInput, GeneratedSongsWholeAndDamagedReadAsFromAFile) {
    for (uint32_t seed = 1; seed <= 150; ++seed) {
        const Bytes song = randomSong(seed, randomShape(seed));
        for (const Song& variant : variants(seed, song)) {
            SCOPED_TRACE("seed " + std::to_string(seed) + " " + variant.name);
            expectSameEveryWay(variant, int32_t(seed * 2654435761u >> 21));
            if (HasFailure()) return;
        }
    }
}

TEST_F(MemoryInput, SongsLargerThanTheWindowReadAsFromAFile) {
    for (const Song& song : largeSongs()) expectSameEveryWay(song, OPT_RAW_SYSTEM);
}

TEST_F(MemoryInput, BodiesTooLargeForTheWindowComeAsAStreamOverTheBytes) {
    Bytes body(150000, 0x22);
    body.back() = 0xF7;
    const Bytes song = SmfBuilder().sysex(body).noteOn(0, 60, 1).bytes();
    EventRecorder recorder(song);
    ASSERT_TRUE(recorder.readFile());
    ASSERT_GE(recorder.lines.size(), 3u);
    // The recorder reads the body back from the stream and sums it.
    const std::string fromFile = [&] {
        writeFile(dir_.file("song.mid"), song);
        return recordEvents(dir_.file("song.mid"))[2];
    }();
    EXPECT_EQ(recorder.lines[2].rfind("1 0 sysexInFile [file 150000]", 0), 0u) << recorder.lines[2];
    EXPECT_EQ(recorder.lines[2], fromFile);
}

// Where the callbacks' data lies.
class PointerProbe : public MidiReader {
public:
    using MidiReader::MidiReader;
    std::vector<const uint8_t*> data;
    void sysex(uint32_t, const uint8_t* body) override { data.push_back(body); }
    void textEvent(int, uint32_t, const char*, const uint8_t* text) override {
        data.push_back(text);
    }
};

TEST(MemoryInputWindow, HandsOverPointersIntoTheBytesWithoutCopying) {
    const Bytes song = SmfBuilder().sysex({0x01, 0x02, 0xF7}).text(1, "la").bytes();
    PointerProbe probe(song);
    ASSERT_TRUE(probe.readFile());
    ASSERT_EQ(probe.data.size(), 2u);
    const uint8_t* sysexBody = song.data() + 14 + 8 + 3;  // header, chunk, delta F0 length
    EXPECT_EQ(probe.data[0], sysexBody);
    EXPECT_EQ(probe.data[1], sysexBody + 3 + 4);  // the body, then delta FF 01 length
}

TEST(MemoryInputWindow, EmptyBytesAreAnEmptyFile) {
    EventRecorder recorder{std::span<const uint8_t>()};
    EXPECT_TRUE(recorder.isOpen());
    EXPECT_EQ(recorder.fileSize(), 0);
    // No bytes are there, as in an empty file; not "out of memory".
    EXPECT_NE(recorder.readBytes(0), nullptr);
    EXPECT_FALSE(recorder.readFile());
    EXPECT_EQ(recorder.messages, std::vector<std::string>{"error: missing midi header MThd"});
}

TEST(MemoryInputWindow, ABufferForWritingNeverOpensOnBytes) {
    const Bytes song = SmfBuilder().noteOn(0, 60, 1).bytes();
    MidiFileBuffer buffer;
    EXPECT_FALSE(buffer.openBytes(song, MidiFileBuffer::kWrite));
    EXPECT_FALSE(buffer.isOpen());
    EXPECT_TRUE(buffer.openBytes(song, MidiFileBuffer::kReadWindow));
    EXPECT_EQ(buffer.fileSize(), int32_t(song.size()));
}

TEST_F(MemoryInput, ReopeningOnAFileForgetsTheBytes) {
    const Bytes inMemory = SmfBuilder().noteOn(0, 60, 1).bytes();
    const std::string path = SmfBuilder().noteOn(0, 61, 2).writeTo(dir_.file("song.mid"));
    EventRecorder recorder(inMemory);
    recorder.open(path.c_str(), nullptr, MidiFileBuffer::kReadWindow);
    ASSERT_TRUE(recorder.readFile());
    EXPECT_EQ(recorder.lines[2], "1 0 noteOn 0 61 2");
}

TEST_F(MemoryInput, SeekTrackFindsWhatItFindsInTheFile) {
    for (uint32_t seed = 1; seed <= 40; ++seed) {
        for (const Song& song : variants(seed, randomSong(seed, randomShape(seed)))) {
            const std::string path = dir_.file("song.mid");
            writeFile(path, song.bytes);
            MidiReader file(path.c_str(), nullptr);
            MidiReader memory(song.bytes);
            for (int32_t track = 0; track <= 42; ++track)
                ASSERT_EQ(memory.seekTrack(track), file.seekTrack(track))
                    << "seed " << seed << " " << song.name << " track " << track;
        }
    }
}

// The damaged songs' messages are compared elsewhere.
class QuietFilter : public MidiFilter {
public:
    using MidiFilter::MidiFilter;
    void error(const char*) override {}
    void warning(const char*) override {}
};

// The filter copies into a writer; what it writes is the same whichever way
// it read, the bodies handed over in the stream included.
TEST_F(MemoryInput, AFilterOnBytesWritesWhatItWritesFromTheFile) {
    std::vector<Song> songs = largeSongs();
    for (uint32_t seed = 1; seed <= 20; ++seed)
        songs.push_back({"seed " + std::to_string(seed), randomSong(seed, randomShape(seed))});
    for (const Song& song : songs) {
        const std::string in = dir_.file("in.mid");
        writeFile(in, song.bytes);
        const auto copy = [&](QuietFilter& filter) {
            const std::string out = dir_.file("out.mid");
            {
                MidiWriter writer(out.c_str());
                filter.setWriter(&writer);
                filter.readFile();
            }
            return readFileBytes(out);
        };
        QuietFilter fromFile(in.c_str());
        QuietFilter fromMemory(song.bytes);
        const Bytes expected = copy(fromFile);
        EXPECT_EQ(copy(fromMemory), expected) << song.name;
    }
}

}  // namespace
