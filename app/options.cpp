/*
 * Turns the command line into an Options value, or into an exit code once something has been
 * printed. ParseCommandLine walks the arguments once; an option with a value is looked up in a map
 * of lambdas that check the text and store it. A failed check throws Bad, which one catch turns
 * into a single stderr line and exit code 2. Checks that need the final values, such as the size
 * and the pairs that exclude each other, wait until the walk is over, so the order of the options
 * does not matter for them.
 */
#include "app/options.h"

#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <map>

#include "engine/core/app.h"

#ifndef MERGEFRONT_DEFAULT_CONTENT
// A build can define this to point elsewhere. The fallback is a relative path, so it is looked for
// under the working directory.
#define MERGEFRONT_DEFAULT_CONTENT "content"
#endif

namespace app {

namespace fs = std::filesystem;

// The answer holds for the moment of the call only: nothing is opened or reserved, so a later
// write can still fail and its result has to be checked too.
std::string WhyNotWritable(const fs::path& file) {
    if (file.empty()) return "no file name given";
    // With an error_code these calls return false instead of throwing, so a path that cannot be
    // examined falls through to the later tests.
    std::error_code ec;
    if (fs::is_directory(file, ec)) return "it is a folder";
    if (fs::exists(file, ec)) {
        if (::access(file.c_str(), W_OK) != 0) return "the file is read-only";
        return {};
    }
    // The file does not exist yet, so what counts is whether its folder accepts a new entry. A
    // bare name such as out.json has an empty parent, which stands for the working directory.
    fs::path dir = file.parent_path();
    if (dir.empty()) dir = ".";
    if (!fs::is_directory(dir, ec)) return "there is no folder '" + dir.string() + "'";
    if (::access(dir.c_str(), W_OK) != 0) return "the folder '" + dir.string() + "' is read-only";
    return {};
}

namespace {

const char* kHelp =
    "Mergefront: merge monsters, build your deck, take the enemy towers.\n"
    "Usage: mergefront [options]\n"
    "  --headless          No window and no GPU; the same game logic\n"
    "  --frames N          Stop after N frames\n"
    "  --seconds S         Stop after S seconds of game time\n"
    "  --fixed-dt S        Every frame lasts S seconds (headless default 1/60)\n"
    "  --size WxH          Screen size in pixels (default 540x960)\n"
    "  --data-dir DIR      The game's private data folder (saves); created if missing\n"
    "  --content DIR       The content folder\n"
    "  --seed N            Seed of the random source (default: from the clock)\n"
    "  --log FILE          Write the engine log to FILE: level<TAB>text per line\n"
    "  --script FILE       Run the scripted steps of FILE (JSON)\n"
    "  --dump FILE         At exit, write a JSON snapshot to FILE\n"
    "  --screenshot FILE   At exit, write the last frame to FILE (PNG; needs a window)\n"
    "  --draw-only-shots   In a window, draw only the frames screenshot steps take\n"
    "  --level N           Start the data folder at level N (1 and up): its scene, its rewards\n"
    "  --tutorial-stage N  Start the data folder at tutorial stage N (0 to 4; 5: tutorial over)\n"
    "  --version           Print the version and exit\n"
    "  --help              Print this help and exit\n";

// Carries the text of a failed check to the catch in ParseCommandLine, which adds the program's
// name and the hint about --help.
struct Bad {
    std::string line;
};

// A whole number of digits only (no sign, no exponent) that fits in `max`.
std::optional<unsigned long long> WholeNumber(const std::string& v, unsigned long long max) {
    // The largest 64-bit value, 18446744073709551615, has 20 digits. Longer text is refused even
    // when the extra digits are leading zeros.
    if (v.empty() || v.size() > 20) return std::nullopt;
    for (char c : v)
        if (c < '0' || c > '9') return std::nullopt;
    // strtoull reports a value that is too large only through errno, which it never clears itself.
    // 99999999999999999999 has 20 digits, passes the length test and is caught as ERANGE.
    errno = 0;
    const unsigned long long x = std::strtoull(v.c_str(), nullptr, 10);
    if (errno == ERANGE || x > max) return std::nullopt;
    return x;
}

// The whole text must be used up, so 1.5s is refused, and so are inf and nan, which strtod itself
// accepts.
std::optional<double> Number(const std::string& v) {
    if (v.empty()) return std::nullopt;
    char* end = nullptr;
    errno = 0;
    const double x = std::strtod(v.c_str(), &end);
    if (errno == ERANGE || end != v.c_str() + v.size() || !std::isfinite(x)) return std::nullopt;
    return x;
}

// Names the option in the message, so that with several output files the user sees which one is
// the problem.
void CheckWritable(const char* option, const fs::path& file) {
    const std::string why = WhyNotWritable(file);
    if (!why.empty())
        throw Bad{std::string(option) + ": cannot write '" + file.string() + "': " + why};
}

}  // namespace

// The lambdas hold references to o and size and are called only inside this function. An option
// with a value that is given twice is stored twice, so the last one wins.
ParseResult ParseCommandLine(int argc, char** argv) {
    Options o;
    // Kept as text until all arguments are read; the default then goes through the same parsing as
    // a size the user gives.
    std::string size = "540x960";
    std::map<std::string, std::function<void(const std::string&)>> valued;
    valued["--frames"] = [&](const std::string& v) {
        auto x = WholeNumber(v, kMaxFrames);
        if (!x)
            throw Bad{"--frames: expected a whole number of frames from 0 to " +
                      std::to_string(kMaxFrames) + ", got '" + v + "'"};
        o.frames = static_cast<long long>(*x);
    };
    valued["--seconds"] = [&](const std::string& v) {
        auto x = Number(v);
        if (!x || *x < 0 || *x > kMaxSeconds)
            throw Bad{"--seconds: expected a number of seconds from 0 to 10000000, got '" + v +
                      "'"};
        o.seconds = *x;
    };
    valued["--fixed-dt"] = [&](const std::string& v) {
        auto x = Number(v);
        if (!x || !(*x >= 1e-4 && *x <= 1.0))
            throw Bad{"--fixed-dt: expected seconds per frame between 0.0001 and 1, got '" + v +
                      "'"};
        o.fixedDt = *x;
    };
    valued["--size"] = [&](const std::string& v) { size = v; };
    valued["--data-dir"] = [&](const std::string& v) {
        // Run takes an empty dataDir to mean the default folder, so --data-dir= with nothing after
        // it is refused here instead of silently choosing that folder.
        if (v.empty()) throw Bad{"--data-dir: expected a folder"};
        o.dataDir = v;
    };
    valued["--content"] = [&](const std::string& v) { o.contentDir = v; };
    valued["--seed"] = [&](const std::string& v) {
        auto x = WholeNumber(v, UINT64_MAX);
        if (!x)
            throw Bad{"--seed: expected a whole number from 0 to 18446744073709551615, got '" + v +
                      "'"};
        o.seed = *x;
    };
    valued["--level"] = [&](const std::string& v) {
        auto x = WholeNumber(v, 100000);
        // WholeNumber has no lower bound, so 0 has to be ruled out separately.
        if (!x || *x < 1)
            throw Bad{"--level: expected a level number from 1 to 100000, got '" + v + "'"};
        o.startLevel = static_cast<int>(*x);
    };
    valued["--tutorial-stage"] = [&](const std::string& v) {
        auto x = WholeNumber(v, 5);
        if (!x)
            throw Bad{
                "--tutorial-stage: expected a stage from 0 to 5 (5: the tutorial is over), "
                "got '" +
                v + "'"};
        o.startStage = static_cast<int>(*x);
    };
    // The file names are stored unchecked. Their checks come after the walk, because some depend
    // on --headless, which may stand later on the line.
    valued["--log"] = [&](const std::string& v) { o.logFile = v; };
    valued["--script"] = [&](const std::string& v) { o.scriptFile = v; };
    valued["--dump"] = [&](const std::string& v) { o.dumpFile = v; };
    valued["--screenshot"] = [&](const std::string& v) { o.screenshotFile = v; };

    try {
        for (int i = 1; i < argc; ++i) {
            std::string arg = argv[i];
            std::optional<std::string> value;
            // Splits at the first equals sign, so the value may contain more of them: --log=a=b
            // gives --log and a=b. An argument without the leading dashes stays whole.
            if (const auto eq = arg.find('='); arg.rfind("--", 0) == 0 && eq != std::string::npos) {
                value = arg.substr(eq + 1);
                arg = arg.substr(0, eq);
            }
            // Help and version end the walk at once: what follows them is not looked at, while a
            // bad argument before them has already thrown.
            if (arg == "--help" || arg == "-h") {
                std::cout << kHelp;
                return {std::nullopt, 0};
            }
            if (arg == "--version") {
                std::cout << "mergefront " << engine::Application::BuildVersion() << "\n";
                return {std::nullopt, 0};
            }
            if (arg == "--headless" || arg == "--save-stress" || arg == "--draw-only-shots") {
                if (value) throw Bad{arg + " takes no value"};
                (arg == "--headless"      ? o.headless
                 : arg == "--save-stress" ? o.saveStress
                                          : o.drawOnlyShots) = true;
                continue;
            }
            auto it = valued.find(arg);
            if (it == valued.end()) {
                if (arg.rfind("-", 0) == 0) throw Bad{"unknown option '" + arg + "'"};
                throw Bad{"unexpected argument '" + arg + "' (options start with --)"};
            }
            if (!value) {
                // A next argument that starts with two dashes is taken for another option, so a
                // forgotten value is reported. A value of that form has to be written as
                // --name=value. One with a single dash, such as -5, goes on to the option's own
                // check.
                if (i + 1 >= argc || std::string(argv[i + 1]).rfind("--", 0) == 0)
                    throw Bad{arg + ": expected a value after it"};
                value = argv[++i];
            }
            it->second(*value);
        }

        int w = 0, h = 0;
        // Exactly two fields must be filled. For 540x960px the %c takes the p, the count becomes 3
        // and the size is refused; tail exists only for this.
        char tail = 0;
        if (std::sscanf(size.c_str(), "%dx%d%c", &w, &h, &tail) != 2 || w < 64 || h < 64 ||
            w > 8192 || h > 8192)
            throw Bad{"--size: expected WxH in pixels between 64 and 8192, got '" + size + "'"};
        // The game is laid out for portrait phones: a wider-than-tall size asked for at the
        // start is most likely its two numbers swapped. (A window made wider while the game
        // runs shows it in a portrait column in the middle.)
        if (w > h)
            throw Bad{"--size: " + size +
                      " is wider than it is tall; the game plays in a portrait window, such as " +
                      std::to_string(h) + "x" + std::to_string(w)};
        o.width = w;
        o.height = h;

        // Never read: it selects the overloads that return false instead of throwing, so a path
        // that cannot be examined counts as missing.
        std::error_code ec;
        if (o.contentDir.empty()) {
            o.contentDir = MERGEFRONT_DEFAULT_CONTENT;
        } else if (!fs::is_directory(o.contentDir, ec)) {
            throw Bad{"--content: there is no folder '" + o.contentDir.string() + "'"};
        } else if (!fs::is_regular_file(o.contentDir / "project.json", ec)) {
            throw Bad{"--content: '" + o.contentDir.string() +
                      "' is not a content folder (it has no project.json)"};
        }
        if (!o.scriptFile.empty() && !fs::is_regular_file(o.scriptFile, ec))
            throw Bad{"--script: there is no file '" + o.scriptFile.string() + "'"};
        if (!o.screenshotFile.empty() && o.headless)
            throw Bad{"--screenshot needs a window; it cannot be used with --headless"};
        if (o.drawOnlyShots && o.headless)
            throw Bad{"--draw-only-shots is for a window; headless runs draw nothing anyway"};
        // Found now rather than after the whole run.
        if (!o.dumpFile.empty()) CheckWritable("--dump", o.dumpFile);
        if (!o.screenshotFile.empty()) CheckWritable("--screenshot", o.screenshotFile);
        if (!o.logFile.empty()) CheckWritable("--log", o.logFile);
    } catch (const Bad& bad) {
        // Run also returns 2 for a folder, script or log file it cannot use; 1 is left for
        // failures while the game starts or runs.
        std::cerr << "mergefront: " << bad.line << " (see --help)\n";
        return {std::nullopt, 2};
    }
    return {o, 0};
}

}  // namespace app
