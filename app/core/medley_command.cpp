/*
 * Joins the songs chosen in the dialog into one new file. runMedley checks their number and passes
 * each through medleyPart, which returns a format 0 path, merging a format 1 song into a copy if
 * needed. The parts and an output name then go to the chain tool. One unusable song ends the run,
 * and merged copies are removed either way.
 */
#include "app/core/medley_command.h"

#include <cstdio>

#include "app/core/arg_vector.h"
#include "app/core/format.h"
#include "app/core/messages.h"
#include "app/core/output_name.h"
#include "app/core/run_tool.h"
#include "app/core/text_language.h"
#include "smf/midi_reader.h"

namespace app {

namespace {

// Brings one medley song to format 0; the path to use, empty when the
// medley cannot go on (the message is shown and the song opened).
std::string medleyPart(Workspace& workspace, const std::string& song,
                       std::vector<std::string>& converted) {
    class SongReader : public MidiReader {
    public:
        explicit SongReader(const std::string& path) : MidiReader(path.c_str(), nullptr) {}
        // Aborting makes readFile fail, so the caller shows one warning of its own instead of the
        // reader's messages.
        void error(const char*) override { setAbort(); }
        void warning(const char*) override {}
    } reader(song);
    if (!reader.isOpen() || !reader.readFile()) {
        workspace.host().warning(formatInUserLanguage(text::kCorruptMedleySong, song.c_str()));
        workspace.open(song);
        return "";
    }
    const uint32_t songFormat = reader.format();
    reader.close();
    if (songFormat == 0) return song;
    if (songFormat == 1) {
        const std::string output = NewOutputName();
        ArgVector& args = programArgVector();
        args.reset("sqmerge");
        args.add(song);
        args.add(output);
        if (RunTool(args) == 0) {
            converted.push_back(output);
            return output;
        }
        // A failed merge may leave a partial file, and it is not in the converted list, so it is
        // removed here. Control then falls to the warning that other formats, such as 2, reach
        // directly.
        std::remove(output.c_str());
    }
    workspace.host().warning(formatInUserLanguage(text::kMedleyMergeFailed, song.c_str()));
    workspace.open(song);
    return "";
}

}  // namespace

void runMedley(Workspace& workspace) {
    // A reference into the settings, so the dialog's choice stays there after the command.
    std::vector<std::string>& songs = workspace.settings.medleySongs;
    if (!workspace.host().medleyDialog(songs)) return;
    if (songs.size() < 2) return workspace.host().warning(text::kTooFewFiles);
    if (songs.size() > size_t(kMaxMedleySongs))
        return workspace.host().warning(formatInUserLanguage(text::kTooManyFiles, kMaxMedleySongs));
    std::vector<std::string> converted;
    // Gathered apart from the program-wide vector, because medleyPart resets that one for each
    // merge; it is copied there once all parts are ready.
    ArgVector chain;
    chain.reset("sqchain");
    bool complete = true;
    for (const std::string& song : songs) {
        const std::string part = medleyPart(workspace, song, converted);
        if (part.empty()) {
            complete = false;
            break;
        }
        chain.add(part);
    }
    if (complete) {
        const std::string output = NewOutputName();
        chain.add(output);
        ArgVector& args = programArgVector();
        args = chain;
        RunTool(args);
        if (!FileExists(output) || !workspace.openOutput(output))
            workspace.host().warning(text::kOperationFailed);
    }
    // Only the copies made here; the user's songs stay.
    for (const std::string& copy : converted) std::remove(copy.c_str());
}

}  // namespace app
