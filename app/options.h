#pragma once
// The executable's command line.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace app {

struct Options {
    bool headless = false;
    std::optional<long long> frames;
    std::optional<double> seconds;
    std::optional<double> fixedDt;  // default: 1/60 headless, measured in a window
    int width = 540;
    int height = 960;
    std::filesystem::path dataDir;
    std::filesystem::path contentDir;
    std::optional<uint64_t> seed;
    std::filesystem::path logFile;
    std::filesystem::path scriptFile;
    std::filesystem::path dumpFile;
    std::filesystem::path screenshotFile;
};

// Parses argv. Returns the options, or an exit code after printing (help, version, or one
// clear line on stderr for a bad value).
struct ParseResult {
    std::optional<Options> options;
    int exitCode = 0;
};
ParseResult ParseCommandLine(int argc, char** argv);

}  // namespace app
