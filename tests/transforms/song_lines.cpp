/*
 * Turns a MIDI file into text lines and filters or moves such lines, so that tests can compare
 * songs by content. The functions that take a path read it through recordEvents, the others work
 * on lines already read, and all keep the order.
 */
#include "tests/transforms/song_lines.h"

#include <sstream>

#include "tests/support/event_recorder.h"

Lines songLines(const std::string& path, int32_t options) {
    Lines lines;
    for (const std::string& line : recordEvents(path, options))
        if (line.rfind("trackStart", 0) != 0) lines.push_back(line);
    return lines;
}

Lines trackLines(const std::string& path, int track, int32_t options) {
    // The blank after the number keeps track 1 from matching the lines of track 10.
    const std::string prefix = std::to_string(track) + " ";
    Lines lines;
    for (const std::string& line : songLines(path, options))
        if (line.rfind(prefix, 0) == 0) lines.push_back(line.substr(prefix.size()));
    return lines;
}

Lines ofTrack(const Lines& lines, int track) {
    const std::string prefix = std::to_string(track) + " ";
    Lines found;
    for (const std::string& line : lines)
        if (line.rfind(prefix, 0) == 0) found.push_back(line);
    return found;
}

Lines linesWith(const Lines& lines, const std::string& text) {
    Lines found;
    for (const std::string& line : lines)
        if (line.find(text) != std::string::npos) found.push_back(line);
    return found;
}

Lines shifted(const Lines& lines, uint32_t ticks) {
    Lines moved;
    for (const std::string& line : lines) {
        std::istringstream in(line);
        std::string track;
        unsigned long tick = 0;
        // "header 1 4 480" also has a number in second place, so only the digit test keeps it
        // unchanged.
        if (!(in >> track >> tick) || track.find_first_not_of("0123456789") != std::string::npos) {
            moved.push_back(line);
            continue;
        }
        std::string rest;
        std::getline(in, rest);
        // The rest still begins with its blank.
        moved.push_back(track + " " + std::to_string(tick + ticks) + rest);
    }
    return moved;
}
