// Fuzz inputs as files, for the tools, which take file names: every input is
// written to one file in a private folder of the process first. The readers
// take the bytes themselves.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// The private folder of this fuzzing process (created on first use).
const std::string& fuzzFolder();
// Writes the bytes to "input.mid" in the private folder and returns its path.
std::string writeFuzzInput(const uint8_t* data, size_t size);
// The bytes of a file a run left; empty when there is none.
std::string fileContents(const std::string& path);
