#pragma once
// One run of the game: builds the engine from the options, loads the boot scene, and loops
// frame by frame (headless or in a window) until a stop condition, then quits cleanly.
#include "app/options.h"

namespace app {

// Returns the process exit code: 0 on a clean run, 1 when the game could not start or a
// scripted step failed (the reason is printed on stderr and written to the log).
int Run(const Options& options);

}  // namespace app
