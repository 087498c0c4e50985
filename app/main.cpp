// mergefront: the game's executable. See README.md for the command line.
#include <chrono>
#include <iostream>

#include "app/options.h"
#include "app/run.h"

int main(int argc, char** argv) {
    auto parsed = app::ParseCommandLine(argc, argv);
    if (!parsed.options) return parsed.exitCode;
    return app::Run(*parsed.options);
}
