/*
 * Turns the lines of the event recorder into what tests compare: lists per track, bare ticks or
 * the header line. An event line starts with its track number, counted from 1, so "2 96 noteOff 0
 * 60 0" ends up as "96 noteOff 0 60 0" in tracks[1]. Lines that start with a letter are structure
 * and are passed over.
 */
#include "tests/file_tools/track_events.h"

#include <cstdlib>

#include "tests/support/event_recorder.h"

std::vector<TrackLines> trackEvents(const std::string& path) {
    std::vector<TrackLines> tracks;
    for (const std::string& line : recordEvents(path)) {
        if (line.empty() || line[0] < '0' || line[0] > '9') continue;
        const size_t blank = line.find(' ');
        const size_t track = size_t(std::atol(line.c_str()));
        if (track == 0 || blank == std::string::npos) continue;
        // A track without events still gets an empty list once a later track has one.
        if (tracks.size() < track) tracks.resize(track);
        tracks[track - 1].push_back(line.substr(blank + 1));
    }
    return tracks;
}

std::vector<long> eventTicks(const TrackLines& track) {
    std::vector<long> ticks;
    for (const std::string& line : track) ticks.push_back(std::atol(line.c_str()));
    return ticks;
}

std::string headerLine(const std::string& path) {
    for (const std::string& line : recordEvents(path))
        if (line.rfind("header", 0) == 0) return line;
    return "";
}

ToolResult& ToolOnFile::run(const std::string& tool, std::vector<std::string> options,
                            std::vector<std::string> files) {
    options.insert(options.begin(), tool);
    options.insert(options.end(), files.begin(), files.end());
    // The member is overwritten by the next run, and so is what an earlier returned reference
    // shows.
    result = runTool(options);
    return result;
}
