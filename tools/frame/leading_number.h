// Leading decimal digits of a command-line argument.
#pragma once

#include <cstdint>

// Reads the digits at the start of text into value and returns what follows
// them; null when text does not begin with a digit. The value stops growing
// beyond 100000, so that any range check rejects an absurd number.
const char* readLeadingNumber(const char* text, uint32_t& value);
