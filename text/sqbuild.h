// What a caller of sqbuild learns besides the output file.
#pragma once

#include <string>

namespace sqbuild {
// "Line %ld at '%s': %s" of the last run's first error; empty without errors.
const std::string& firstError();
}  // namespace sqbuild
