/*
 * Builds one line of text per track from what TrackInfo reads out of the song file, joining a
 * channel, a title and a program part. The overload for a document builds the same lines from its
 * path and then converts them to UTF-8.
 */
#include "app/core/track_descriptions.h"

#include <algorithm>

#include "listing/track_info.h"
#include "smf/names.h"

namespace app {

namespace {

// Channels are stored from 0 and shown from 1, so the two special values have to be sorted out
// before the addition.
std::string channelPart(int channel) {
    if (channel == kNoChannel) return "-";
    if (channel == kMultiChannel) return "multi";
    return std::to_string(channel + 1);
}

std::string titlePart(int track, const TrackRecord& record) {
    if (record.hasName()) return " Title \"" + std::string(record.name()) + "\" ";
    return track == 1 ? " Tempotrack" : "";
}

std::string programPart(const TrackRecord& record, int mode) {
    const int channel = record.channel;
    // This also turns away the values for no channel and several channels, which must not index
    // the per-channel arrays below.
    if (channel < 0 || channel > 15) return "";
    const char* voice = voiceName(channel, record.bankMsbs[channel], record.bankLsbs[channel],
                                  record.programs[channel], mode);
    return std::string(" Program ") + (voice ? voice : "???");
}

}  // namespace

std::vector<std::string> trackDescriptions(const std::string& songPath) {
    TrackInfo info(songPath.c_str());
    std::vector<std::string> descriptions;
    if (!info.readOk()) return descriptions;
    for (int track = 1; track <= std::min(info.trackCount(), kMostSortedTracks); ++track) {
        const TrackRecord& record = *info.track(track);
        descriptions.push_back("Track " + std::to_string(track) + " Channel " +
                               channelPart(record.channel) + titlePart(track, record) +
                               programPart(record, info.mode()));
    }
    return descriptions;
}

std::vector<std::string> trackDescriptions(const Document& document) {
    std::vector<std::string> descriptions = trackDescriptions(document.path());
    // The whole line is converted, not just the title: the words around it are ASCII and come
    // through unchanged.
    for (std::string& line : descriptions) line = decodeText(line, document.textEncoding());
    return descriptions;
}

}  // namespace app
