#pragma once
// The executable's command line.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace app {

// Upper bounds of the run-length options: far beyond any real run, small enough that a typo
// of a few extra digits is caught instead of running for ever.
inline constexpr long long kMaxFrames = 1'000'000'000;
inline constexpr double kMaxSeconds = 10'000'000;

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
    // In a window, draw only the frames that screenshot and readability steps take: a scripted
    // picture run then plays as fast as a headless one.
    bool drawOnlyShots = false;
    // Written into the data folder's settings file before the game boots (game/core/
    // start_settings.h): the level to play next (1 and up) and the tutorial stage (0 to 5).
    std::optional<int> startLevel;
    std::optional<int> startStage;
    // Hidden (crash-kill tests): no scene; saves the three files in a loop, printing
    // "saved N" after each completed round N, until killed.
    bool saveStress = false;
};

// Parses argv. Returns the options, or an exit code after printing (help, version, or one
// clear line on stderr for a bad value). Every check that can be made before the run is made
// here: values and their ranges, option pairs that cannot go together, the content folder, and
// that the files to be written at exit can be written.
struct ParseResult {
    std::optional<Options> options;
    int exitCode = 0;
};
ParseResult ParseCommandLine(int argc, char** argv);

// Why `file` cannot be written (its folder is missing or read-only, it is a folder, ...), or
// an empty string when it can. Creates nothing.
std::string WhyNotWritable(const std::filesystem::path& file);

}  // namespace app
