// The tracks read apart handed to the segments as the song's reading in song
// time hands its events over. There every event that only moves time on is
// overtaken by the next note or meter, whose start lies no earlier: what
// counts of them is the latest behind the song's last note or meter.
#pragma once

#include <span>

#include "analysis/chord_segments.h"
#include "analysis/chord_track_reader.h"

// The items by start, at one tick by track, each track's in arrival order,
// put in that order by threads, each for a run of ticks; then the segments
// moved on to the last time moved on behind them. False, the segments
// untouched, without the memory for it.
bool feedInSongOrder(ChordSegments& segments, std::span<const ChordTrack> tracks, int threads);
