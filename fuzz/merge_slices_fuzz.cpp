// sqmerge's merge in slices on any format 1 bytes: where it merges, the
// output is byte for byte that of the merge of one reader per track; where
// it declines, it asked for no writer.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "fuzz/fuzz_input.h"
#include "smf/midi_writer.h"
#include "tool_table/tool_table.h"
#include "tools/frame/tool_frame.h"
#include "tools/merge_slices.h"

namespace {

uint32_t bigEndian(const uint8_t* p, int bytes) {
    uint32_t value = 0;
    for (int i = 0; i < bytes; ++i) value = value << 8 | p[i];
    return value;
}

// The track chunks a format 1 header at the start announces, where all of
// them are there; empty otherwise.
std::vector<sqmerge::TrackBytes> tracksOf(const uint8_t* data, size_t size, int64_t& total) {
    std::vector<sqmerge::TrackBytes> tracks;
    if (size < 14 || std::memcmp(data, "MThd", 4) != 0 || bigEndian(data + 4, 4) < 6 ||
        bigEndian(data + 8, 2) != 1)
        return {};
    uint64_t at = 8 + uint64_t(bigEndian(data + 4, 4));
    for (uint32_t count = bigEndian(data + 10, 2); count > 0; --count) {
        if (at + 8 > size || std::memcmp(data + at, "MTrk", 4) != 0) return {};
        const uint64_t end = at + 8 + bigEndian(data + at + 4, 4);
        if (end > size) return {};
        tracks.push_back({int32_t(at + 8), int32_t(end)});
        total += int64_t(end - at - 8);
        at = end;
    }
    return tracks;
}

// The merge of one reader per track, as the tool writes it; empty where it failed.
std::string mergedByReaders(const std::string& input, const std::string& output) {
    const tool::OneThreadEach oneThread;
    std::string in = input, out = output, name = "sqmerge", quiet = "-quiet";
    char* argv[] = {name.data(), quiet.data(), in.data(), out.data(), nullptr};
    if (tool::findTool("sqmerge")->main(4, argv) != 0) return {};
    return fileContents(output);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    int64_t total = 0;
    const std::vector<sqmerge::TrackBytes> tracks = tracksOf(data, size, total);
    if (tracks.empty() || tracks.size() > 255) return 0;
    const std::string input = writeFuzzInput(data, size);
    const std::string expectedPath = fuzzFolder() + "/readers.mid";
    const std::string expected = mergedByReaders(input, expectedPath);
    std::remove(expectedPath.c_str());

    const std::string slicedPath = fuzzFolder() + "/slices.mid";
    std::unique_ptr<MidiWriter> writer;
    const sqmerge::SliceMerge merge = {.song = {data, size},
                                       .tracks = tracks,
                                       .totalBytes = total,
                                       .threads = 3,
                                       .percentage = {},
                                       .openWriter = [&] {
                                           writer =
                                               std::make_unique<MidiWriter>(slicedPath.c_str());
                                           writer->header(0, 1, int(bigEndian(data + 12, 2)));
                                           writer->startTrack();
                                           return writer.get();
                                       }};
    const sqmerge::SliceMergeEnd end = sqmerge::mergeInSlices(merge);
    if (end == sqmerge::SliceMergeEnd::Declined && writer) __builtin_trap();
    if (end == sqmerge::SliceMergeEnd::Merged) {
        writer.reset();
        // The readers failed on a song the slices took for plain, or wrote other bytes.
        if (fileContents(slicedPath) != expected) __builtin_trap();
    }
    writer.reset();
    std::remove(slicedPath.c_str());
    return 0;
}
