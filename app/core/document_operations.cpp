/*
 * Carries out the commands that delete, compress, measure or edit a document, and tells the user
 * the outcome through the workspace's host. The work on files is kept apart from the talk with the
 * user: compressFile and maximumPolyphony take paths and return a status or result, and
 * compressDocument and showPolyphony turn that into messages. They read the file on disk, not the
 * document's facts.
 */
#include "app/core/document_operations.h"

#include <cstdio>
#include <memory>

#include "app/core/format.h"
#include "app/core/info_text.h"
#include "app/core/messages.h"
#include "app/core/output_name.h"
#include "app/core/paths.h"
#include "app/core/polyphony_counter.h"
#include "app/core/polyphony_side_by_side.h"
#include "app/core/text_language.h"
#include "smf/midi_filter.h"
#include "tools/frame/tool_frame.h"

namespace app {

void deleteDocument(Workspace& workspace, Document& document) {
    const std::string question = formatInUserLanguage(text::kReallyDelete, document.path().c_str());
    if (workspace.host().ask(question, true) != Answer::Yes) return;
    // The playback must let go of the file before it disappears.
    workspace.playback().stopIfPlaying(document.path());
    if (!document.deleteFile()) {
        workspace.host().warning(
            formatInUserLanguage(text::kCannotDelete, document.path().c_str()));
        return;
    }
    // A modified document is refused by entersRecentFiles, so the mark keeps the deleted file out
    // of that list.
    document.setModified(true);
    workspace.close(document);
}

namespace {

// The first error aborts the reading, which compressFile then reports as ReadFailed; warnings do
// not stop the copy.
class CompressFilter : public MidiFilter {
public:
    using MidiFilter::MidiFilter;
    void error(const char*) override { setAbort(); }
    void warning(const char*) override {}
};

}  // namespace

CompressStatus compressFile(const std::string& input, const std::string& output) {
    CompressFilter filter(input.c_str());
    // Checked before the writer exists, so an input that cannot be opened leaves no output behind.
    if (!filter.isOpen()) return CompressStatus::CannotOpen;
    filter.setOptions(OPT_GENERIC_CONTROLS | OPT_GENERIC_META | OPT_PLAIN_SYSEX);
    // The block ends the writer's life before a failed output is removed. The filter lives longer
    // than the writer, so it must let go of it inside the block.
    bool ok;
    {
        MidiWriter writer(output.c_str());
        if (!writer.isOpen()) return CompressStatus::CannotCreate;
        filter.setWriter(&writer);
        ok = filter.readFile();
        filter.detachWriter();
    }
    if (ok) return CompressStatus::Done;
    std::remove(output.c_str());
    return CompressStatus::ReadFailed;
}

std::string compressionReport(long originalSize, long compressedSize) {
    // The original size must not be 0; compressDocument calls this only with a compressed size
    // above 0 and below the original. The division drops its remainder, so the saving rounds up:
    // 2999 to 1000 bytes gives 100 - 33 = 67.
    const int ratio = int(100 - compressedSize * 100 / originalSize);
    return formatInUserLanguage(text::kCompressed, originalSize, compressedSize, ratio);
}

void compressDocument(Workspace& workspace, Document& document) {
    CommandHost& host = workspace.host();
    const std::string output = NewOutputName();
    switch (compressFile(document.path(), output)) {
        case CompressStatus::CannotOpen:
        case CompressStatus::CannotCreate:
            return host.warning(text::kOperationFailed);
        case CompressStatus::ReadFailed:
            return host.warning(text::kMidiFormatErrors);
        case CompressStatus::Done:
            break;
    }
    const long original = document.facts().fileSize;
    const long compressed = fileSizeOf(output);
    // Only a strictly smaller copy is opened; one of equal size gains nothing. A size of 0 means
    // that the output could not be read or is empty.
    if (compressed > 0 && compressed < original) {
        if (Document* copy = workspace.openOutput(output)) {
            copy->forbidCompress();
            host.message(compressionReport(original, compressed));
            return;
        }
    }
    if (compressed > 0)
        host.message(text::kCompressionNotNecessary);
    else
        host.warning(text::kOperationFailed);
    std::remove(output.c_str());
    // Turns compressible false for this document, so that the command is not offered for it again.
    document.forbidCompress();
}

// Counts in shares first and falls back to one reader for the whole song. When that fails too, ok
// stays false and the numbers stay 0.
PolyphonyResult maximumPolyphony(const std::string& path) {
    PolyphonyResult result;
    if (const auto peak = countPolyphonySideBySide(path.c_str(), tool::readingThreads())) {
        result.ok = true;
        result.maximum = peak->maximum;
        result.tick = peak->tick;
        result.ms = peak->ms;
        return result;
    }
    PolyphonyCounter counter(path.c_str());
    if (!counter.isOpen() || !counter.readFile()) return result;
    result.ok = true;
    result.maximum = counter.maximum();
    result.tick = counter.maximumTick();
    result.ms = counter.maximumMs();
    return result;
}

std::string polyphonyReport(const PolyphonyResult& result) {
    const uint32_t ms = result.ms;
    // Splits the milliseconds into hours, minutes, seconds and the rest: 3725042 gives 1, 2, 5 and
    // 42.
    return formatInUserLanguage(text::kPolyphony, result.maximum, int(ms / 3600000),
                                int(ms / 60000 % 60), int(ms / 1000 % 60), int(ms % 1000),
                                long(result.tick));
}

void showPolyphony(Workspace& workspace, Document& document) {
    const PolyphonyResult result = maximumPolyphony(document.path());
    if (result.ok)
        workspace.host().message(polyphonyReport(result));
    else
        workspace.host().warning(text::kOperationFailed);
}

void copyInformation(Workspace& workspace, Document& document) {
    workspace.host().copyToClipboard(
        informationText(document, workspace.settings.verbose, workspace.trackListing));
}

void editDocument(Workspace& workspace, Document& document) {
    std::string path = document.path();
    // A text document is opened itself, so edits change it. For a song the opener gets a text file
    // of its information, and edits there do not reach the song.
    if (!document.isText()) {
        path = tempFile("sqinfo$.txt");
        const std::string info =
            informationText(document, workspace.settings.verbose, workspace.trackListing);
        if (FILE* file = std::fopen(path.c_str(), "wb")) {
            std::fwrite(info.data(), 1, info.size(), file);
            std::fclose(file);
        }
    }
    const std::string failure = shellOpenMessage(workspace.playback().shellOpen()(path), path);
    if (!failure.empty()) workspace.host().warning(failure);
}

}  // namespace app
