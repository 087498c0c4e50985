#include "app/options.h"

#include <CLI/CLI.hpp>
#include <cstdio>
#include <iostream>

#include "engine/core/app.h"

#ifndef MERGEFRONT_DEFAULT_CONTENT
#define MERGEFRONT_DEFAULT_CONTENT "content"
#endif

namespace app {

ParseResult ParseCommandLine(int argc, char** argv) {
    CLI::App cli{"Mergefront: merge monsters, build your deck, take the enemy towers."};
    cli.set_version_flag("--version",
                         std::string("mergefront ") + engine::Application::BuildVersion());
    Options o;
    std::string size = "540x960";
    long long frames = 0;
    double seconds = 0, fixedDt = 0;
    unsigned long long seed = 0;
    cli.add_flag("--headless", o.headless, "No window and no GPU; the same game logic");
    auto* framesOpt = cli.add_option("--frames", frames, "Stop after N frames");
    auto* secondsOpt = cli.add_option("--seconds", seconds, "Stop after S seconds of game time");
    auto* dtOpt = cli.add_option("--fixed-dt", fixedDt,
                                 "Every frame lasts S seconds (headless default 1/60)");
    cli.add_option("--size", size, "Screen size in pixels, WxH (default 540x960)");
    cli.add_option("--data-dir", o.dataDir,
                   "The game's private data folder (saves); created if missing");
    cli.add_option("--content", o.contentDir, "The content folder")->check(CLI::ExistingDirectory);
    auto* seedOpt =
        cli.add_option("--seed", seed, "Seed of the random source (default: from the clock)");
    cli.add_option("--log", o.logFile, "Write the engine log to FILE: level<TAB>text per line");
    cli.add_option("--script", o.scriptFile, "Run the scripted steps of FILE (JSON)")
        ->check(CLI::ExistingFile);
    cli.add_option("--dump", o.dumpFile, "At exit, write a JSON snapshot to FILE");
    cli.add_option("--screenshot", o.screenshotFile, "At exit, write the last frame to FILE (PNG)");
    try {
        cli.parse(argc, argv);
    } catch (const CLI::Success& e) {
        return {std::nullopt, cli.exit(e)};
    } catch (const CLI::ParseError& e) {
        std::cerr << "mergefront: " << e.what() << " (see --help)\n";
        return {std::nullopt, 2};
    }
    auto bad = [](const std::string& what) {
        std::cerr << "mergefront: " << what << " (see --help)\n";
        return ParseResult{std::nullopt, 2};
    };
    if (framesOpt->count() && frames < 0)
        return bad("--frames: expected a whole number of frames, 0 or more");
    if (secondsOpt->count() && !(seconds >= 0))
        return bad("--seconds: expected a number of seconds, 0 or more");
    if (dtOpt->count() && !(fixedDt >= 1e-4 && fixedDt <= 1.0))
        return bad("--fixed-dt: expected seconds per frame between 0.0001 and 1");
    if (framesOpt->count()) o.frames = frames;
    if (secondsOpt->count()) o.seconds = seconds;
    if (dtOpt->count()) o.fixedDt = fixedDt;
    if (seedOpt->count()) o.seed = seed;
    int w = 0, h = 0;
    char tail = 0;
    if (std::sscanf(size.c_str(), "%dx%d%c", &w, &h, &tail) != 2 || w < 64 || h < 64 || w > 8192 ||
        h > 8192) {
        std::cerr << "mergefront: --size: expected WxH in pixels between 64 and 8192, got '" << size
                  << "'\n";
        return {std::nullopt, 2};
    }
    o.width = w;
    o.height = h;
    if (o.contentDir.empty()) o.contentDir = MERGEFRONT_DEFAULT_CONTENT;
    return {o, 0};
}

}  // namespace app
