/*
 * Checks which commands are enabled and checked for a given document, settings and window, and
 * which of them the core runs without a window. The state tests set up the workspace and then ask
 * for a command's state. The later ones call runCommand, whose result tells whether the core took
 * the command, and read the effects from the settings, the documents and the fake host. Two tests
 * without the fixture look at the command tables themselves, at their menu texts and ids.
 */
#include <functional>
#include <map>
#include <set>

#include "app/core/commands.h"
#include "tests/app_core/app_fixture.h"

namespace {

using app::Document;
using Id = app::CommandId;

class CommandStates : public AppTest {
protected:
    // Two tracks, one with the tempo and one empty: enough for a format 1 song that can be merged
    // to format 0 and played.
    std::string formatOne() {
        return song("one.mid", SmfBuilder(1, 96).track().tempo(500000).track().bytes());
    }
    // Wraps the context for one question. A null document means that none is active, and the
    // default window lists no recent files.
    app::CommandState state(Id id, const Document* document, app::WindowState window = {}) {
        return app::commandState(id, {workspace, document, window});
    }
};

// The document is named by a key instead of a pointer, because the documents are opened inside the
// test; a misspelt key makes the lookup throw. Rows that leave out the check mark expect none.
struct StateCase {
    const char* name;
    Id id;
    const char* document;  // "", "song" (format 1), "zero" (format 0), "text" or "new"
    bool enabled;
    bool checked = false;
};

TEST_F(CommandStates, FollowTheActiveDocument) {
    // These references are kept while more documents open, so the workspace must not move a
    // document once it exists.
    Document& songDocument = openDocument(formatOne());
    Document& zero = openDocument(song("zero.mid", SmfBuilder(0, 96).noteOn(0, 60, 1).bytes()));
    Document& text = openDocument(song("notes.txt", {'h', 'i'}));
    Document& empty = *workspace.openNew();
    const std::map<std::string, const Document*> documents = {
        {"", nullptr}, {"song", &songDocument}, {"zero", &zero}, {"text", &text}, {"new", &empty}};
    const StateCase cases[] = {
        {"open without a document", Id::Open, "", true},
        {"close needs a document", Id::Close, "", false},
        {"close", Id::Close, "new", true},
        {"a new window needs a document", Id::NewWindow, "", false},
        {"a new window", Id::NewWindow, "song", true},
        {"save needs a document", Id::Save, "", false},
        {"a new empty document has no file to save", Id::Save, "new", false},
        {"save", Id::Save, "song", true},
        {"save as needs a file", Id::SaveAs, "new", false},
        {"save as", Id::SaveAs, "text", true},
        {"format 0 without a document converts a folder", Id::ToFormat0, "", true},
        {"format 0 of a format 1 song", Id::ToFormat0, "song", true},
        {"format 0 of a format 0 song", Id::ToFormat0, "zero", false},
        {"format 0 of an empty document", Id::ToFormat0, "new", false},
        {"format 1 needs a document", Id::ToFormat1, "", false},
        {"format 1 of a format 0 song", Id::ToFormat1, "zero", true},
        {"copy needs a document", Id::CopyInformation, "", false},
        {"copy of a text", Id::CopyInformation, "text", true},
        {"copy of an empty document", Id::CopyInformation, "new", false},
        {"fade needs a document", Id::Fade, "", false},
        {"stop while nothing plays", Id::Stop, "song", false},
        {"medley without a document", Id::Medley, "", true},
        {"medley with one", Id::Medley, "song", true},
        {"batch", Id::Batch, "", true},
        {"tempo calculator", Id::TempoCalculator, "text", true},
        {"output device", Id::OutputDevice, "", true},
        {"about", Id::About, "", true},
        {"exit", Id::Exit, "song", true},
        {"cascade", Id::Cascade, "", true},
        {"tile", Id::Tile, "song", true},
        {"arrange icons", Id::ArrangeIcons, "", true},
        {"new document", Id::New, "song", true},
        {"verbose is not set at start", Id::Verbose, "", true, false},
        {"the piano roll shows at start", Id::PianoRoll, "song", true, true},
        {"the piano roll toggles without a document too", Id::PianoRoll, "", true, true},
        {"no midi mode at start", Id::ModeNone, "song", true, true},
        {"GM only is not the mode at start", Id::ModeGmOnly, "", true, false},
        {"an unknown command", Id(12345), "song", false},
    };
    for (const StateCase& c : cases) {
        const app::CommandState s = state(c.id, documents.at(c.document));
        EXPECT_EQ(s.enabled, c.enabled) << c.name;
        EXPECT_EQ(s.checked, c.checked) << c.name;
    }
}

TEST_F(CommandStates, CheckMarksFollowTheSettingsAndTheWindow) {
    workspace.settings.verbose = true;
    // The three mode items act as one choice: with GmReset set, the marks of the other two must be
    // gone.
    workspace.settings.midiMode = app::MidiMode::GmReset;
    workspace.settings.pianoRoll = false;
    // No recent files, the toolbar hidden and the status bar shown, as the two toggle rows below
    // expect.
    const app::WindowState window{0, false, true};
    const struct {
        Id id;
        bool checked;
    } cases[] = {{Id::Verbose, true},     {Id::ModeNone, false},      {Id::ModeGmOnly, false},
                 {Id::ModeGmReset, true}, {Id::ToggleToolbar, false}, {Id::ToggleStatusBar, true},
                 {Id::PianoRoll, false}};
    for (const auto& c : cases) {
        EXPECT_TRUE(app::isCheckItem(c.id)) << c.id;
        const app::CommandState s = state(c.id, nullptr, window);
        EXPECT_TRUE(s.enabled) << c.id;
        EXPECT_EQ(s.checked, c.checked) << c.id;
    }
    for (const Id id : {Id::Open, Id::Stop, Id::Medley, Id::ToFormat0})
        EXPECT_FALSE(app::isCheckItem(id)) << id;
}

TEST_F(CommandStates, PlayIsCheckedWhileASongPlays) {
    Document& first = openDocument(formatOne());
    Document& second = openDocument(song("zero.mid", SmfBuilder(0, 96).noteOn(0, 60, 1).bytes()));
    EXPECT_TRUE(app::isCheckItem(Id::Play));
    EXPECT_FALSE(state(Id::Play, &first).checked);
    ASSERT_TRUE(app::runCommand(workspace, &first, Id::Play));
    EXPECT_TRUE(state(Id::Play, &first).checked);
    EXPECT_TRUE(state(Id::Play, &first).enabled);
    // Something plays: the item shows it whichever document is active.
    EXPECT_TRUE(state(Id::Play, &second).checked);
    ASSERT_TRUE(app::runCommand(workspace, &first, Id::Stop));
    EXPECT_FALSE(state(Id::Play, &first).checked);
    // Handed to the desktop's player, the song plays outside the program.
    ASSERT_TRUE(app::runCommand(workspace, &first, Id::PlayWithDefaultPlayer));
    EXPECT_FALSE(state(Id::Play, &first).checked);
}

TEST_F(CommandStates, RecentFilesAreEnabledAsFarAsTheListGoes) {
    const app::WindowState twoListed{2, true, true};
    // Indexes start at 0, so a list of two enables 0 and 1 and stops before 2.
    EXPECT_TRUE(state(app::recentFile(0), nullptr, twoListed).enabled);
    EXPECT_TRUE(state(app::recentFile(1), nullptr, twoListed).enabled);
    EXPECT_FALSE(state(app::recentFile(2), nullptr, twoListed).enabled);
    EXPECT_FALSE(state(app::recentFile(0), nullptr).enabled);
    // The ids for recent files go from 0 to 9. The one made for 10 lies beyond them and maps back
    // to -1, as does the id of another command.
    EXPECT_EQ(app::recentFileIndex(app::recentFile(9)), 9);
    EXPECT_EQ(app::recentFileIndex(app::recentFile(10)), -1);
    EXPECT_EQ(app::recentFileIndex(Id::Open), -1);
}

TEST_F(CommandStates, TheCoreRunsTheCommandsThatNeedNoWindow) {
    EXPECT_TRUE(app::runCommand(workspace, nullptr, Id::Verbose));
    EXPECT_TRUE(workspace.settings.verbose);
    // One toggle asks for one redraw; a second request would show here as a count of 2.
    EXPECT_EQ(host.redraws, 1);
    // The piano roll hides in every window, and shows again.
    EXPECT_TRUE(app::runCommand(workspace, nullptr, Id::PianoRoll));
    EXPECT_FALSE(workspace.settings.pianoRoll);
    EXPECT_TRUE(app::runCommand(workspace, nullptr, Id::PianoRoll));
    EXPECT_TRUE(workspace.settings.pianoRoll);
    // The host notes the value it is given at each call, so the order, hidden and then shown, is
    // checked together with the number of calls.
    EXPECT_EQ(host.pianoRolls, (std::vector<bool>{false, true}));

    ASSERT_TRUE(app::runCommand(workspace, nullptr, Id::New));
    ASSERT_EQ(workspace.documents().size(), 1u);
    // A new document holds no song yet and so carries the same error text as an invalid file.
    EXPECT_EQ(workspace.documents()[0]->errorText(), app::kNotValidMidi);

    // Without a document, format 0 asks for the folders of a batch conversion.
    EXPECT_TRUE(app::runCommand(workspace, nullptr, Id::ToFormat0));
    EXPECT_EQ(host.foldersShown.size(), 1u);

    // The window's own commands and unknown ones are not run here.
    for (const Id id :
         {Id::Open, Id::Cascade, Id::About, Id::OutputDevice, app::recentFile(0), Id(12345)})
        EXPECT_FALSE(app::runCommand(workspace, nullptr, id)) << id;
}

TEST_F(CommandStates, WithADocumentTheDocumentsCommandRuns) {
    Document& d = openDocument(formatOne());
    // With a song active the same command id merges that song instead of asking for folders, so
    // the output opens as the second document.
    ASSERT_TRUE(app::runCommand(workspace, &d, Id::ToFormat0));
    EXPECT_TRUE(host.foldersShown.empty());
    ASSERT_EQ(workspace.documents().size(), 2u);
    EXPECT_EQ(workspace.documents().back()->facts().format, 0);
    // Disabled for this song: nothing runs.
    EXPECT_FALSE(app::runCommand(workspace, &d, Id::ToFormat1));
    EXPECT_EQ(workspace.documents().size(), 2u);
}

TEST(CommandTables, GiveEachCommandOneMenuText) {
    // The ampersand marks the letter that picks the item, and the tab sets off the shortcut. A
    // command without a menu text gives an empty text and not null, which EXPECT_STREQ would tell
    // apart.
    EXPECT_STREQ(app::menuText(Id::Fade), "&Fade");
    EXPECT_STREQ(app::menuText(Id::ToFormat0), "0");
    EXPECT_STREQ(app::menuText(Id::Open), "&Open...\tCtrl+O");
    EXPECT_STREQ(app::menuText(Id::New), "");
    EXPECT_STREQ(app::menuText(Id(12345)), "");
    // The menu without a document spells two of them its own way.
    EXPECT_STREQ(app::menuText(Id::Medley, true), "Generate MIDI &Medley");
    EXPECT_STREQ(app::menuText(Id::Medley, false), "Generate Midi &Medley");
    EXPECT_STREQ(app::menuText(Id::Batch, false), "Convert all MIDI files to MIDI format &0");
    EXPECT_STREQ(app::menuText(Id::Fade, false), "&Fade");
}

TEST(CommandTables, NameEachCommandOnceAndGiveItARule) {
    std::set<Id> seen;
    for (const app::ApplicationCommand& command : app::applicationCommands()) {
        // The second member of insert's result is false for an id seen before, so a duplicate in
        // the table fails with its number.
        EXPECT_TRUE(seen.insert(command.id).second) << "twice " << command.id;
        EXPECT_NE(command.enabled, nullptr) << command.id;
        // Where a document command has the same id, its text is the one.
        if (app::findDocumentCommand(command.id)) {
            // Two texts for one id could drift apart, so the application table must leave its own
            // null.
            EXPECT_EQ(command.menuText, nullptr) << command.id;
        }
    }
}

}  // namespace
