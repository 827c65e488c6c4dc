// The information text of a document, as the view shows it, copies it and
// writes it for the editor; and the track information inside it.
#pragma once

#include <cstdio>
#include <functional>
#include <optional>
#include <string>

#include "app/core/document.h"
#include "app/core/text_language.h"

namespace app {

// Writes the track information listing of a song, short or verbose.
using TrackListing = std::function<void(const std::string& songPath, FILE* out, bool verbose)>;

// The track information listing of the song, through TrackInfo.
void writeTrackListing(const std::string& songPath, FILE* out, bool verbose);

// The whole text, as UTF-8: the song's texts in the document's encoding, the
// path as the file system's bytes are shown. Sets the document's highlight
// offset and line.
std::string informationText(Document& document, bool verbose, const TrackListing& listing);
// The track information, from the document's cache while the verbose
// setting is the one it was built with.
const std::string& trackInformation(Document& document, bool verbose, const TrackListing& listing);
// One line of the listing as the view shows it; none for lines it skips.
std::optional<std::string> polishTrackInfoLine(std::string line);

// Minutes, seconds and milliseconds: "1:54.040".
std::string songTimeText(uint32_t ms);

}  // namespace app
