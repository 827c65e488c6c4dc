/*
 * Runs the roll command in-process with captured output, reads the SVG it writes back as text, and
 * checks it. One small song with known times feeds most tests, so expected keys and positions can
 * be worked out by hand. Note rectangles are parsed into records and compared with the song's
 * notes and with the geometry computed for a window of the same size. The other tests cover time
 * ranges, text encoding, and refusals that must leave no picture behind.
 */
#include "cli/roll_svg.h"

#include <map>
#include <regex>
#include <set>
#include <tuple>

#include "cli/commands.h"
#include "tests/app_core/roll_fixture.h"

namespace {

ToolResult runRoll(std::vector<std::string> args) {
    args.insert(args.begin(), "roll");
    std::vector<char*> argv;
    // The pointers refer into the strings of args, so args must not change from here until the
    // command returns.
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    ToolResult result;
    // Capture starts before the command runs, so its messages land in the result.
    StreamCapture capture;
    result.status = cli::findCommand("roll")->run(int(args.size()), argv.data());
    capture.finish(result.out, result.err);
    return result;
}

std::string text(const std::string& path) {
    const Bytes bytes = readFileBytes(path);
    return std::string(bytes.begin(), bytes.end());
}

// Track and channel are kept as the picture writes them, counted from 1: channel 9 of an event
// reads as 10 here.
struct SvgNote {
    int track, channel, key, velocity;
    double x, y, width, height;
};

std::vector<SvgNote> notesOf(const std::string& svg) {
    // The attributes must come in exactly this order and spacing; a rectangle written otherwise is
    // silently skipped, so callers who need all notes compare with a plain count. Being static,
    // the pattern is built once and outlives the iterators that refer to it.
    static const std::regex note(
        "<rect class=\"note\" data-track=\"(\\d+)\" data-channel=\"(\\d+)\" data-key=\"(\\d+)\" "
        "data-velocity=\"(\\d+)\" x=\"([-0-9.]+)\" y=\"([-0-9.]+)\" width=\"([0-9.]+)\" "
        "height=\"([0-9.]+)\"");
    std::vector<SvgNote> notes;
    for (auto m = std::sregex_iterator(svg.begin(), svg.end(), note); m != std::sregex_iterator();
         ++m)
        notes.push_back({std::stoi((*m)[1]), std::stoi((*m)[2]), std::stoi((*m)[3]),
                         std::stoi((*m)[4]), std::stod((*m)[5]), std::stod((*m)[6]),
                         std::stod((*m)[7]), std::stod((*m)[8])});
    return notes;
}

size_t count(const std::string& haystack, const std::string& needle) {
    size_t n = 0;
    for (size_t at = haystack.find(needle); at != std::string::npos;
         at = haystack.find(needle, at + 1))
        ++n;
    return n;
}

class RollSvg : public RollTest {};

// One note a second, c4 d4 e4 f4, in track 2; a snare in track 3.
Bytes fourSeconds() {
    // At 96 ticks a beat and 500000 microseconds a beat, 192 ticks are one second. The term (i ==
    // 3) lowers the last key by one: 60 + 6 - 1 = 65, with velocity 90. The snare sounds from tick
    // 96 to 120, or 0.5 to 0.625 seconds.
    SmfBuilder song(1, 96);
    song.track().tempo(500000);
    SmfBuilder& melody = song.track().text(3, "Melody");
    for (int i = 0; i < 4; ++i)
        melody.noteOn(0, 60 + 2 * i - (i == 3), 60 + 10 * i)
            .delta(192)
            .noteOff(0, 60 + 2 * i - (i == 3));
    song.track().delta(96).noteOn(9, 38, 127).delta(24).noteOff(9, 38);
    return song.bytes();
}

TEST_F(RollSvg, HoldsOneNoteRectPerNoteWithItsTrackChannelKeyAndVelocity) {
    const std::string path = song("four.mid", fourSeconds());
    const ToolResult r = runRoll({path, dir.file("four.svg")});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "");
    const std::string svg = text(dir.file("four.svg"));
    // Searching backwards from position 0 can match only at the start, so this tests a prefix.
    EXPECT_EQ(svg.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg ", 0), 0u);
    EXPECT_NE(svg.find("width=\"1280\" height=\"720\" viewBox=\"0 0 1280 720\""),
              std::string::npos);
    EXPECT_EQ(svg.substr(svg.size() - 7), "</svg>\n");
    const std::vector<SvgNote> notes = notesOf(svg);
    // Shows that the pattern missed no note rectangle, which the comparisons below rely on.
    EXPECT_EQ(count(svg, "class=\"note\""), notes.size());
    // A multiset, so a note drawn twice would make the comparison fail.
    std::multiset<std::tuple<int, int, int, int>> found;
    for (const SvgNote& n : notes) found.insert({n.track, n.channel, n.key, n.velocity});
    EXPECT_EQ(
        found,
        (std::multiset<std::tuple<int, int, int, int>>{
            {2, 1, 60, 60}, {2, 1, 62, 70}, {2, 1, 64, 80}, {2, 1, 65, 90}, {3, 10, 38, 127}}));
    // Each at the place the window's picture gives it.
    load(fourSeconds(), "again.mid");
    // Width and text measure must be those of the picture, or the expected places would shift.
    bands = app::rollBands(*model, 1280, cli::svgTextWidth);
    app::RollViewport viewport;
    viewport.width = 1280;
    viewport.height = 720;
    const app::RollGeometry g = geometry(app::fitToWindow(*model, bands, viewport));
    for (const SvgNote& n : notes) {
        // Looking a note up by key alone works because the five keys of this song differ.
        const app::RectD place = g.noteRect(model->notes()[noteOf(n.key)]);
        // The tolerance admits coordinates rounded to two decimals, which are off by at most
        // 0.005.
        EXPECT_NEAR(n.x, place.x, 0.006) << n.key;
        EXPECT_NEAR(n.y, place.y, 0.006) << n.key;
        EXPECT_NEAR(n.width, place.w, 0.006) << n.key;
        EXPECT_NEAR(n.height, place.h, 0.006) << n.key;
    }
    EXPECT_NE(svg.find(">Acoustic Snare</text>"), std::string::npos);
    EXPECT_NE(svg.find(">2 [1] Melody</text>"), std::string::npos);
}

TEST_F(RollSvg, FromAndTillShowThatPartInTheFormsOfTheCutAndFadeTools) {
    const std::string path = song("four.mid", fourSeconds());
    // Each pair names the same span: 1 second is 192 ticks or 2 beats, 3 seconds are 576 ticks or
    // 6 beats. The end 3.0004 is about 576.08 ticks and must still give the same picture.
    const std::vector<std::vector<std::string>> forms = {
        {"-from", "1", "-till", "3"},
        {"-from", "1.0", "-till", "3.0004"},
        {"-from", "0:01.000000", "-till", "0:03"},
        {"-from", "192u", "-till", "576u"},
        {"-from", "2b", "-till", "6b"},
    };
    std::string first;
    for (const std::vector<std::string>& form : forms) {
        std::vector<std::string> args = form;
        args.insert(args.end(), {path, dir.file("part.svg")});
        const ToolResult r = runRoll(args);
        ASSERT_EQ(r.status, 0) << form[1] << r.err;
        const std::string svg = text(dir.file("part.svg"));
        std::set<int> keys;
        for (const SvgNote& n : notesOf(svg)) keys.insert(n.key);
        // The notes of seconds 1 and 2; those that end at 1 or begin at 3 are outside.
        EXPECT_EQ(keys, (std::set<int>{62, 64})) << form[1];
        // The first form's picture is the reference; the others must equal it byte for byte.
        if (first.empty()) first = svg;
        EXPECT_EQ(svg, first) << form[1];
    }
    // Without -till the part runs to the end of the song; sizes as asked.
    const ToolResult r =
        runRoll({"-width", "640", "-height", "300", "-from", "0:02", path, dir.file("end.svg")});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string svg = text(dir.file("end.svg"));
    EXPECT_NE(svg.find("width=\"640\" height=\"300\""), std::string::npos);
    std::set<int> keys;
    for (const SvgNote& n : notesOf(svg)) keys.insert(n.key);
    // The note on 62 ends exactly at second 2 and is therefore left out.
    EXPECT_EQ(keys, (std::set<int>{64, 65}));
}

TEST_F(RollSvg, WritesTheSongsTextsAsXmlTextInUtf8) {
    SmfBuilder builder(0, 96);
    // The second text is in Latin-1, one byte for each accented letter, and must come out as
    // two-byte UTF-8 sequences.
    builder.text(3, "R&B <Lead> \"1\"").text(5, "Gr\xfc\xdf").noteOn(0, 60, 90).delta(96);
    builder.noteOff(0, 60);
    const ToolResult r = runRoll({song("texts.mid", builder.bytes()), dir.file("texts.svg")});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string svg = text(dir.file("texts.svg"));
    EXPECT_NE(svg.find(">1 [1] R&amp;B &lt;Lead&gt; &quot;1&quot;</text>"), std::string::npos);
    EXPECT_EQ(svg.find("R&B"), std::string::npos);
    EXPECT_NE(svg.find(">Gr\xc3\xbc\xc3\x9f</text>"), std::string::npos);
    // The byte FC never occurs in valid UTF-8, so finding it would mean the text was copied
    // unconverted.
    EXPECT_EQ(svg.find('\xfc'), std::string::npos);
}

TEST_F(RollSvg, RefusesWhatItCannotDrawWithAMessage) {
    const std::string path = song("four.mid", fourSeconds());
    const std::string out = dir.file("x.svg");
    // Status 2 stands for a command line that is refused with the usage text, 1 for a failure
    // after the options were accepted, such as an unreadable time or file. An empty err leaves the
    // message itself unchecked. In the case with -width directly before the path, the option takes
    // the path as its value.
    const struct {
        std::vector<std::string> args;
        int status;
        std::string err;
    } cases[] = {
        {{path},
         2,
         "usage: velutto-tool roll [-width PIXELS] [-height PIXELS] [-from TIME -till "
         "TIME] song.mid picture.svg\n"},
        {{"-depth", "3", path, out}, 2, ""},
        {{"-width", path, out}, 2, ""},
        {{"-width", "10", path, out}, 2, "roll: 10 is no size in pixels (64-32768)\n"},
        {{"-height", "tall", path, out}, 2, "roll: tall is no size in pixels (64-32768)\n"},
        {{"-from", "soon", path, out}, 1, "invalid time format soon\n"},
        {{"-from", "3", "-till", "1", path, out},
         1,
         "roll: the time from -from to -till is empty\n"},
        {{dir.file("absent.mid"), out},
         1,
         dir.file("absent.mid") + ": No such file or directory\n"},
        {{song("bad.mid", {'x'}), out}, 1, dir.file("bad.mid") + ": Not a valid midi file\n"},
        {{path, dir.file("no/such/folder.svg")},
         1,
         dir.file("no/such/folder.svg") + ": No such file or directory\n"},
    };
    for (const auto& c : cases) {
        const ToolResult r = runRoll(c.args);
        EXPECT_EQ(r.status, c.status) << c.args[0];
        if (!c.err.empty()) {
            // Only the beginning is compared, since the usage text may follow the message.
            EXPECT_EQ(r.err.substr(0, c.err.size()), c.err) << c.args[0];
        }
        if (c.status == 2) {
            EXPECT_NE(r.err.find("usage: velutto-tool roll"), std::string::npos) << c.args[0];
        }
        // All cases share this output path, so a picture left by one would also fail the cases
        // after it.
        EXPECT_FALSE(fileExists(out)) << c.args[0];
    }
}

}  // namespace
