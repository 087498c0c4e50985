/*
 * Takes one run of the game from its options to its exit code. Run first checks the folder, the
 * log file and the script, then builds the engine, installs the services, opens a window or the
 * headless replacement, and loads the boot scene. Each pass of the loop tests the stop conditions,
 * lets the script act, advances the engine by one frame, presents it and lets the script count it.
 * Failures from the loop onwards go through one lambda that records them, so the shutdown at the
 * end is still reached.
 */
#include "app/run.h"

#include <chrono>
#include <fstream>
#include <iostream>

#include "app/save_stress.h"
#include "app/script_player.h"
#include "app/snapshot.h"
#include "app/window_loop.h"
#include "engine/runtime/engine.h"
#include "game/core/start_settings.h"
#include "game/game.h"

namespace app {

namespace {

// Creates the folder with its missing parents, then finds out whether files can be made in it by
// making one. why is set only on failure.
bool CheckWritableFolder(const std::filesystem::path& dir, std::string& why) {
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) {
        why = ec.message();
        return false;
    }
    const auto probe = dir / ".mergefront-write-check";
    {
        // The inner block closes the stream before the file is removed.
        std::ofstream out(probe);
        if (!out) {
            why = "not writable";
            return false;
        }
    }
    // The result is ignored: a check file left behind does not make the folder unusable.
    std::filesystem::remove(probe, ec);
    return true;
}

}  // namespace

