// Runs a tool in process with a filled argument vector, after logging its
// command line.
#pragma once

#include "app/core/arg_vector.h"

namespace app {

// The tool named by argv[0], through the tool table. Status 1 when there is
// no such tool (its output then does not appear either).
int RunTool(ArgVector& args);

}  // namespace app
