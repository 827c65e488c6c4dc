/*
 * Walks through a chain of steps, each of which can end the command: source folder, destination
 * folder, check of the pair, question, conversion, report. An empty string from chooseFolder
 * stands for a cancelled dialog, so a valid choice must never become empty on the way. Nothing is
 * converted before the user answers Yes.
 */
#include "app/core/batch_command.h"

#include <cstdlib>

#include "app/core/batch_conversion.h"
#include "app/core/format.h"
#include "app/core/messages.h"
#include "app/core/profile.h"
#include "app/core/text_language.h"

namespace app {

namespace {

// An unset and an empty HOME both give the root folder; "/home/user" becomes "/home/user/".
std::string homeFolder() {
    const char* home = std::getenv("HOME");
    return home && *home ? std::string(home) + "/" : "/";
}

// The size check keeps "/" whole; stripped to nothing, it would read as a cancelled choice.
std::string withoutTrailingSlash(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

// Asks for a folder, starting where the key says; the folder is stored
// whatever the answer. Empty when cancelled.
std::string chooseFolder(Workspace& workspace, Profile& profile, const char* key,
                         const char* caption) {
    const std::string initial = profile.getString("Settings", key, homeFolder());
    const DirectoryChoice choice = workspace.host().chooseDirectory(caption, initial);
    profile.setString("Settings", key, choice.directory);
    profile.save();
    return choice.ok ? withoutTrailingSlash(choice.directory) : "";
}

}  // namespace

void runBatchCommand(Workspace& workspace) {
    CommandHost& host = workspace.host();
    Profile profile = userProfile();
    const std::string source = chooseFolder(workspace, profile, "SourceDir",
                                            "Choose directory with files to convert to format 0");
    if (source.empty()) return;
    const std::string destination = chooseFolder(
        workspace, profile, "DestDir", "Choose directory where to put conversion results");
    if (destination.empty()) return;
    std::string refusal;
    // convertTree makes the same check and then walks nothing, so the reason has to be shown here,
    // before the question.
    if (!batchAllowed(source, destination, &refusal)) return host.warning(refusal);
    const std::string question =
        formatInUserLanguage(text::kConvertQuestion, source.c_str(), destination.c_str());
    if (host.ask(question, false) != Answer::Yes) return;
    const BatchResult result = convertTree(source, destination, host.batchProgress());
    const std::string report = writeBatchReport(result.report);
    // Empty when the report file could not be made; there is then nothing to open.
    if (report.empty()) return;
    const std::string failure = shellOpenMessage(workspace.playback().shellOpen()(report), report);
    if (!failure.empty()) host.warning(failure);
}

}  // namespace app
