/*
 * Runs document commands and the medley against a fake host and checks the tool arguments,
 * messages and documents that result. A test opens a generated song, puts the dialog's answer into
 * the host and runs the command. The command turns the answer into a tool's argument vector, lets
 * the tool write a new file and opens that output as a further, modified document. The argument
 * vector is shared state, so a test resets it before a run and reads it before the next. Refused
 * and cancelled commands must open no output.
 */
#include "app/core/commands.h"

#include <algorithm>
#include <cctype>
#include <functional>

#include "app/core/arg_vector.h"
#include "app/core/enable_rules.h"
#include "app/core/medley_command.h"
#include "app/core/messages.h"
#include "app/core/paths.h"
#include "app/core/tool_commands.h"
#include "tests/app_core/app_fixture.h"
#include "tests/support/event_recorder.h"
#include "tool_table/tool_table.h"

namespace {

using app::Document;
using Id = app::CommandId;

class Commands : public AppTest {
protected:
    // A format 1 song of three tracks, the second named "Piano".
    std::string threeTracks() {
        // The first track holds the tempo and no name. The others have one quarter note each, on
        // channels 0 and 1 and keys 60 and 64. Later tests count on these values, for example when
        // one channel is muted or the resolution of 96 is chosen again.
        return song("three.mid", SmfBuilder(1, 96)
                                     .track()
                                     .tempo(500000)
                                     .track()
                                     .text(3, "Piano")
                                     .noteOn(0, 60, 90)
                                     .delta(96)
                                     .noteOff(0, 60)
                                     .track()
                                     .noteOn(1, 64, 90)
                                     .delta(96)
                                     .noteOff(1, 64)
                                     .bytes());
    }
    // dir/new%05d and the extension.
    bool isOutputName(const std::string& a, const std::string& extension) const {
        const std::string prefix = dir.path() + "/new";
        // With .mid, new00012.mid matches and new12.mid does not. The length is compared first,
        // which also keeps the digit loop and the last comparison inside the string.
        if (a.size() != prefix.size() + 5 + extension.size() || a.rfind(prefix, 0) != 0)
            return false;
        // The cast matters because isdigit is undefined for negative values, which a plain char of
        // a non-ASCII name may have.
        for (size_t i = prefix.size(); i < prefix.size() + 5; ++i)
            if (!std::isdigit(static_cast<unsigned char>(a[i]))) return false;
        return a.compare(a.size() - extension.size(), extension.size(), extension) == 0;
    }
    // Runs the command and returns its tool arguments after argv[0] with
    // the document and the output replaced by IN and OUT.
    std::vector<std::string> argsOf(Id id, Document& document,
                                    const std::string& extension = ".mid") {
        // The vector outlives a command. Without this reset, a command that runs no tool would
        // hand back the arguments of the one before, and the test could pass on them.
        app::programArgVector().reset("none");
        EXPECT_TRUE(app::runDocumentCommand(workspace, document, id)) << id;
        std::vector<std::string> args = lastArgs();
        for (std::string& a : args) {
            // Paths change from run to run, so they are replaced by fixed words. An output with
            // another extension than the one passed in keeps its path and fails the comparison.
            if (a == document.path()) a = "IN";
            if (isOutputName(a, extension)) a = "OUT";
        }
        return args;
    }
};

using Args = std::vector<std::string>;

TEST_F(Commands, BuildTheArgumentVectorsOfTheirTools) {
    Document& doc = openDocument(threeTracks());
    struct Case {
        Id id;
        std::function<void(FakeHost&)> dialog;
        Args expected;
    };
    const Case cases[] = {
        {Id::Repair, {}, {"sqmend", "IN", "OUT"}},
        {Id::Fade,
         [](FakeHost& h) {
             app::FadeValues v;
             v.channel = 3;
             // A start below 0 is raised to 0, while the end of 120 goes through although it lies
             // above 100.
             v.startPercent = -5;
             v.endPercent = 120;
             // A typed position gets its unit as a suffix: 960 units become 960u and 8 beats
             // become 8b. The next case leaves both types at their zero value, and its texts pass
             // unchanged, as in 0:00.
             v.start = "960";
             v.startType = app::PositionType::Units;
             v.end = "8";
             v.endType = app::PositionType::Beats;
             h.fade = v;
         },
         {"sqramp", "-channel", "3", "-sv", "0", "-ev", "120", "-st", "960u", "-et", "8b", "IN",
          "OUT"}},
        {Id::Fade,
         [](FakeHost& h) { h.fade = app::FadeValues{"0:00", "0:10", {}, {}, 0, 100, 0}; },
         {"sqramp", "-sv", "0", "-ev", "100", "-st", "0:00", "-et", "0:10", "IN", "OUT"}},
        {Id::Volume,
         [](FakeHost& h) {
             // True selects the velocity, and channel 0 gives no -channel argument. The amount
             // reaches the tool as =80%, and the plain 120 of the next case gets the percent sign
             // it lacks.
             h.volume = app::VolumeValues{true, "80%", 0};
         },
         {"sqshift", "-vel", "=80%", "IN", "OUT"}},
        {Id::Volume,
         [](FakeHost& h) {
             h.volume = app::VolumeValues{false, "120", 16};
         },
         {"sqshift", "-channel", "16", "-vol", "=120%", "IN", "OUT"}},
        {Id::Cut,
         [](FakeHost& h) {
             h.cut = app::CutValues{1050, 61500};
         },
         {"sqslice", "-from", "1.050", "-till", "61.500", "IN", "OUT"}},
        {Id::Controllers,
         [](FakeHost& h) {
             app::ControllerValues v;
             v.direction = 1;  // decreasing swaps the range
             // The swap sends 100 as the minimum and 10 as the maximum. Fields left alone, such as
             // the step of 1 and the step time of 250, show the default values in the expected
             // list.
             v.rangeLow = "10";
             v.rangeHigh = "100";
             v.loop = 2;
             h.controllers = v;
         },
         {"sqsweep",    "-channel",  "1",   "-ctrl",        "7",  "-startms",  "0",   "-endms",
          "2147483647", "-steptime", "250", "-initvalue",   "0",  "-minvalue", "100", "-maxvalue",
          "10",         "-step",     "1",   "-loopreverse", "IN", "OUT"}},
        {Id::Controllers,
         [](FakeHost& h) {
             app::ControllerValues v;
             v.controller = -1;
             // A random step replaces -step with -rstep and its limit of 9. Direction 2 adds -rdir
             // and leaves the range unswapped, and loop 1 gives -loop where loop 2 gave
             // -loopreverse.
             v.random = true;
             v.maxRandomStep = "9";
             v.direction = 2;
             v.loop = 1;
             h.controllers = v;
         },
         {"sqsweep",   "-channel",  "1",          "-ctrl",     "-1",  "-startms",
          "0",         "-endms",    "2147483647", "-steptime", "250", "-initvalue",
          "0",         "-minvalue", "0",          "-maxvalue", "127", "-rstep",
          "-maxrstep", "9",         "-rdir",      "-loop",     "IN",  "OUT"}},
        {Id::SortTracks,
         [](FakeHost& h) {
             h.order = std::vector<int>{1, 3, 2};
         },
         {"sqorder", "-order", "1", "3", "2", "IN", "OUT"}},
        {Id::Humanize,
         [](FakeHost& h) {
             // The level counts from 0 in the dialog and from 1 for the tool: 9 becomes 10, and
             // the 2 of the next case becomes 3. The two flags add -time and -vel independently.
             h.humanize = app::HumanizeValues{false, true, 9};
         },
         {"sqloosen", "-vel", "-level", "10", "IN", "OUT"}},
        {Id::Humanize,
         [](FakeHost& h) {
             h.humanize = app::HumanizeValues{true, true, 2};
         },
         {"sqloosen", "-time", "-vel", "-level", "3", "IN", "OUT"}},
        {Id::Transpose,
         [](FakeHost& h) {
             // Just the number at the front of the choice is used, without its description.
             // Channel choice 1 means the fifteen channels other than 10, written as two ranges.
             h.transpose = app::TransposeValues{"+2 (note up)", 1};
         },
         {"sqshift", "-channel", "1-9", "11-16", "-note", "+2", "IN", "OUT"}},
        {Id::Transpose,
         [](FakeHost& h) {
             h.transpose = app::TransposeValues{"-12 (octave lower)", 0};
         },
         {"sqshift", "-note", "-12", "IN", "OUT"}},
        {Id::Transpose,
         [](FakeHost& h) {
             // A number without a sign gets a plus. Choice 0 sets no channel and choice 1 is taken
             // by the two ranges above, so 11 stands for channel 10.
             h.transpose = app::TransposeValues{"5", 11};
         },
         {"sqshift", "-channel", "10", "-note", "+5", "IN", "OUT"}},
        {Id::MapChannels,
         [](FakeHost& h) {
             std::vector<int> map(16);
             // Starts from a map that sends each channel to itself. The two entries changed below
             // are the ones passed on, counted from 1: index 0 gives 1 to 2, index 9 gives 10 to
             // 11.
             for (int i = 0; i < 16; ++i) map[size_t(i)] = i + 1;
             map[0] = 2;
             map[9] = 11;
             h.channelMap = map;
         },
         {"sqroute", "-map", "1", "2", "-map", "10", "11", "IN", "OUT"}},
        {Id::GuessChords,
         [](FakeHost& h) {
             h.chords = app::ChordValues{2, 1};
         },
         {"sqharmony", "-half", "-text", "IN", "OUT"}},
        {Id::GuessChords,
         [](FakeHost& h) {
             h.chords = app::ChordValues{1, 0};
         },
         {"sqharmony", "-lyric", "IN", "OUT"}},
        {Id::SplitDrums, {}, {"sqparts", "-name", "-drum", "IN", "OUT"}},
        {Id::SplitPrograms, {}, {"sqparts", "-name", "-program", "IN", "OUT"}},
        {Id::CountIn, {}, {"sqclick", "IN", "OUT"}},
        {Id::Resolution,
         [](FakeHost& h) { h.resolution = "480 ppq"; },
         {"sqclone", "-resolution", "480", "IN", "OUT"}},
        {Id::Stretch,
         [](FakeHost& h) {
             // The blanks in the minimum are removed, giving 10, and a maximum that is no number
             // is left out. In the next case a minimum of 0 is left out as well, and false turns
             // the percentage into an increment of -20.
             h.stretch = app::StretchValues{true, 80, 2, " 1 0 ", "x"};
         },
         {"sqlength", "-channel", "2", "-stretch", "80%", "-min", "10", "IN", "OUT"}},
        {Id::Stretch,
         [](FakeHost& h) {
             h.stretch = app::StretchValues{false, -20, 0, "0", "300"};
         },
         {"sqlength", "-increment", "-20", "-max", "300", "IN", "OUT"}},
        {Id::SetupMeasure,
         [](FakeHost& h) {
             h.setup = app::SetupValues{true, true, true};
         },
         {"sqprime", "-setup", "-init", "-gm", "-xg", "-gs", "IN", "OUT"}},
        {Id::SetupMeasure,
         [](FakeHost& h) {
             h.setup = app::SetupValues{false, false, true};
         },
         {"sqprime", "-setup", "-init", "-gs", "IN", "OUT"}},
    };
    for (const Case& c : cases) {
        // A fresh host drops the answers of the case before, so a value left from an earlier
        // dialog cannot help a later one. The document stays the same for the whole table.
        host = FakeHost{};
        if (c.dialog) c.dialog(host);
        const Args args = argsOf(c.id, doc);
        EXPECT_EQ(args, c.expected) << c.id;
    }
}

TEST_F(Commands, TextFormAndKaraokeCommandsBuildTheirVectors) {
    Document& midi = openDocument(threeTracks());
    EXPECT_EQ(argsOf(Id::MidiToText, midi, ".txt"), (Args{"sqdump", "-units", "-ms", "IN", "OUT"}));
    // TextConversion picks its direction by the document: it gives the arguments of MidiToText for
    // a song and, further down, those of TextToMidi for a text.
    EXPECT_EQ(argsOf(Id::TextConversion, midi, ".txt"),
              (Args{"sqdump", "-units", "-ms", "IN", "OUT"}));
    Document& text = openDocument(song("song.txt", {'x'}));
    EXPECT_EQ(argsOf(Id::TextToMidi, text), (Args{"sqbuild", "IN", "OUT"}));
    EXPECT_EQ(argsOf(Id::TextConversion, text), (Args{"sqbuild", "IN", "OUT"}));

    // The first text marks the song as karaoke, and the lyric event gives the command something to
    // convert; without a lyric the command would be disabled.
    const Bytes karaoke = SmfBuilder(0, 96).text(1, "@KMIDI KARAOKE FILE").text(5, "la").bytes();
    Document& kar = openDocument(song("k.kar", karaoke));
    host.karaoke = "tune1000";
    EXPECT_EQ(argsOf(Id::KaraokeToMidi, kar), (Args{"sqlyric", "-tune1000", "IN", "OUT"}));
    Document& lyrics = openDocument(song("l.mid", SmfBuilder(0, 96).text(5, "la").bytes()));
    EXPECT_EQ(argsOf(Id::MidiToKaraoke, lyrics), (Args{"sqsing", "IN", "OUT"}));
}

TEST_F(Commands, AFailedTextCompilationShowsTheCompilersFirstError) {
    Document& text = openDocument(song("bad.txt", {'x', '\n'}));
    app::runDocumentCommand(workspace, text, Id::TextToMidi);
    ASSERT_EQ(host.messages.size(), 1u);
    const std::string& shown = host.messages[0];
    EXPECT_EQ(shown.rfind("Line 1 at '", 0), 0u) << shown;
    // The ending has 19 characters, so a search from size minus 19 can find it at the very end
    // alone. For a shorter text the subtraction wraps, the search finds nothing and the check
    // fails.
    EXPECT_NE(shown.find(" Conversion failed.", shown.size() - 19), std::string::npos) << shown;
    EXPECT_EQ(workspace.documents().size(), 1u);

    // With no error from the compiler the message must stand alone, without the blank that joins
    // the two parts.
    workspace.textCompilerError = [] { return std::string(); };
    host.messages.clear();
    app::runDocumentCommand(workspace, text, Id::TextToMidi);
    EXPECT_EQ(host.messages, Args{"Conversion failed."});
}

TEST_F(Commands, TextFormGoesThereAndBack) {
    Document& midi = openDocument(threeTracks());
    app::runDocumentCommand(workspace, midi, Id::MidiToText);
    ASSERT_EQ(workspace.documents().size(), 2u);
    Document& text = *workspace.documents().back();
    EXPECT_TRUE(text.isText());
    EXPECT_EQ(text.path().substr(text.path().size() - 4), ".txt");
    app::runDocumentCommand(workspace, text, Id::TextConversion);
    ASSERT_EQ(workspace.documents().size(), 3u) << (host.messages.empty() ? "" : host.messages[0]);
    const Document& back = *workspace.documents().back();
    EXPECT_TRUE(back.valid());
    EXPECT_EQ(back.facts().tracks, 3);
    EXPECT_EQ(back.trackTitle(2), "Piano");
}

TEST_F(Commands, ACancelledDialogRunsNothing) {
    Document& doc = openDocument(threeTracks());
    for (const Id id :
         {Id::Fade, Id::Volume, Id::Cut, Id::Controllers, Id::KaraokeToMidi, Id::SortTracks,
          Id::Humanize, Id::Transpose, Id::MapChannels, Id::GuessChords, Id::ReplaceNotes,
          Id::Resolution, Id::TrackTitles, Id::Stretch, Id::Mute, Id::SetupMeasure}) {
        // The host has no answers here, which counts as a cancelled dialog. The marker must still
        // stand after the command, which shows that no tool's arguments replaced it.
        app::programArgVector().reset("none");
        app::runDocumentCommand(workspace, doc, id);
        EXPECT_EQ(lastArgs(), Args{"none"}) << id;
    }
    EXPECT_TRUE(host.messages.empty());
    EXPECT_EQ(log(), "");
}

TEST_F(Commands, TheCutDialogStartsFromTheSongLength) {
    Document& doc = openDocument(threeTracks());
    app::runDocumentCommand(workspace, doc, Id::Cut);
    // The dialog is not answered, so nothing is cut, but the host has noted the values it was
    // offered.
    ASSERT_TRUE(host.cutPreset);
    EXPECT_EQ(host.cutPreset->startMs, 0);
    EXPECT_EQ(host.cutPreset->endMs, long(doc.facts().songLengthMs));
    EXPECT_EQ(app::commands::secondsText(0), "0.000");
    EXPECT_EQ(app::commands::secondsText(1050), "1.050");
    EXPECT_EQ(app::commands::secondsText(61500), "61.500");
}

TEST_F(Commands, TrackTitlesPassOnlyChangedTitlesWholeAndAnyNumberOfThem) {
    SmfBuilder b(1, 96);
    for (int i = 0; i < 40; ++i) b.track().text(3, "T" + std::to_string(i + 1));
    Document& doc = openDocument(song("forty.mid", b.bytes()));
    host.titles = app::TrackTitleValues{{}, false};
    for (int i = 0; i < 40; ++i) host.titles->titles.push_back("T" + std::to_string(i + 1));
    app::programArgVector().reset("none");
    app::runDocumentCommand(workspace, doc, Id::TrackTitles);
    EXPECT_EQ(lastArgs(), Args{"none"});  // nothing edited: no run

    const std::string longTitle(300, 'L');
    host.titles->edited = true;
    for (int i = 0; i < 40; ++i) host.titles->titles[size_t(i)] = longTitle;
    host.titles->titles[4] = "T5";  // unchanged
    const Args args = argsOf(Id::TrackTitles, doc);
    // The tool's name, then -set, a number and a title for 39 tracks, then input and output: 1 +
    // 117 + 2 = 120 arguments.
    ASSERT_EQ(args.size(), 1 + 39 * 3 + 2u);
    EXPECT_EQ(args[0], "sqlabel");
    EXPECT_EQ((Args{args[1], args[2], args[3]}), (Args{"-set", "1", longTitle}));
    // Tracks 1 to 4 fill the places 1 to 12, so place 13 is the next -set and 14 its track number.
    EXPECT_EQ(args[14], "6");  // track 5 is skipped
}

TEST_F(Commands, FormatChecksShowTheirMessages) {
    Document& one = openDocument(threeTracks());
    Document& zero = openDocument(song("zero.mid", SmfBuilder(0, 96).noteOn(0, 1, 1).bytes()));
    Document& two = openDocument(song("two.mid", SmfBuilder(2, 96).track().bytes()));
    Document& bad = openDocument(song("bad.mid", {'x'}));
    // A refusal is a warning; a song already in the format only informs.
    struct Case {
        Id id;
        Document* document;
        const char* message;
        bool warning;
    };
    const Case cases[] = {
        {Id::ToFormat1, &one, "Midi has already format 1", false},
        {Id::ToFormat1, &two, "Format 2 to format 1 conversion currently not supported", true},
        {Id::ToFormat1, &bad, "Cannot convert. File contains errors.", true},
    };
    for (const Case& c : cases) {
        host.messages.clear();
        host.warnings.clear();
        // Calls the handler itself, since runDocumentCommand refuses a disabled command before the
        // handler can show its message; format 1, for example, is disabled for a song that has it
        // already.
        app::commands::toFormat1(workspace, *c.document);
        EXPECT_EQ(host.messages, Args{c.message}) << c.message;
        EXPECT_EQ(host.warnings.size(), c.warning ? 1u : 0u) << c.message;
    }
    const Case toZero[] = {
        {Id::ToFormat0, &zero, "Midi has already format 0.", false},
        {Id::ToFormat0, &two, "Format 2 to 0 conversion currently not supported.", true},
        {Id::ToFormat0, &bad, "Cannot convert. File contains errors.", true},
    };
    for (const Case& c : toZero) {
        host.messages.clear();
        host.warnings.clear();
        app::commands::toFormat0(workspace, *c.document);
        EXPECT_EQ(host.messages, Args{c.message}) << c.message;
        EXPECT_EQ(host.warnings.size(), c.warning ? 1u : 0u) << c.message;
    }
    EXPECT_EQ(log(), "");
}

TEST_F(Commands, FormatZeroRunsTheMergeAndOpensItsOutputModified) {
    const std::string path = threeTracks();
    const Bytes before = readFileBytes(path);
    Document& doc = openDocument(path);
    ASSERT_TRUE(app::runDocumentCommand(workspace, doc, Id::ToFormat0));
    ASSERT_EQ(workspace.documents().size(), 2u);
    Document& output = *workspace.documents().back();
    EXPECT_TRUE(output.modified());
    EXPECT_EQ(output.facts().format, 0);
    EXPECT_EQ(output.windowTitle(), output.path() + " *");
    EXPECT_EQ(readFileBytes(path), before);  // the source is never changed
    EXPECT_EQ(log(), "sqmerge " + path + " " + output.path() + "\n");
    // Copied before the close, because the reference must not be used afterwards. An output that
    // was not saved goes away with its document.
    const std::string outputPath = output.path();
    workspace.close(output);
    EXPECT_FALSE(fileExists(outputPath));
}

TEST_F(Commands, AToolThatLeavesNoOutputLeavesNoDocument) {
    Document& doc = openDocument(threeTracks());
    app::FadeValues fade;
    // Neither text is a position the tool can use, so there is no output to open, and the failure
    // is shown as a warning.
    fade.start = "not a time";
    fade.end = "neither";
    host.fade = fade;
    app::runDocumentCommand(workspace, doc, Id::Fade);
    EXPECT_EQ(workspace.documents().size(), 1u);
    EXPECT_EQ(host.messages, Args{app::text::kOperationFailed});
    EXPECT_EQ(host.warnings, Args{app::text::kOperationFailed});
}

TEST_F(Commands, RepairOfAValidFileSaysSoInTheStatusBar) {
    Document& doc = openDocument(threeTracks());
    app::runDocumentCommand(workspace, doc, Id::Repair);
    EXPECT_EQ(host.statuses, Args{app::text::kRepairNotNeeded});
    EXPECT_TRUE(host.messages.empty());
    EXPECT_EQ(workspace.documents().size(), 1u);
}

TEST_F(Commands, RepairThatWritesNothingSaysWhy) {
    // The header announces two tracks while the file holds one, so there is something to repair;
    // the failure in the second case then comes from the missing file.
    const Bytes damaged = SmfBuilder(0, 96).noteOn(0, 60, 90).announceTracks(2).bytes();
    const struct {
        const char* what;
        Bytes bytes;
        bool goneBeforeTheRepair;
        Args messages;
    } cases[] = {
        {"no midi file at all", {'a', 'b', 'c', '\n'}, false, {app::text::kNoMidiData}},
        {"a file that is gone", damaged, true, {app::text::kOperationFailed}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        host.messages.clear();
        host.warnings.clear();
        const std::string path = song("song.mid", c.bytes);
        Document& doc = openDocument(path);
        // Removed after opening, so the command still has its document while the tool no longer
        // finds the file.
        if (c.goneBeforeTheRepair) std::remove(path.c_str());
        app::runDocumentCommand(workspace, doc, Id::Repair);
        EXPECT_EQ(host.statuses, Args{});
        EXPECT_EQ(host.messages, c.messages);
        EXPECT_EQ(host.warnings, c.messages);
    }
    EXPECT_EQ(workspace.documents().size(), 2u);
}

TEST_F(Commands, RepairOpensTheRepairedCopyAndWarnsOfLostData) {
    // The last track claims 6000 bytes and has no end event, and the bytes of 0xFF that fill it
    // are not music. Losing so much data brings up the warning.
    Bytes junk = SmfBuilder(1, 96).track().track().trackLength(6000).noEndOfTrack().bytes();
    junk.insert(junk.end(), 6000, 0xFF);
    Document& doc = openDocument(song("junk.mid", junk));
    app::runDocumentCommand(workspace, doc, Id::Repair);
    ASSERT_EQ(workspace.documents().size(), 2u);
    EXPECT_TRUE(workspace.documents().back()->modified());
    EXPECT_EQ(host.warnings, Args{"Warning: much data lost during conversion."});

    host.messages.clear();
    // Here the length says 100 bytes while the file ends earlier. Little is lost, so the repaired
    // copy opens without a message.
    Bytes shortTrack = SmfBuilder(0, 96).noteOn(0, 60, 90).trackLength(100).bytes();
    Document& small = openDocument(song("short.mid", shortTrack));
    app::runDocumentCommand(workspace, small, Id::Repair);
    EXPECT_EQ(workspace.documents().size(), 4u);
    EXPECT_TRUE(host.messages.empty());
}

TEST_F(Commands, ResolutionIsCheckedBeforeTheTool) {
    Document& doc = openDocument(threeTracks());
    // A MIDI file keeps 15 bits for the ticks of a quarter, so 32767 is the highest value and
    // 32768 is refused, as is 0. The last choice is read as 96 despite its leading blank and its
    // remark; that is the song's own resolution, which informs without a warning.
    const struct {
        const char* chosen;
        const char* message;
        bool warning;
    } cases[] = {{"0 ppq", "Invalid resolution: 0 ppq", true},
                 {"32768", "Invalid resolution: 32768", true},
                 {"abc", "Invalid resolution: abc", true},
                 {" 96 ppq (GM)", "Resolution not different, no changes necessary\n", false}};
    for (const auto& c : cases) {
        host.messages.clear();
        host.warnings.clear();
        host.resolution = c.chosen;
        app::runDocumentCommand(workspace, doc, Id::Resolution);
        EXPECT_EQ(host.messages, Args{c.message}) << c.chosen;
        EXPECT_EQ(host.warnings.size(), c.warning ? 1u : 0u) << c.chosen;
    }
    EXPECT_EQ(log(), "");
}

TEST_F(Commands, CopyrightIsShownWhenPresentAndAddedToACopyOtherwise) {
    Document& with =
        openDocument(song("with.mid", SmfBuilder(0, 96).text(2, "(c) 1999 Someone").bytes()));
    app::runDocumentCommand(workspace, with, Id::Copyright);
    EXPECT_EQ(host.messages, Args{"Copyright:\n\n(c) 1999 Someone"});
    EXPECT_TRUE(host.warnings.empty());

    Document& without = openDocument(threeTracks());
    host.text = "(c) 2026 Me";
    const Args args = argsOf(Id::Copyright, without);
    // This tool gets a single path and changes that file in place, so the copy has to exist before
    // it runs.
    EXPECT_EQ(args, (Args{"sqnotice", "-c", "(c) 2026 Me", "OUT"}));
    // The tool changed the copy; the document's file stays as it was.
    const std::string copy = app::programArgVector()[3];
    ASSERT_EQ(workspace.documents().back()->path(), copy);
    EXPECT_EQ(workspace.documents().back()->facts().copyright, "(c) 2026 Me");
    EXPECT_TRUE(workspace.documents().back()->modified());
    // Reads the file again from disk, as the open document would still show what it read at the
    // start.
    Document reread;
    ASSERT_TRUE(reread.open(without.path()));
    EXPECT_EQ(reread.facts().copyright, "");
}

TEST_F(Commands, ReplaceNotesUsesTheRulesFileInTheStateFolder) {
    Document& doc = openDocument(threeTracks());
    // Accepting the dialog is enough: the rules travel in the file whose path the dialog and the
    // tool both receive.
    host.replaceOk = true;
    EXPECT_EQ(argsOf(Id::ReplaceNotes, doc),
              (Args{"sqswap", "-repl", dir.file("state") + "/lastrepl.rpl", "IN", "OUT"}));
    EXPECT_EQ(host.replacePath, dir.file("state") + "/lastrepl.rpl");
}

TEST_F(Commands, MuteCallsTheToolEntryDirectlyWithoutALogLine) {
    Document& doc = openDocument(threeTracks());
    app::MuteValues values;
    values.method = 2;
    values.tracks[3] = true;
    values.channels[9] = true;
    host.mute = values;
    std::string seen;
    // Stands in for the tool and writes down what it was given. Index 3 of the tracks and index 9
    // of the channels are set; t2 would appear if the track array arrived shifted by one.
    workspace.mute = [&](const char* in, const char* out, int method, const bool* tracks,
                         const bool* channels) {
        seen = std::string(in) + " " + std::to_string(method) + " " + (tracks[3] ? "t3" : "") +
               (tracks[2] ? "t2" : "") + " " + (channels[9] ? "c10" : "");
        // An output file has to exist, or the command would treat the run as failed and open
        // nothing.
        writeFile(out, readFileBytes(in));
        return 0;
    };
    app::runDocumentCommand(workspace, doc, Id::Mute);
    EXPECT_EQ(seen, doc.path() + " 2 t3 c10");
    EXPECT_EQ(log(), "");
    EXPECT_EQ(workspace.documents().size(), 2u);
    EXPECT_TRUE(workspace.documents().back()->modified());
}

TEST_F(Commands, MuteRunsTheMuteToolOnACopy) {
    Document& doc = openDocument(threeTracks());
    app::MuteValues values;
    values.method = 2;  // delete notes
    // Channels count from 0 here: this is the channel of the Piano track, and the note on channel
    // 1 has to survive.
    values.channels[0] = true;
    host.mute = values;
    app::runDocumentCommand(workspace, doc, Id::Mute);
    ASSERT_EQ(workspace.documents().size(), 2u);
    const Document& output = *workspace.documents().back();
    const std::vector<std::string> events = recordEvents(output.path());
    const auto noteOf = [&](const char* text) {
        return std::any_of(events.begin(), events.end(),
                           [&](const std::string& e) { return e.find(text) != std::string::npos; });
    };
    EXPECT_FALSE(noteOf("noteOn 0 60"));
    EXPECT_TRUE(noteOf("noteOn 1 64"));
}

// One document and the commands that must be on or off for it; a command in neither list is not
// checked. The file name counts as well, since the .txt ending turns the same two bytes into a
// text that are a broken song as .mid.
struct RuleCase {
    const char* name;
    Bytes bytes;
    const char* fileName;
    std::vector<Id> enabled;
    std::vector<Id> disabled;
};

TEST_F(Commands, EnableRulesFollowTheDocument) {
    // A RIFF frame to put before the song: the two tags stand where a RIFF reader looks for them,
    // and the size between them is left at 0.
    Bytes riff = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'R', 'M', 'I', 'D'};
    SmfBuilder trim(0, 480);
    // The note ends at tick 1 and the track at tick 962, so 961 ticks are empty: one more than two
    // quarters of 480.
    trim.noteOn(0, 60, 100).delta(1).noteOff(0, 60).delta(961).endOfTrack();
    const RuleCase cases[] = {
        {"format 1 with three tracks",
         readFileBytes(threeTracks()),
         "r1.mid",
         {Id::ToFormat0, Id::Fade, Id::SortTracks, Id::Compress, Id::TrackTitles, Id::Repair,
          Id::PlayWithDefaultPlayer, Id::TextConversion},
         {Id::ToFormat1, Id::RiffToMidi, Id::KaraokeToMidi, Id::MidiToKaraoke, Id::TrimEnd,
          Id::TextToMidi}},
        {"format 1 with two tracks",
         SmfBuilder(1, 96).track().track().bytes(),
         "r2.mid",
         {Id::ToFormat0},
         {Id::SortTracks}},
        {"format 0",
         SmfBuilder(0, 96).noteOn(0, 1, 1).bytes(),
         "r3.mid",
         {Id::ToFormat1},
         {Id::ToFormat0}},
        {"not a song",
         {'x', 'y'},
         "r4.mid",
         {Id::Repair, Id::PlayWithDefaultPlayer, Id::Delete, Id::ResetGm, Id::Edit},
         {Id::ToFormat0, Id::ToFormat1, Id::Play, Id::Fade, Id::Polyphony, Id::Compress,
          Id::TextConversion, Id::TrackTitles}},
        {"a text",
         {'x', 'y'},
         "r5.txt",
         {Id::TextToMidi, Id::TextConversion, Id::Edit},
         {Id::Repair, Id::PlayWithDefaultPlayer, Id::Fade}},
        {"karaoke",
         SmfBuilder(0, 96).text(1, "@KMIDI KARAOKE FILE").text(5, "x").bytes(),
         "r6.kar",
         {Id::KaraokeToMidi},
         {Id::MidiToKaraoke}},
        {"lyrics",
         SmfBuilder(0, 96).text(5, "la").bytes(),
         "r7.mid",
         {Id::MidiToKaraoke},
         {Id::KaraokeToMidi}},
        {"karaoke texts without lyrics",
         SmfBuilder(0, 96).text(1, "@KMIDI KARAOKE FILE").text(1, "@Tx").bytes(),
         "r10.kar",
         {},
         {Id::KaraokeToMidi, Id::MidiToKaraoke}},
        {"riff", SmfBuilder(0, 96).prefix(riff).bytes(), "r8.rmi", {Id::RiffToMidi}, {}},
        {"a long pause", trim.bytes(), "r9.mid", {Id::TrimEnd}, {}},
    };
    for (const RuleCase& c : cases) {
        Document& doc = openDocument(song(c.fileName, c.bytes));
        // The lookup is dereferenced without a test, so an id in these lists has to be in the
        // document command table.
        for (const Id id : c.enabled)
            EXPECT_TRUE(app::commandEnabled(*app::findDocumentCommand(id), workspace, doc))
                << c.name << " " << id;
        for (const Id id : c.disabled)
            EXPECT_FALSE(app::commandEnabled(*app::findDocumentCommand(id), workspace, doc))
                << c.name << " " << id;
    }
}

TEST_F(Commands, ADisabledCommandDoesNotRun) {
    Document& zero = openDocument(song("z.mid", SmfBuilder(0, 96).bytes()));
    EXPECT_FALSE(app::runDocumentCommand(workspace, zero, Id::ToFormat0));
    EXPECT_FALSE(app::runDocumentCommand(workspace, zero, Id(99999)));
    EXPECT_TRUE(host.messages.empty());
}

TEST_F(Commands, EveryCommandHasARuleAndAHandler) {
    for (const app::DocumentCommand& command : app::documentCommands()) {
        EXPECT_NE(command.enabled, nullptr) << command.id;
        EXPECT_NE(command.run, nullptr) << command.id;
        // The lookup returns one entry for an id, so of two entries with the same id at least one
        // fails to find itself.
        EXPECT_EQ(app::findDocumentCommand(command.id), &command) << "duplicate " << command.id;
    }
}

class Medley : public Commands {
protected:
    // Writes m0.mid, m1.mid and so on, with one quarter note each. Format 1 songs get a separate
    // tempo track first. The remainder by 12 keeps the keys within 60 to 71 however many songs are
    // asked for.
    std::vector<std::string> songs(int count, int format = 0) {
        std::vector<std::string> paths;
        for (int i = 0; i < count; ++i) {
            SmfBuilder b(format, 96);
            if (format == 1) b.track().tempo(500000).track();
            b.noteOn(0, 60 + i % 12, 90).delta(96).noteOff(0, 60 + i % 12);
            paths.push_back(song("m" + std::to_string(i) + ".mid", b.bytes()));
        }
        return paths;
    }
};

TEST_F(Medley, NeedsTwoToFortyNineSongs) {
    host.medleyOk = true;
    const struct {
        int count;
        const char* message;
    } refused[] = {{0, "Too few files (at least 2 files required)\n"},
                   {1, "Too few files (at least 2 files required)\n"},
                   {50, "Too many files (max. 49 allowed)\n"}};
    for (const auto& c : refused) {
        host.messages.clear();
        host.medleySongs = songs(c.count);
        // A run stores its song list in the settings, so the list is emptied before the next count
        // is tried.
        workspace.settings.medleySongs.clear();
        app::runMedley(workspace);
        EXPECT_EQ(host.messages, Args{c.message}) << c.count;
    }
    EXPECT_EQ(log(), "");

    host.messages.clear();
    host.medleySongs = songs(49);
    app::runMedley(workspace);
    const Args args = lastArgs();
    // The tool's name, 49 songs and the output: 51 arguments, with the last song at index 49.
    ASSERT_EQ(args.size(), 51u);
    EXPECT_EQ(args[0], "sqchain");
    EXPECT_EQ(args[1], host.medleySongs[0]);
    EXPECT_EQ(args[49], host.medleySongs[48]);
}

TEST_F(Medley, TheSongListIsKeptWhateverTheDialogSays) {
    host.medleySongs = songs(3);
    app::runMedley(workspace);  // cancelled
    EXPECT_EQ(workspace.settings.medleySongs, host.medleySongs);
    EXPECT_EQ(log(), "");
}

TEST_F(Medley, FormatOneSongsAreMergedFirstAndTheCopiesRemoved) {
    host.medleyOk = true;
    host.medleySongs = songs(2, 1);
    app::runMedley(workspace);
    const Args args = lastArgs();
    // Name, two songs and the output. The paths differ from the chosen songs because sqchain got
    // the merged copies in their place, and those are gone once the medley is done.
    ASSERT_EQ(args.size(), 4u);
    EXPECT_EQ(args[0], "sqchain");
    for (int i = 1; i <= 2; ++i) {
        EXPECT_NE(args[size_t(i)], host.medleySongs[size_t(i - 1)]);
        EXPECT_FALSE(fileExists(args[size_t(i)])) << "converted copy left behind";
    }
    for (const std::string& s : host.medleySongs) EXPECT_TRUE(fileExists(s));
    EXPECT_NE(log().find("sqmerge " + host.medleySongs[0] + " "), std::string::npos);
}

TEST_F(Medley, ACorruptSongEndsTheMedleyAndOpensThatSong) {
    host.medleyOk = true;
    host.medleySongs = songs(2);
    // Put between two good songs, so the list has to be checked before a tool runs: the log stays
    // empty.
    host.medleySongs.insert(host.medleySongs.begin() + 1, song("corrupt.mid", {'b', 'a', 'd'}));
    app::runMedley(workspace);
    EXPECT_EQ(host.messages,
              Args{"Cannot generate medley with corrupt midi " + dir.file("corrupt.mid") + "\n"});
    EXPECT_EQ(host.opened, Args{dir.file("corrupt.mid")});
    EXPECT_EQ(log(), "");
}

TEST_F(Medley, AFormatTwoSongCannotJoin) {
    host.medleyOk = true;
    host.medleySongs = songs(1);
    host.medleySongs.push_back(song("f2.mid", SmfBuilder(2, 96).track().noteOn(0, 1, 1).bytes()));
    app::runMedley(workspace);
    EXPECT_EQ(host.messages,
              Args{"conversion of midi version to type 0 failed for " + dir.file("f2.mid") + "\n"});
    EXPECT_EQ(host.opened, Args{dir.file("f2.mid")});
}

}  // namespace