int Run(const Options& o) {
    engine::EngineConfig cfg;
    cfg.contentDir = o.contentDir.string();
    cfg.dataDir = o.dataDir.empty() ? engine::Application::DefaultDataPath() : o.dataDir.string();
    cfg.screenWidth = o.width;
    cfg.screenHeight = o.height;
    cfg.logFile = o.logFile.string();
    // The seed is written to the log below, so a run seeded from the clock can be repeated with
    // --seed.
    const uint64_t seed = o.seed.value_or(static_cast<uint64_t>(
        std::chrono::high_resolution_clock::now().time_since_epoch().count()));
    cfg.seed = seed;

    std::string why;
    if (!CheckWritableFolder(cfg.dataDir, why)) {
        std::cerr << "mergefront: data folder '" << cfg.dataDir
                  << "' cannot be used: " << why << " (choose another with --data-dir)\n";
        return 2;
    }
    if (!o.logFile.empty()) {
        // Append mode tests that the file can be opened without wiping what it holds.
        std::ofstream probe(o.logFile, std::ios::app);
        if (!probe) {
            std::cerr << "mergefront: --log: cannot write '" << o.logFile.string() << "'\n";
            return 2;
        }
    }
    // Loaded before the engine is built, so a mistake in the script ends the run before that work
    // starts.
    std::optional<ScriptPlayer> script;
    if (!o.scriptFile.empty()) {
        try {
            script = ScriptPlayer::Load(o.scriptFile);
            // Looks at the top-level steps. One inside a repeat is refused when it is reached, by
            // the callbacks below, which throw without a window.
            if (o.headless)
                for (size_t i = 0; i < script->steps().size(); ++i)
                    if (script->steps()[i].kind == ScriptStep::Kind::Screenshot ||
                        script->steps()[i].kind == ScriptStep::Kind::Readability)
                        throw ScriptError(
                            "script " + o.scriptFile.string() + ": step " +
                            std::to_string(i + 1) + ": a " +
                            (script->steps()[i].kind == ScriptStep::Kind::Screenshot
                                 ? "screenshot"
                                 : "readability report") +
                            " needs a window; run without --headless");
        } catch (const ScriptError& e) {
            std::cerr << "mergefront: " << e.what() << "\n";
            return 2;
        }
    }

    std::unique_ptr<engine::Engine> engine;
    try {
        engine = std::make_unique<engine::Engine>(cfg);
    } catch (const std::exception& e) {
        std::cerr << "mergefront: " << e.what() << "\n";
        return 1;
    }
    engine::Engine& eng = *engine;
    eng.log().info("mergefront " + eng.app().version + ", seed " + std::to_string(seed) +
                   ", data folder " + eng.app().dataPath);
    game::InstallServices(eng);
    // The save loop needs neither a window nor a scene, so it branches off before both.
    if (o.saveStress) return RunSaveStress(eng);

    // Declared after the engine and therefore destroyed before it, while the engine it was opened
    // with still exists.
    std::unique_ptr<WindowLoop> window;
    if (!o.headless) {
        window = WindowLoop::Open(eng, o, why);
        if (!window) {
            std::cerr << "mergefront: cannot open a window: " << why
                      << " (use --headless to run without one)\n";
            return 1;
        }
        if (o.drawOnlyShots) window->drawOnlyShots();
    } else {
        InstallHeadless(eng);
    }

    // After the interface service: the monster catalogue it reads refers to card pictures.
    if (o.startLevel || o.startStage) {
        const std::string failed =
            game::WriteStartSettings(eng, game::StartAt{o.startLevel, o.startStage});
        if (!failed.empty()) {
            std::cerr << "mergefront: " << failed << "\n";
            return 2;
        }
    }

    if (!eng.loadSceneNow(0)) {
        std::cerr << "mergefront: the boot scene could not be loaded; see the log above\n";
        return 1;
    }

    // Changed only by fail, and only from 0 to 1, so a normal stop returns 0.
    int exitCode = 0;
    // One line on stderr and one log entry (kept off the console, which is stderr too).
    auto fail = [&](const std::string& line) {
        std::cerr << "mergefront: " << line << "\n";
        eng.log().setConsole(false);
        eng.log().error(line);
        eng.log().setConsole(true);
        if (!exitCode) exitCode = 1;
    };
    if (script) {
        // A ScriptError thrown by a callback passes through beforeFrame to the loop, which reports
        // it and stops. The callbacks refer to locals of this function, so they must not be called
        // after it returns.
        script->onDump = [&](const std::filesystem::path& f) {
            if (!WriteSnapshot(eng, f))
                throw ScriptError("script: dump step: cannot write '" + f.string() + "'");
        };
        script->onResize = [&](int w, int h) {
            // Headless, the screen is what a window of that size would show.
            if (window)
                window->resize(w, h);
            else
                eng.setWindowSize(w, h);
        };
        script->onReadability = [&](const std::filesystem::path& f) {
            if (!window || !window->readability(f))
                throw ScriptError("script: readability step: cannot write '" + f.string() + "'");
        };
        script->onScreenshot = [&](const std::filesystem::path& f) {
            if (!window || !window->screenshot(f))
                throw ScriptError("script: screenshot step: cannot write '" + f.string() + "'");
        };
    }
    const double headlessDt = o.fixedDt.value_or(1.0 / 60.0);
    // Taken after the scene has loaded, so the loading time does not count towards the first
    // frame.
    auto last = std::chrono::steady_clock::now();
    long long frames = 0;
    // Whatever happens in the loop or in the diagnostics after it, the quit saves run.
    try {
        while (true) {
            // Tested before the frame, so --frames 0 plays none and goes straight to the
            // screenshot and the dump.
            if (o.frames && frames >= *o.frames) break;
            // The allowance absorbs rounding in the summed time: 60 frames of 1/60 may add up to
            // slightly less than 1, and --seconds 1 would then run a 61st.
            if (o.seconds && eng.time().time + 1e-9 >= *o.seconds) break;
            if (eng.app().quitRequested) break;
            if (script && script->quitRequested()) break;
            // Headless, the end of the script ends the run unless a limit was given, which is then
            // played out. In a window the game stays open after the script.
            if (script && script->finished() && o.headless && !o.frames && !o.seconds) break;
            if (window && !window->pumpEvents()) break;
            try {
                // The pointer input has to be in place before eng.frame. A failing step leaves the
                // loop by break, so the screenshot and the dump are still written; other
                // exceptions skip them.
                if (script) script->beforeFrame(eng);
            } catch (const ScriptError& e) {
                fail(e.what());
                break;
            }
            double dt = headlessDt;
            if (window && !o.fixedDt) {
                auto now = std::chrono::steady_clock::now();
                // After a stall of 3 seconds the game moves on by 0.1 and does not jump.
                dt = std::min(0.1, std::chrono::duration<double>(now - last).count());
                last = now;
            }
            eng.frame(static_cast<float>(dt));
            if (window) window->present();
            if (script) script->afterFrame(eng);
            ++frames;
        }
        // fail only records, so the dump is attempted even when the screenshot could not be
        // written.
        if (!o.screenshotFile.empty() && (!window || !window->screenshot(o.screenshotFile)))
            fail("--screenshot: cannot write '" + o.screenshotFile.string() + "'");
        if (!o.dumpFile.empty() && !WriteSnapshot(eng, o.dumpFile))
            fail("--dump: cannot write '" + o.dumpFile.string() + "'");
    } catch (const std::exception& e) {
        fail(std::string("the run stopped: ") + e.what());
    }
    eng.shutdown();
    return exitCode;
}

}  // namespace app
