/*
 * Turns MIDI files into text lines of track, tick and event, takes such lines apart again, and
 * runs a tool on a song built in a test. The Transform constructor writes the song and keeps the
 * tool's result; the files are read back through trackEvents only when a test asks.
 */
#include "tests/transforms/transform_run.h"

#include <sstream>

#include "tests/support/event_recorder.h"

std::vector<std::string> trackEvents(const std::string& path, int32_t options) {
    return withoutChunkLengths(recordEvents(path, options));
}

std::optional<EventLine> parseEventLine(const std::string& line) {
    std::istringstream in(line);
    EventLine event;
    if (!(in >> event.track >> event.tick)) return std::nullopt;
    in >> std::ws;
    std::getline(in, event.what);
    std::istringstream words(event.what);
    words >> event.name;
    for (long value; words >> value;) event.values.push_back(value);
    return event;
}

std::string eventLine(int track, long tick, const std::string& what) {
    return std::to_string(track) + " " + std::to_string(tick) + " " + what;
}

std::vector<std::string> trackLines(const std::vector<std::string>& lines, int track) {
    // The space keeps track 1 from matching track 10.
    const std::string prefix = std::to_string(track) + " ";
    std::vector<std::string> found;
    for (const std::string& line : lines)
        if (line.rfind(prefix, 0) == 0) found.push_back(line);
    return found;
}

Transform::Transform(const std::string& tool, const SmfBuilder& song,
                     std::vector<std::string> options, bool withOutput) {
    song.writeTo(in);
    options.insert(options.begin(), tool);
    options.push_back(in);
    // Left out to run a tool with the input file alone.
    if (withOutput) options.push_back(out);
    result = runTool(options);
}
