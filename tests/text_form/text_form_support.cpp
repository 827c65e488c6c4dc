/*
 * Writes test input into temporary folders, runs the sqbuild and sqdump command lines on it and
 * hands back status, messages and bytes for the tests to compare. The folder object of a run lives
 * only as long as the call, so a compiled file is read into the result before returning. The
 * remaining two helpers cut recorded events or a compiled file down to what a comparison needs.
 */
#include "tests/text_form/text_form_support.h"

#include "tests/support/event_recorder.h"
#include "text/sqbuild.h"

std::vector<std::string> songEvents(const std::string& path, int32_t options) {
    std::vector<std::string> lines = recordEvents(path, options);
    for (std::string& line : lines) {
        if (line.rfind("trackStart", 0) != 0) continue;
        // "trackStart track length channel" -> "trackStart track channel"
        const size_t first = line.find(' ', 11);
        // The search above starts at 11, the length of "trackStart ", so first is the space behind
        // the track number. Erasing up to second takes that space and the length and keeps the
        // space before the channel.
        const size_t second = line.find(' ', first + 1);
        line.erase(first, second - first);
    }
    return lines;
}

Compiled compileText(const std::string& text, const std::vector<std::string>& options) {
    TempDir dir;
    const std::string in = dir.file("song.txt");
    const std::string out = dir.file("song.mid");
    writeFile(in, Bytes(text.begin(), text.end()));
    std::vector<std::string> argv{"sqbuild"};
    argv.insert(argv.end(), options.begin(), options.end());
    argv.push_back(in);
    argv.push_back(out);
    Compiled c;
    c.result = runTool(argv);
    c.firstError = sqbuild::firstError();
    c.outputExists = fileExists(out);
    if (c.outputExists) c.bytes = readFileBytes(out);
    return c;
}

ToolResult dumpSong(const Bytes& song, const std::vector<std::string>& options) {
    TempDir dir;
    const std::string in = dir.file("song.mid");
    writeFile(in, song);
    std::vector<std::string> argv{"sqdump"};
    argv.insert(argv.end(), options.begin(), options.end());
    argv.push_back(in);
    return runTool(argv);
}

Bytes trackBody(const Bytes& file, int track) {
    // The MThd chunk takes 8 bytes of header and 6 of data, so the first track chunk begins at 14.
    size_t at = 8 + 6;
    for (int t = 1; at + 8 <= file.size(); ++t) {
        const uint32_t length = uint32_t(file[at + 4]) << 24 | uint32_t(file[at + 5]) << 16 |
                                uint32_t(file[at + 6]) << 8 | file[at + 7];
        // Tracks count from 1. A number past the last chunk ends the loop and gives an empty
        // result.
        if (t == track)
            return Bytes(file.begin() + long(at + 8), file.begin() + long(at + 8 + length));
        at += 8 + length;
    }
    return {};
}