namespace {

// Every document command, with every dialog answered, leaves the document's
// own file as it was.
TEST_F(Commands, NoCommandChangesTheSourceDocument) {
    // Holds something for many commands at once: a lyric, a named track with bank and program,
    // drums on channel 9 and a long pause before the end. A command whose rule is not met is
    // refused by runDocumentCommand and leaves the file alone as well.
    const Bytes bytes = SmfBuilder(1, 96)
                            .track()
                            .text(2, "")
                            .tempo(500000)
                            .text(5, "la")
                            .track()
                            .text(3, "Piano")
                            .control(0, 0, 8)
                            .program(0, 1)
                            .noteOn(0, 60, 90)
                            .delta(960)
                            .noteOff(0, 60)
                            .delta(2000)
                            .endOfTrack()
                            .track()
                            .noteOn(9, 36, 90)
                            .delta(96)
                            .noteOff(9, 36)
                            .bytes();
    const std::string path = song("source.mid", bytes);
    Document& doc = openDocument(path);
    host.fade = app::FadeValues{"0:00", "0:01", {}, {}, 0, 100, 0};
    host.volume = app::VolumeValues{};
    host.cut = app::CutValues{0, 500};
    host.controllers = app::ControllerValues{};
    host.humanize = app::HumanizeValues{};
    host.transpose = app::TransposeValues{};
    host.resolution = "480";
    host.chords = app::ChordValues{};
    host.stretch = app::StretchValues{};
    host.setup = app::SetupValues{};
    host.text = "(c) test";
    host.order = std::vector<int>{1, 3, 2};
    host.channelMap = std::vector<int>{2, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    host.titles = app::TrackTitleValues{{"A", "B", "C"}, true};
    app::MuteValues mute;
    mute.tracks[2] = true;
    host.mute = mute;
    host.karaoke = "cakewalk";
    host.answer = app::Answer::No;
    for (const app::DocumentCommand& command : app::documentCommands()) {
        if (command.id == Id::Delete) continue;  // Delete, which asks first
        app::runDocumentCommand(workspace, doc, command.id);
        EXPECT_EQ(readFileBytes(path), bytes) << command.id;
        // A play command in the table may have started the song; it must not run on into the next
        // command.
        playback.stop();
    }
    // Guards against an empty success: if the commands had been refused, the file would be
    // unchanged as well.
    EXPECT_GT(workspace.documents().size(), 10u);
    for (size_t i = 1; i < workspace.documents().size(); ++i)
        EXPECT_TRUE(workspace.documents()[i]->modified()) << workspace.documents()[i]->path();
}

}  // namespace

namespace {

// The fixed slots of old would have cut the title at 255 characters and
// run out of room for the order of more than 47 tracks.
TEST_F(Commands, LongTitlesAndManyTracksReachTheToolsWhole) {
    SmfBuilder b(1, 96);
    for (int i = 1; i <= 60; ++i) b.track().text(3, "T" + std::to_string(i)).noteOn(0, i, 90);
    Document& doc = openDocument(song("sixty.mid", b.bytes()));

    const std::string longTitle(300, 'x');
    app::TrackTitleValues titles{{}, true};
    for (int i = 1; i <= 60; ++i) titles.titles.push_back("T" + std::to_string(i));
    titles.titles[41] = longTitle;
    host.titles = titles;
    app::runDocumentCommand(workspace, doc, Id::TrackTitles);
    ASSERT_EQ(workspace.documents().size(), 2u);
    EXPECT_EQ(workspace.documents().back()->trackTitle(42), longTitle);

    std::vector<int> order = {1};  // the first track stays where it is
    // Gives 1, 60, 59 and so on down to 2. The list names the old track for each new place, so
    // place 2 receives T60 and place 60 receives T2.
    for (int i = 60; i >= 2; --i) order.push_back(i);
    host.order = order;
    app::runDocumentCommand(workspace, doc, Id::SortTracks);
    ASSERT_EQ(workspace.documents().size(), 3u);
    const Document& sorted = *workspace.documents().back();
    EXPECT_EQ(sorted.trackTitle(1), "T1");
    EXPECT_EQ(sorted.trackTitle(2), "T60");
    EXPECT_EQ(sorted.trackTitle(60), "T2");
}

TEST_F(Commands, ResolutionChangeOpensTheConvertedSong) {
    Document& doc = openDocument(threeTracks());
    host.resolution = "480 ppq";
    app::runDocumentCommand(workspace, doc, Id::Resolution);
    ASSERT_EQ(workspace.documents().size(), 2u);
    EXPECT_EQ(workspace.documents().back()->facts().resolution, 480);
}

}  // namespace
