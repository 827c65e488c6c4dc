// The texts the window program shows for its commands.
#pragma once

namespace app::text {

// Constants with % fields are printf patterns: a change to a field's type or order must be matched
// where the arguments are passed.
constexpr const char* kOperationFailed =
    "Operation failed. Use repair function to be sure that the midi file is functional. "
    "Other reasons might be: disk full or error, file path invalid, midi file invalid, "
    "output file write protected, ...";
constexpr const char* kCannotConvert = "Cannot convert. File contains errors.";
constexpr const char* kAlreadyFormat0 = "Midi has already format 0.";
constexpr const char* kFormat2To0 = "Format 2 to 0 conversion currently not supported.";
constexpr const char* kAlreadyFormat1 = "Midi has already format 1";
constexpr const char* kFormat2To1 = "Format 2 to format 1 conversion currently not supported";
constexpr const char* kRepairNotNeeded =
    "Midi file has valid standard midi format. Repair not needed.";
constexpr const char* kNoMidiData = "No midi data found. Repair not possible.";
constexpr const char* kMuchDataLost = "Warning: much data lost during conversion.";
constexpr const char* kConversionFailed = "Conversion failed.";
constexpr const char* kInvalidResolution = "Invalid resolution: %s";
constexpr const char* kResolutionNotDifferent = "Resolution not different, no changes necessary\n";
constexpr const char* kCopyrightShow = "Copyright:\n\n%s";
constexpr const char* kCopyrightCaption = "Copyright";
constexpr const char* kCopyrightPrompt = "Enter a copyright text:";
constexpr const char* kModifiedOutside =
    "%s has been modified outside this program! Loading it again.";
constexpr const char* kReallyDelete = "Really delete %s?";
constexpr const char* kCannotDelete = "Cannot delete %s";
// Shown when the medley list holds fewer than two songs.
constexpr const char* kTooFewFiles = "Too few files (at least 2 files required)\n";
// The field receives kMaxMedleySongs as an int, so the text names 49.
constexpr const char* kTooManyFiles = "Too many files (max. %d allowed)\n";
constexpr const char* kCorruptMedleySong = "Cannot generate medley with corrupt midi %s\n";
// Used after a failed merge and also for songs whose format is neither 0 nor 1, for which no merge
// is tried.
constexpr const char* kMedleyMergeFailed = "conversion of midi version to type 0 failed for %s\n";
constexpr const char* kMidiFormatErrors =
    "Cannot perform operation on this file due to midi format errors.";
// Takes two long values and an int. The sizes are padded to six columns so that they line up, and
// %% prints a single percent sign.
constexpr const char* kCompressed =
    "original file:   %6ld Bytes\ncompressed file: %6ld Bytes\ncompression ratio: %d%%";
constexpr const char* kCompressionNotNecessary = "Compression not necessary";
// Takes five int values and then a long. Time parts of 0, 1, 54 and 40 print as 0:01:54.040.
constexpr const char* kPolyphony =
    "Maximum Note Polyphony:\n\n%d notes are playing at %d:%02d:%02d.%03d (midi unit %ld)";
// Shown when the filtered copy cannot be completed; playback then uses the document's own path.
constexpr const char* kPrepareFailed = "couldn't prepare for midi player, play original midi";
// The number comes first, then the sequencer's text for it.
constexpr const char* kMciError = "MCI error %d: %s\n";
// Unlike the next four texts it has no field, so shellOpenMessage returns it without the path.
constexpr const char* kOutOfResources = "The operating system is out of memory or resources";
constexpr const char* kFileNotFound = "The file %s was not found.";
constexpr const char* kAccessDenied = "The operating system denied access to file %s";
constexpr const char* kFileInvalid = "The file %s is invalid.";
constexpr const char* kNoApplication =
    "There is no application associated with the extension of file %s";
constexpr const char* kSameDirectory = "It isn't allowed to convert to same directory.";
// Two strings in this order: source folder, then target folder.
constexpr const char* kConvertQuestion = "Convert %s/*.* to %s";

}  // namespace app::text
