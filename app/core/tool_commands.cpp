/*
 * Turns document commands into tool runs: a handler checks the document or asks for values in a
 * dialog, fills an argument vector, runs the tool and has the workspace open what came out.
 * startArgs begins the command line, the handler adds its options, and runAndReopen appends the
 * input and output paths and runs it. The result goes to a new file named by NewOutputName, and
 * the document's own file serves as input. The shared helpers judge success by whether the output
 * exists and opens; toFormat0 and repair also look at the tool's status.
 */
#include "app/core/tool_commands.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>

#include "app/core/format.h"
#include "app/core/messages.h"
#include "app/core/output_name.h"
#include "app/core/paths.h"
#include "app/core/run_tool.h"
#include "app/core/text_language.h"
#include "tools/mend_io.h"

namespace app::commands {

namespace {

// Begins a command line in the vector programArgVector hands out by reference, so reset has to
// come before the first argument, and one command line should be run before the next is begun.
ArgVector& startArgs(const char* tool) {
    ArgVector& args = programArgVector();
    args.reset(tool);
    return args;
}

// One warning covers both failures: a tool that wrote nothing and an output the workspace cannot
// open. A missing file is never passed to openOutput.
void openOrFail(Workspace& workspace, const std::string& output) {
    if (!FileExists(output) || !workspace.openOutput(output))
        workspace.host().warning(text::kOperationFailed);
}

// The document's path and a fresh output, then the run; returns the output.
std::string runOnDocument(ArgVector& args, const Document& document,
                          const std::string& extension = ".mid") {
    // The two paths are appended here and the run follows at once, so the caller must have added
    // all its options before.
    const std::string output = NewOutputName(extension);
    args.add(document.path());
    args.add(output);
    RunTool(args);
    return output;
}

void runAndReopen(Workspace& workspace, ArgVector& args, const Document& document,
                  const std::string& extension = ".mid") {
    openOrFail(workspace, runOnDocument(args, document, extension));
}

// Limits the tool to one channel, counted from 1. A value outside 1 to 16, such as 0, adds
// nothing, and the tool then runs without a channel option.
void addChannel(ArgVector& args, int channel) {
    if (channel >= 1 && channel <= 16) {
        args.add("-channel");
        args.addf("%d", channel);
    }
}

// Reads the leading number and ignores what follows: "80%" gives 80, while "" and "abc" give 0. A
// caller that cannot take 0 has to check for it, as changeResolution does.
long number(const std::string& text) {
    return std::strtol(text.c_str(), nullptr, 10);
}

// The number made of the text's digits, blanks skipped; the fallback when
// there is no digit or any other character.
long unitsOrDefault(const std::string& text, long fallback) {
    long value = 0;
    bool digits = false;
    for (const char c : text) {
        if (std::isspace(static_cast<unsigned char>(c))) continue;
        // The size is tested before the multiplication: a value that passes is at most 100000000,
        // so the next one is at most 1000000009 and fits a 32-bit long.
        if (!std::isdigit(static_cast<unsigned char>(c)) || value > 100000000) return fallback;
        value = value * 10 + (c - '0');
        digits = true;
    }
    // Tells a typed 0 from an empty text, which leaves value at 0 as well.
    return digits ? value : fallback;
}

// Marks the text with its unit for the tool: "480" becomes "480u" as units and "480b" as beats,
// while a time goes without a suffix. The text itself is not checked.
std::string timeArgument(const std::string& text, PositionType type) {
    switch (type) {
        case PositionType::Units:
            return text + "u";
        case PositionType::Beats:
            return text + "b";
        case PositionType::Time:
            break;
    }
    return text;
}

}  // namespace

// The three-digit padding matters: 5007 gives "5.007", which without it would read "5.7".
std::string secondsText(long milliseconds) {
    return format("%ld.%03ld", milliseconds / 1000, milliseconds % 1000);
}

void toFormat0(Workspace& workspace, Document& document) {
    CommandHost& host = workspace.host();
    if (!document.valid()) return host.warning(text::kCannotConvert);
    if (document.facts().format == 0) return host.message(text::kAlreadyFormat0);
    // A format 2 file holds independent sequences rather than the tracks of one song, so the
    // command stops with a warning instead of merging them.
    if (document.facts().format == 2) return host.warning(text::kFormat2To0);
    ArgVector& args = startArgs("sqmerge");
    const std::string output = NewOutputName();
    args.add(document.path());
    args.add(output);
    if (RunTool(args) != 0) {
        // What a failed merge left behind is no document.
        std::remove(output.c_str());
        return host.warning(text::kOperationFailed);
    }
    if (!workspace.openOutput(output)) host.warning(text::kOperationFailed);
}

void toFormat1(Workspace& workspace, Document& document) {
    CommandHost& host = workspace.host();
    if (!document.valid()) return host.warning(text::kCannotConvert);
    if (document.facts().format == 1) return host.message(text::kAlreadyFormat1);
    if (document.facts().format == 2) return host.warning(text::kFormat2To1);
    runAndReopen(workspace, startArgs("sqsplit"), document);
}

// Does not ask for a valid document, as the format conversions do, since a damaged file is what it
// is for.
void repair(Workspace& workspace, Document& document) {
    ArgVector& args = startArgs("sqmend");
    const std::string output = NewOutputName();
    args.add(document.path());
    args.add(output);
    const int status = RunTool(args);
    CommandHost& host = workspace.host();
    // Without an output the status decides: 0 means the tool found nothing to repair, anything
    // else is a failure, for which the document's file is looked at again to tell a file without
    // MIDI data from other causes.
    if (!FileExists(output)) {
        if (status == 0) return host.status(text::kRepairNotNeeded);
        return host.warning(mend::lacksMidiData(document.path().c_str()) ? text::kNoMidiData
                                                                         : text::kOperationFailed);
    }
    if (!workspace.openOutput(output)) return host.warning(text::kOperationFailed);
    // Warns when the repaired file is more than 5000 bytes smaller: from 20000 bytes, an output of
    // 14999 warns and one of 15000 does not. The output is already open by then, so the warning
    // comes on top of the result.
    if (fileSizeOf(output) + 5000 < fileSizeOf(document.path())) host.warning(text::kMuchDataLost);
}

void fade(Workspace& workspace, Document& document) {
    const auto values = workspace.host().fadeDialog(document, FadeValues{});
    if (!values) return;
    ArgVector& args = startArgs("sqramp");
    addChannel(args, values->channel);
    args.add("-sv");
    // Negative percentages are raised to 0; there is no upper limit here.
    args.addf("%d", values->startPercent < 0 ? 0 : values->startPercent);
    args.add("-ev");
    args.addf("%d", values->endPercent < 0 ? 0 : values->endPercent);
    args.add("-st");
    args.add(timeArgument(values->start, values->startType));
    args.add("-et");
    args.add(timeArgument(values->end, values->endType));
    runAndReopen(workspace, args, document);
}

void volume(Workspace& workspace, Document& document) {
    const auto values = workspace.host().volumeDialog(VolumeValues{});
    if (!values) return;
    ArgVector& args = startArgs("sqshift");
    addChannel(args, values->channel);
    args.add(values->velocity ? "-vel" : "-vol");
    // The doubled percent sign prints a single one, so "80" becomes "=80%". A text without a
    // number becomes "=0%".
    args.addf("=%ld%%", number(values->percentage));
    runAndReopen(workspace, args, document);
}

void cut(Workspace& workspace, Document& document) {
    CutValues preset;
    // The dialog starts with the end of the song as the end of the cut, so leaving it alone keeps
    // everything after the start.
    preset.endMs = long(document.facts().songLengthMs);
    const auto values = workspace.host().cutDialog(preset);
    if (!values) return;
    ArgVector& args = startArgs("sqslice");
    args.add("-from");
    args.add(secondsText(values->startMs));
    args.add("-till");
    args.add(secondsText(values->endMs));
    runAndReopen(workspace, args, document);
}

void controllers(Workspace& workspace, Document& document) {
    const auto v = workspace.host().controllerDialog(ControllerValues{});
    if (!v) return;
    long low = number(v->rangeLow), high = number(v->rangeHigh);
    // Direction 1 is expressed by exchanging the limits: a range of 20 to 100 goes out as
    // -minvalue 100 and -maxvalue 20. Direction 2 keeps the limits and adds -rdir further down.
    if (v->direction == 1) std::swap(low, high);
    ArgVector& args = startArgs("sqsweep");
    args.add("-channel");
    args.addf("%ld", number(v->channel));
    args.add("-ctrl");
    args.addf("%d", v->controller);
    args.add("-startms");
    args.addf("%ld", number(v->startMs));
    args.add("-endms");
    args.addf("%ld", number(v->endMs));
    args.add("-steptime");
    args.addf("%ld", number(v->stepMs));
    args.add("-initvalue");
    args.addf("%ld", number(v->initValue));
    args.add("-minvalue");
    args.addf("%ld", low);
    args.add("-maxvalue");
    args.addf("%ld", high);
    // The two kinds of step exclude each other: a random sweep sends only the largest random step,
    // and the fixed increment is then ignored.
    if (v->random) {
        args.add("-rstep");
        args.add("-maxrstep");
        args.addf("%ld", number(v->maxRandomStep));
    } else {
        args.add("-step");
        args.addf("%ld", number(v->increment));
    }
    if (v->direction == 2) args.add("-rdir");
    if (v->loop == 1) args.add("-loop");
    if (v->loop == 2) args.add("-loopreverse");
    runAndReopen(workspace, args, document);
}

void karaokeToMidi(Workspace& workspace, Document& document) {
    const auto keyword = workspace.host().karaokeDialog();
    if (!keyword) return;
    ArgVector& args = startArgs("sqlyric");
    // The dialog's answer is itself the option's name and lacks only the dash.
    args.add("-" + *keyword);
    runAndReopen(workspace, args, document);
}

void midiToKaraoke(Workspace& workspace, Document& document) {
    runAndReopen(workspace, startArgs("sqsing"), document);
}

void trimEnd(Workspace& workspace, Document& document) {
    ArgVector& args = startArgs("sqcrop");
    args.add("-end");
    runAndReopen(workspace, args, document);
}

void sortTracks(Workspace& workspace, Document& document) {
    const auto order = workspace.host().trackOrderDialog(document);
    if (!order) return;
    ArgVector& args = startArgs("sqorder");
    args.add("-order");
    // The order is one option followed by a separate argument for each track: 2, 1, 3 gives
    // "-order 2 1 3".
    for (const int track : *order) args.addf("%d", track);
    runAndReopen(workspace, args, document);
}

void humanize(Workspace& workspace, Document& document) {
    const auto values = workspace.host().humanizeDialog(HumanizeValues{});
    if (!values) return;
    ArgVector& args = startArgs("sqloosen");
    if (values->timing) args.add("-time");
    if (values->velocities) args.add("-vel");
    args.add("-level");
    // The dialog counts levels from 0 and the tool is given them from 1, so level 0 goes out as
    // "1".
    args.addf("%d", values->level + 1);
    runAndReopen(workspace, args, document);
}

void transpose(Workspace& workspace, Document& document) {
    const auto values = workspace.host().transposeDialog(TransposeValues{});
    if (!values) return;
    ArgVector& args = startArgs("sqshift");
    // Choice 1 stands for all channels but 10, the drum channel in General MIDI, whose notes
    // select instruments rather than pitches.
    if (values->channels == 1) {
        args.add("-channel");
        args.add("1-9");
        args.add("11-16");
    } else {
        // The remaining choices are shifted by one: 2 means channel 1 and 17 means channel 16,
        // while 0 becomes -1, which addChannel leaves out.
        addChannel(args, values->channels - 1);
    }
    args.add("-note");
    // The sign is always written: "5" goes out as "+5" and "-3" as "-3".
    args.addf("%+ld", number(values->increment));
    runAndReopen(workspace, args, document);
}

void midiToText(Workspace& workspace, Document& document) {
    ArgVector& args = startArgs("sqdump");
    args.add("-units");
    args.add("-ms");
    runAndReopen(workspace, args, document, ".txt");
}

void textToMidi(Workspace& workspace, Document& document) {
    // Does not use runAndReopen because a missing output gets its own message here, led by the
    // text compiler's first error where there is one.
    const std::string output = runOnDocument(startArgs("sqbuild"), document);
    if (FileExists(output)) {
        if (!workspace.openOutput(output)) workspace.host().warning(text::kOperationFailed);
        return;
    }
    // The function may be unset; an empty text then leaves the general message alone.
    const std::string first = workspace.textCompilerError ? workspace.textCompilerError() : "";
    workspace.host().warning(first.empty() ? std::string(text::kConversionFailed)
                                           : first + " " + text::kConversionFailed);
}

void textConversion(Workspace& workspace, Document& document) {
    if (document.isText())
        textToMidi(workspace, document);
    else
        midiToText(workspace, document);
}

void mapChannels(Workspace& workspace, Document& document) {
    const auto targets = workspace.host().channelMapDialog(document);
    if (!targets) return;
    ArgVector& args = startArgs("sqroute");
    // Position 0 in the list holds the target of channel 1. Targets of 1, 3 give only "-map 2 3",
    // as channels that stay where they are get no option; entries past the sixteenth are ignored.
    for (size_t i = 0; i < targets->size() && i < 16; ++i) {
        const int from = int(i) + 1, to = (*targets)[i];
        if (to == from) continue;
        args.add("-map");
        args.addf("%d", from);
        args.addf("%d", to);
    }
    runAndReopen(workspace, args, document);
}

void guessChords(Workspace& workspace, Document& document) {
    const auto values = workspace.host().chordDialog(ChordValues{});
    if (!values) return;
    ArgVector& args = startArgs("sqharmony");
    if (values->frequency == 1) args.add("-half");
    static const char* const kFormats[] = {"-marker", "-lyric", "-text"};
    // A format outside the table falls back to "-marker" instead of reading past its end.
    args.add(kFormats[values->textFormat >= 0 && values->textFormat < 3 ? values->textFormat : 0]);
    runAndReopen(workspace, args, document);
}

void splitDrums(Workspace& workspace, Document& document) {
    ArgVector& args = startArgs("sqparts");
    args.add("-name");
    args.add("-drum");
    runAndReopen(workspace, args, document);
}

void splitPrograms(Workspace& workspace, Document& document) {
    ArgVector& args = startArgs("sqparts");
    args.add("-name");
    args.add("-program");
    runAndReopen(workspace, args, document);
}

void replaceNotes(Workspace& workspace, Document& document) {
    // The dialog and the tool are given the same path, so the rules travel in this file and not in
    // the dialog's return value.
    const std::string rules = stateFile("lastrepl.rpl");
    if (!workspace.host().replaceNotesDialog(rules)) return;
    ArgVector& args = startArgs("sqswap");
    args.add("-repl");
    args.add(rules);
    runAndReopen(workspace, args, document);
}

void countIn(Workspace& workspace, Document& document) {
    runAndReopen(workspace, startArgs("sqclick"), document);
}

void changeResolution(Workspace& workspace, Document& document) {
    const auto chosen = workspace.host().resolutionDialog(document.facts().resolution);
    if (!chosen) return;
    const long resolution = number(*chosen);
    // The upper limit is the largest value the 15 bits of a MIDI header's ticks per quarter note
    // can hold. Text without a number reads as 0 and is refused here too, and the message shows it
    // as it was typed.
    if (resolution < 1 || resolution > 32767)
        return workspace.host().warning(
            formatInUserLanguage(text::kInvalidResolution, chosen->c_str()));
    if (resolution == document.facts().resolution)
        return workspace.host().message(text::kResolutionNotDifferent);
    ArgVector& args = startArgs("sqclone");
    args.add("-resolution");
    args.addf("%ld", resolution);
    runAndReopen(workspace, args, document);
}

void copyright(Workspace& workspace, Document& document) {
    CommandHost& host = workspace.host();
    // A song that already has a notice only has it shown; the dialog for a new one is reached only
    // when there is none.
    if (!document.facts().copyright.empty())
        return host.message(
            formatInUserLanguage(text::kCopyrightShow, document.facts().copyright.c_str()));
    const auto notice = host.textDialog(text::kCopyrightCaption, text::kCopyrightPrompt, "");
    if (!notice || notice->empty()) return;
    const std::string output = NewOutputName();
    // This tool gets a single path and works on that file in place, so the song is copied first
    // and the copy is handed over. The copy exists whether or not the tool succeeds.
    if (!copyFile(document.path(), output)) return host.warning(text::kOperationFailed);
    ArgVector& args = startArgs("sqnotice");
    args.add("-c");
    args.add(document.songTextBytes(*notice));
    args.add(output);
    RunTool(args);
    openOrFail(workspace, output);
}

void trackTitles(Workspace& workspace, Document& document) {
    const auto values = workspace.host().trackTitleDialog(document);
    if (!values || !values->edited) return;
    ArgVector& args = startArgs("sqlabel");
    const int32_t tracks = std::min(document.facts().tracks, kMaxTitledTracks);
    // Tracks count from 1 and titles from 0. The loop also ends with the shorter of the two, so a
    // dialog that returns fewer titles leaves the remaining tracks alone.
    for (int32_t track = 1; track <= tracks && size_t(track) <= values->titles.size(); ++track) {
        const std::string& title = values->titles[size_t(track - 1)];
        // Both sides are compared as displayed text; only a changed title is turned into the
        // song's bytes and sent.
        if (title == document.trackTitle(track)) continue;
        args.add("-set");
        args.addf("%d", track);
        args.add(document.songTextBytes(title));
    }
    runAndReopen(workspace, args, document);
}

void stretch(Workspace& workspace, Document& document) {
    const auto values = workspace.host().stretchDialog(StretchValues{});
    if (!values) return;
    ArgVector& args = startArgs("sqlength");
    addChannel(args, values->channel);
    if (values->percentage) {
        args.add("-stretch");
        args.addf("%d%%", values->value);
    } else {
        args.add("-increment");
        args.addf("%d", values->value);
    }
    // The defaults mean "no limit": an empty or unreadable minimum becomes 0 and an unreadable
    // maximum -1, and neither is sent. A typed maximum of 0 is a real limit and is sent.
    const long minimum = unitsOrDefault(values->minUnit, 0);
    const long maximum = unitsOrDefault(values->maxUnit, -1);
    if (minimum != 0) {
        args.add("-min");
        args.addf("%ld", minimum);
    }
    if (maximum >= 0) {
        args.add("-max");
        args.addf("%ld", maximum);
    }
    runAndReopen(workspace, args, document);
}

void mute(Workspace& workspace, Document& document) {
    const auto values = workspace.host().muteDialog(document);
    if (!values) return;
    const std::string output = NewOutputName();
    // Muting calls a function of the workspace instead of running a tool. If none is set, no
    // output appears and openOrFail gives the warning. The lists are passed as bare pointers
    // without their lengths, so the function must agree with the dialog on their sizes.
    if (workspace.mute)
        workspace.mute(document.path().c_str(), output.c_str(), values->method,
                       values->tracks.data(), values->channels.data());
    openOrFail(workspace, output);
}

void setupMeasure(Workspace& workspace, Document& document) {
    const auto values = workspace.host().setupDialog(SetupValues{});
    if (!values) return;
    ArgVector& args = startArgs("sqprime");
    args.add("-setup");
    args.add("-init");
    // The three choices are independent, so several can be sent in one run.
    if (values->gm) args.add("-gm");
    if (values->xg) args.add("-xg");
    if (values->gs) args.add("-gs");
    runAndReopen(workspace, args, document);
}

}  // namespace app::commands
