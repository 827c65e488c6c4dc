/*
 * Gathers the entry functions of the tools, which live in files of their own, into one constant
 * table that callers can walk or search by name. The macro only declares the entries; each row
 * then stores the address of one beside its name, version and description. toolTable and findTool
 * hand out the same rows, and nothing is copied or built at run time. The table is never written,
 * so threads may read it at once and no call has to come first. A further tool needs both a
 * declaration and a row.
 */
#include "tool_table/tool_table.h"

// The entry of every tool, defined in the tool's own file.
#define VELUTTO_TOOL_ENTRY(name)          \
    namespace name {                      \
    int tool_main(int argc, char** argv); \
    }

// The functions all have the name tool_main, and the namespace named like the tool keeps them
// apart when they are linked into one program. This line declares sqmerge::tool_main, which the
// row of sqmerge stores below. A row whose entry is not declared does not compile, and an entry
// stored but not defined with these parameters fails at the link. The order of these lines has no
// effect, while that of the rows is the order callers see.
VELUTTO_TOOL_ENTRY(sqmerge)
VELUTTO_TOOL_ENTRY(sqlyric)
VELUTTO_TOOL_ENTRY(sqsing)
VELUTTO_TOOL_ENTRY(sqslice)
VELUTTO_TOOL_ENTRY(sqramp)
VELUTTO_TOOL_ENTRY(sqshift)
VELUTTO_TOOL_ENTRY(sqsweep)
VELUTTO_TOOL_ENTRY(sqloosen)
VELUTTO_TOOL_ENTRY(sqlength)
VELUTTO_TOOL_ENTRY(sqcrop)
VELUTTO_TOOL_ENTRY(sqsplit)
VELUTTO_TOOL_ENTRY(sqmend)
VELUTTO_TOOL_ENTRY(sqchain)
VELUTTO_TOOL_ENTRY(sqclone)
VELUTTO_TOOL_ENTRY(sqorder)
VELUTTO_TOOL_ENTRY(sqlabel)
VELUTTO_TOOL_ENTRY(sqnotice)
VELUTTO_TOOL_ENTRY(sqroute)
VELUTTO_TOOL_ENTRY(sqswap)
VELUTTO_TOOL_ENTRY(sqsilence)
VELUTTO_TOOL_ENTRY(sqparts)
VELUTTO_TOOL_ENTRY(sqclick)
VELUTTO_TOOL_ENTRY(sqprime)
VELUTTO_TOOL_ENTRY(sqharmony)
VELUTTO_TOOL_ENTRY(sqdump)
VELUTTO_TOOL_ENTRY(sqbuild)

#undef VELUTTO_TOOL_ENTRY

namespace tool {

namespace {
// One row per tool: file structure, text form, karaoke, transforms, analysis.
constexpr ToolInfo kTools[] = {
    {.name = "sqmerge",
     .version = "1.6",
     .main = sqmerge::tool_main,
     .description = "merges the tracks of a format 1 file into one track (format 0)"},
    {.name = "sqsplit",
     .version = "1.3",
     .main = sqsplit::tool_main,
     .description =
         "splits a format 0 file into a tempo track and one track per channel (format 1)"},
    {.name = "sqmend",
     .version = "1.7",
     .main = sqmend::tool_main,
     .description = "checks chunk structure and events and writes a repaired copy"},
    {.name = "sqchain",
     .version = "1.1",
     .main = sqchain::tool_main,
     .description = "concatenates format 0 files to play one after the other (medley)"},
    {.name = "sqclone",
     .version = "1.1",
     .main = sqclone::tool_main,
     .description = "copies a file with changes: chosen tracks, new resolution; lists tracks"},
    {.name = "sqorder",
     .version = "1.2",
     .main = sqorder::tool_main,
     .description = "sorts tracks, or writes a duplicate; lists tracks"},
    {.name = "sqlabel",
     .version = "1.0",
     .main = sqlabel::tool_main,
     .description = "replaces track titles; lists tracks"},
    {.name = "sqnotice",
     .version = "1.1",
     .main = sqnotice::tool_main,
     .description = "shows or adds copyright notices"},
    {.name = "sqdump",
     .version = "1.10",
     .main = sqdump::tool_main,
     .description = "writes a MIDI file as readable text"},
    {.name = "sqbuild",
     .version = "1.9",
     .main = sqbuild::tool_main,
     .description = "compiles the text form into a MIDI file"},
    {.name = "sqlyric",
     .version = "1.2",
     .main = sqlyric::tool_main,
     .description = "converts a karaoke (.kar) file into a MIDI file with lyrics"},
    {.name = "sqsing",
     .version = "1.2",
     .main = sqsing::tool_main,
     .description = "converts a MIDI file with lyrics into karaoke type 1 format"},
    {.name = "sqslice",
     .version = "1.5",
     .main = sqslice::tool_main,
     .description = "copies a part of a song into a new file"},
    {.name = "sqramp",
     .version = "1.4",
     .main = sqramp::tool_main,
     .description = "changes velocities linearly (fade in, fade out)"},
    {.name = "sqshift",
     .version = "1.5",
     .main = sqshift::tool_main,
     .description = "changes notes, velocities or volumes by a given amount"},
    {.name = "sqsweep",
     .version = "1.0",
     .main = sqsweep::tool_main,
     .description = "adds controller changes in a rhythmic way"},
    {.name = "sqloosen",
     .version = "1.0",
     .main = sqloosen::tool_main,
     .description = "humanizes a song by small random errors in timing and velocity"},
    {.name = "sqlength",
     .version = "1.0",
     .main = sqlength::tool_main,
     .description = "stretches note lengths"},
    {.name = "sqcrop",
     .version = "1.2",
     .main = sqcrop::tool_main,
     .description = "removes pauses at the beginning and end of a song"},
    {.name = "sqroute",
     .version = "1.0",
     .main = sqroute::tool_main,
     .description = "maps channel numbers"},
    {.name = "sqswap",
     .version = "1.0",
     .main = sqswap::tool_main,
     .description = "replaces notes and/or their channels"},
    {.name = "sqsilence",
     .version = "1.0",
     .main = sqsilence::tool_main,
     .description = "mutes tracks or channels"},
    {.name = "sqparts",
     .version = "2.0",
     .main = sqparts::tool_main,
     .description = "splits drum instruments or programs into separate tracks"},
    {.name = "sqclick",
     .version = "1.1",
     .main = sqclick::tool_main,
     .description = "inserts a measure that counts in the tempo"},
    {.name = "sqprime",
     .version = "1.2",
     .main = sqprime::tool_main,
     .description = "adds reset system-exclusive events and a setup measure at the beginning"},
    {.name = "sqharmony",
     .version = "1.2",
     .main = sqharmony::tool_main,
     .description = "guesses chords and writes them as text, marker or lyric events"},
};
}  // namespace

// The span refers to the table itself, which has static storage, so it stays valid for the whole
// run. Its rows come in the order written above, from sqmerge to sqharmony.
std::span<const ToolInfo> toolTable() {
    return kTools;
}

// The whole name must agree, case included: "sqs" and "SQMERGE" find nothing, and neither does a
// name with a folder still in front of it.
const ToolInfo* findTool(std::string_view name) {
    // info has to be a reference: the address returned is then that of the row in the table, not
    // of a copy that ends with the loop. Were two rows to share a name, the first would win.
    for (const ToolInfo& info : kTools)
        if (name == info.name) return &info;
    // Null is the only sign of an unknown name, so the result must be tested before use.
    return nullptr;
}

}  // namespace tool
