// A song's texts as the file holds them, and what the document shows of
// them in one encoding: the blocks, the timed items and the track titles.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "app/core/song_facts.h"
#include "app/core/text_encoding.h"

namespace app {

// The bytes of every text of a song, for the decision on its encoding.
std::vector<std::string> textBytes(std::span<const SongText> texts);

// Fills the facts' blocks, items, titles and the karaoke and lyrics flags
// from its texts, each decoded on its own: an item's offset and length are
// those of its decoded text, so the highlight stays on its syllable.
void showTexts(SongFacts& facts, const TextEncoding& encoding);

}  // namespace app
