/*
 * Holds the fixed list of tools, each row with its command name, version, short description and
 * entry function, and offers it whole or by name. toolTable gives a view for callers that walk the
 * rows in order, and findTool picks a single row. Both refer to the same constant array, so
 * nothing is copied and the addresses stay valid for the whole run. The entry functions are
 * declared through tool_entries.h, so a new tool needs a line there as well as a row here.
 */
#include "tools/tool_table.h"

#include "tools/tool_entries.h"

namespace tool {

namespace {
// One row per tool, in the order users meet them in the menus.
constexpr ToolInfo kTools[] = {
    {"sqmerge", "1.6", "merges the tracks of a format 1 file into one track (format 0)",
     sqmerge::tool_main},
    {"sqlyric", "1.2", "converts a karaoke (.kar) file into a MIDI file with lyrics",
     sqlyric::tool_main},
    {"sqsing", "1.2", "converts a MIDI file with lyrics into karaoke type 1 format",
     sqsing::tool_main},
    {"sqslice", "1.5", "copies a part of a song into a new file", sqslice::tool_main},
    {"sqramp", "1.4", "changes velocities linearly (fade in, fade out)", sqramp::tool_main},
    {"sqshift", "1.5", "changes notes, velocities or volumes by a given amount",
     sqshift::tool_main},
    {"sqsweep", "1.0", "adds controller changes in a rhythmic way", sqsweep::tool_main},
    {"sqloosen", "1.0", "humanizes a song by small random errors in timing and velocity",
     sqloosen::tool_main},
    {"sqlength", "1.0", "stretches note lengths", sqlength::tool_main},
    {"sqcrop", "1.2", "removes pauses at the beginning and end of a song", sqcrop::tool_main},
    {"sqsplit", "1.3",
     "splits a format 0 file into a tempo track and one track per channel (format 1)",
     sqsplit::tool_main},
    {"sqmend", "1.7", "checks chunk structure and events and writes a repaired copy",
     sqmend::tool_main},
    {"sqchain", "1.1", "concatenates format 0 files to play one after the other (medley)",
     sqchain::tool_main},
    {"sqclone", "1.1", "copies a file with changes: chosen tracks, new resolution; lists tracks",
     sqclone::tool_main},
    {"sqorder", "1.2", "sorts tracks, or writes a duplicate; lists tracks", sqorder::tool_main},
    {"sqlabel", "1.0", "replaces track titles; lists tracks", sqlabel::tool_main},
    {"sqnotice", "1.1", "shows or adds copyright notices", sqnotice::tool_main},
    {"sqroute", "1.0", "maps channel numbers", sqroute::tool_main},
    {"sqswap", "1.0", "replaces notes and/or their channels", sqswap::tool_main},
    {"sqsilence", "1.0", "mutes tracks or channels", sqsilence::tool_main},
    {"sqparts", "2.0", "splits drum instruments or programs into separate tracks",
     sqparts::tool_main},
    {"sqclick", "1.1", "inserts a measure that counts in the tempo", sqclick::tool_main},
    {"sqprime", "1.2", "adds reset system-exclusive events and a setup measure at the beginning",
     sqprime::tool_main},
    {"sqharmony", "1.2", "guesses chords and writes them as text, marker or lyric events",
     sqharmony::tool_main},
    {"sqdump", "1.10", "writes a MIDI file as readable text", sqdump::tool_main},
    {"sqbuild", "1.9", "compiles the text form into a MIDI file", sqbuild::tool_main},
};
}  // namespace

// The span takes its length from the array, so an added row reaches the callers without a count to
// keep in step.
std::span<const ToolInfo> toolTable() { return kTools; }

// Compares whole names including case: "sqmer" and "SQMERGE" both find nothing. The result points
// into the table and must not be freed.
const ToolInfo* findTool(std::string_view name) {
    for (const ToolInfo& info : kTools)
        if (name == info.name) return &info;
    // Null tells the caller that no row has this name; it has to be checked before use.
    return nullptr;
}

}  // namespace tool
