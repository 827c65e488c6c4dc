// velutto-tool roll [-width PIXELS] [-height PIXELS] [-from TIME -till TIME] song.mid picture.svg:
// the piano roll of the song's window as an SVG picture.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/core/roll_range.h"
#include "cli/commands.h"
#include "cli/roll_svg.h"
#include "tools/frame/tool_frame.h"

namespace cli {

namespace {

// Limits in pixels for width and height alike, both ends included.
constexpr int kLeastSide = 64, kMostSide = 32768;

// The pointers refer to the strings of argv and own nothing. A null from or till means the song's
// start or end.
struct RollOptions {
    int width = 1280;
    int height = 720;
    const char* from = nullptr;
    const char* till = nullptr;
    const char* song = nullptr;
    const char* picture = nullptr;
};

// Takes a whole decimal number only, so "800px" is refused. A number too large for long is clamped
// by strtol and then fails the range check. On failure side keeps its value.
bool readSide(const char* text, int& side) {
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (end == text || *end != 0 || value < kLeastSide || value > kMostSide) {
        std::fprintf(stderr, "roll: %s is no size in pixels (%d-%d)\n", text, kLeastSide,
                     kMostSide);
        return false;
    }
    side = int(value);
    return true;
}

// False after a message when an option or its value is wrong.
bool parseOptions(int argc, char** argv, RollOptions& options, int& next) {
    // Options come in pairs of name and value, and next stops at the first argument that is no
    // option name. For "roll -width 800 a.mid b.svg" it ends at 3, which leaves the two file names
    // of the 5 arguments. A repeated option overrides the earlier one.
    for (next = 1; next < argc && argv[next][0] == '-'; next += 2) {
        const std::string name = argv[next];
        if (next + 1 >= argc) return false;
        const char* value = argv[next + 1];
        if (name == "-width") {
            if (!readSide(value, options.width)) return false;
        } else if (name == "-height") {
            if (!readSide(value, options.height)) return false;
        } else if (name == "-from") {
            options.from = value;
        } else if (name == "-till") {
            options.till = value;
        } else {
            return false;
        }
    }
    return true;
}

// The ticks the picture spans; none after a message when a time is wrong.
std::optional<std::pair<double, double>> shownTicks(const app::RollModel& model,
                                                    const RollOptions& options) {
    // Without options the range is the whole song; each given time replaces one end.
    double from = 0, till = app::songTicks(model);
    if (options.from) {
        const std::optional<double> tick = app::rollTimeTick(model, options.from, stderr);
        if (!tick) return std::nullopt;
        from = *tick;
    }
    if (options.till) {
        const std::optional<double> tick = app::rollTimeTick(model, options.till, stderr);
        if (!tick) return std::nullopt;
        till = *tick;
    }
    // Checked after both ends are settled, so it also catches a -from at or past the song's end
    // when -till is absent.
    if (from >= till) {
        std::fputs("roll: the time from -from to -till is empty\n", stderr);
        return std::nullopt;
    }
    return std::pair{from, till};
}

// Leaves no partial picture behind: a failure while writing or closing removes the file.
bool writePicture(const char* path, const app::RollModel& model,
                  const app::RollGeometry& geometry) {
    FILE* file = std::fopen(path, "wb");
    if (!file) {
        tool::printOpenError(path, errno);
        return false;
    }
    const bool written = writeRollSvg(model, geometry, app::RollState{}, file);
    // fclose stands first so that the file is closed even when writing failed. Its result counts
    // too, because buffered data may reach the disk only here, and a full disk shows up then.
    if (std::fclose(file) != 0 || !written) {
        std::fprintf(stderr, "%s: %s\n", path, std::strerror(errno));
        std::remove(path);
        return false;
    }
    return true;
}

}  // namespace

// Reads and checks everything about the song before the picture is opened for writing, so a bad
// option, song or time leaves an existing picture file untouched.
int runRoll(int argc, char** argv) {
    RollOptions options;
    int next = 0;
    if (!parseOptions(argc, argv, options, next) || argc - next != 2) return usageError(argv[0]);
    options.song = argv[next];
    options.picture = argv[next + 1];
    app::Document document;
    if (!document.open(options.song)) {
        // errno is used straight after the failed open, before another call can change it.
        tool::printOpenError(options.song, errno);
        return 1;
    }
    const std::optional<app::RollModel> model = app::loadRollModel(document);
    if (!model) {
        std::fprintf(stderr, "%s: %s\n", options.song, app::kNotValidMidi);
        return 1;
    }
    const std::optional<std::pair<double, double>> ticks = shownTicks(*model, options);
    if (!ticks) return 1;
    // The bands come first because fitting the viewport needs them; the geometry is then built
    // from the fitted viewport and the same bands, so all three agree on the width.
    const app::RollBands bands = app::rollBands(*model, options.width, svgTextWidth);
    app::RollViewport viewport;
    viewport.width = options.width;
    viewport.height = options.height;
    viewport = app::fitToWindow(*model, bands, viewport, ticks);
    const app::RollGeometry geometry(*model, viewport, bands);
    return writePicture(options.picture, *model, geometry) ? 0 : 1;
}

}  // namespace cli
