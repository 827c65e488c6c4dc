// How info and trackinfo print song texts: converted to the terminal's
// encoding from the encoding decided for the song, or one given with
// "-encoding NAME", or as the file's bytes with "-raw".
#pragma once

#include <string>

#include "app/core/text_encoding.h"

namespace cli {

struct TextOutput {
    const app::TextEncoding* encoding = nullptr;  // null: decided from the song's texts
    bool raw = false;
    // What the document shows the texts in: null, the one given, or the bytes.
    const app::TextEncoding* shown() const { return raw ? &app::rawBytes() : encoding; }
};

enum class OptionTaken { No, Yes, Refused };
// Takes "-encoding NAME" or "-raw" at argv[next] and moves next past it;
// Refused, with the message on standard error, for an unknown encoding or
// one without its name.
OptionTaken takeTextOption(int argc, char** argv, int& next, TextOutput& output);

// Prints the text, UTF-8 unless raw, in the encoding of the user's locale.
void printText(const std::string& text, const TextOutput& output);

}  // namespace cli
