// sqdump: writes a MIDI file as readable text, in full or in a reduced form.
#include <cerrno>
#include <cstdio>

#include "text/text_writer.h"
#include "tools/frame/tool_frame.h"

namespace sqdump {

namespace {

// The option callbacks built in tool_main write into this object through references, so it has to
// exist before the option list and must not move until parsing is done. Without a mode option it
// keeps kFull.
struct Run {
    int32_t mode = TextWriter::kFull;
    bool units = false, milliseconds = false, tact = false, decimal = false, everyChannel = false;
};

// Each mode option writes through a reference to the same variable, so the modes exclude one
// another and the callback that runs last decides: after -short and then -info the value is kInfo.
tool::Option modeOption(const char* name, int match, int32_t& mode, int32_t value) {
    return {name, match, tool::OptionKind::Flag, [&mode, value](const char*) {
                mode = value;
                return true;
            }};
}

// Opens the MIDI file before it creates the text file, so a wrong input name leaves an existing
// text file untouched. The result is the exit status: 0 when the whole file was read, 1 when a
// file could not be opened or reading failed.
int dump(const Run& run, const char* midiName, const char* textName) {
    TextWriter writer(midiName, nullptr);
    if (!writer.isOpen()) {
        tool::printOpenError(midiName, writer.openErrno());
        return 1;
    }
    FILE* out = stdout;
    if (textName) {
        // Cleared so that the number printed below can only come from this fopen.
        errno = 0;
        out = std::fopen(textName, "w");
        if (!out) {
            tool::printOpenError(textName, errno);
            return 1;
        }
    }
    writer.setOutput(out);
    writer.mode = run.mode;
    writer.units = run.units;
    writer.milliseconds = run.milliseconds;
    writer.tact = run.tact;
    writer.decimal = run.decimal;
    writer.everyChannel = run.everyChannel;
    std::fprintf(stderr, "%s\n", midiName);
    // Added to the options already set instead of replacing them, and done before readFile, which
    // does the reading under these options.
    if (run.mode == TextWriter::kChunk) writer.setOptions(writer.options() | OPT_SKIP_EVENTS);
    int status = 0;
    if (!writer.readFile()) {
        // The error line goes straight to out, past the writer, so the writer's own pending text
        // has to go out first or the line could land in the middle of the dump.
        writer.flushOutput();
        // The position is in hexadecimal with at least four digits: an event at byte 26 prints as
        // 0x001a.
        std::fprintf(out, "%s: midi error at 0x%04lx\n", midiName, long(writer.eventStart()));
        status = 1;
    }
    writer.flushOutput();
    // Standard output was not opened here, so it is only flushed and stays usable for the caller.
    if (out != stdout)
        std::fclose(out);
    else
        std::fflush(out);
    return status;
}

}  // namespace

int tool_main(int argc, char** argv) {
    Run run;
    const tool::Interface interface = {
        .name = "sqdump",
        .version = "1.10",
        .bannerStream = stdout,
        .usageStream = stdout,
        .usage = {"usage: sqdump [-error][-chunk][-short][-info][-lyric][-tact][-units][-ms][-dec]"
                  "[-channel] file.mid [file.txt]\n",
                  "options:\n", "-error\tchecks file only. Produces only error report\n",
                  "-chunk\tprints structure of midi file (header, tracks)\n",
                  "-short\tprints short info about text, tracknames, programs\n",
                  "-info\tprints info about text, tracknames, programs, controls\n",
                  "-lyric\tprints lyrics only\n", "-tact\tmarks end of tact bars with .\n",
                  "-units\tprints position of all events in midi units.\n",
                  "-ms\tprints position of all events in milliseconds (1st track only).\n",
                  "-dec\tprint decimal values instead of notes, channels, programs,pauses...\n",
                  "-channel\tprint channel before every event\n"},
        .options = {tool::versionOption(2), modeOption("-error", 2, run.mode, TextWriter::kError),
                    tool::flagOption("-decimal", 2, run.decimal),
                    modeOption("-chunk", 4, run.mode, TextWriter::kChunk),
                    tool::flagOption("-channel", 4, run.everyChannel),
                    modeOption("-short", 2, run.mode, TextWriter::kShort),
                    modeOption("-info", 2, run.mode, TextWriter::kInfo),
                    modeOption("-lyric", 2, run.mode, TextWriter::kLyric),
                    tool::flagOption("-tact", 2, run.tact),
                    tool::flagOption("-ms", 2, run.milliseconds),
                    tool::flagOption("-units", 2, run.units)},
        .fileArgs = 1,
        .invalidOptionStream = stdout};
    // The output is text, on standard output when no file is named.
    const tool::Parsed args = tool::parseArguments(interface, argc, argv);
    // When parsing leaves nothing to run, its status becomes the exit status and no file is
    // opened.
    if (!args.run) return args.status;
    // The second name is optional; without it dump gets a null pointer and writes to standard
    // output.
    return dump(run, args.files[0], args.files.size() > 1 ? args.files[1] : nullptr);
}

}  // namespace sqdump
