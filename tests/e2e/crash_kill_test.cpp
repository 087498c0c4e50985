// The saves under SIGKILL: the executable saves the three files in a loop (--save-stress) and
// is killed at random moments, again and again on the same data folder. After every kill the
// files must load as the next launch loads them, holding at least the last round the process
// reported complete. MERGEFRONT_KILLS sets the number of kills (default 50; tools/crash_kill.sh
// runs 1,000 and prints the figures for docs/reliability.md).
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <random>
#include <string>
#include <thread>

#include "ecs/ecs.hpp"
#include "engine/runtime/engine.h"
#include "game/core/game_state.h"
#include "game/game.h"
#include "tests/e2e/game_run.h"

namespace {

namespace fs = std::filesystem;

// A running --save-stress process and the read end of its standard output.
struct Child {
    pid_t pid = -1;
    int out = -1;
    std::string text;  // everything read so far

    static Child Spawn(const fs::path& data) {
        int fds[2];
        if (::pipe(fds) != 0) return {};
        Child c;
        c.pid = ::fork();
        if (c.pid == 0) {
            ::dup2(fds[1], STDOUT_FILENO);
            ::close(fds[0]);
            ::close(fds[1]);
            if (FILE* null = std::freopen("/dev/null", "w", stderr)) (void)null;
            ::execl(MERGEFRONT_EXE, MERGEFRONT_EXE, "--headless", "--save-stress", "--data-dir",
                    data.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(fds[1]);
        c.out = fds[0];
        return c;
    }
    // Reads what is there within `ms` milliseconds; false at end of output.
    bool read(int ms) {
        pollfd p{out, POLLIN, 0};
        if (::poll(&p, 1, ms) <= 0) return true;
        char buf[4096];
        const ssize_t n = ::read(out, buf, sizeof buf);
        if (n <= 0) return false;
        text.append(buf, size_t(n));
        return true;
    }
    bool ready() const { return text.find("ready ") != std::string::npos; }
    // The last round reported complete, or 0.
    int lastSaved() const {
        const auto at = text.rfind("saved ");
        if (at == std::string::npos) return 0;
        const auto end = text.find('\n', at);
        if (end == std::string::npos) {
            // The line of the last round was cut: take the one before it.
            const auto before = text.rfind("saved ", at == 0 ? 0 : at - 1);
            return before == std::string::npos || before == at ? 0 : std::atoi(&text[before + 6]);
        }
        return std::atoi(&text[at + 6]);
    }
    void kill() {
        ::kill(pid, SIGKILL);
        int status = 0;
        ::waitpid(pid, &status, 0);
        while (read(0)) {
        }
        ::close(out);
    }
};

int Kills() {
    const char* n = std::getenv("MERGEFRONT_KILLS");
    return n ? std::max(1, std::atoi(n)) : 50;
}

using CrashKill = e2e::GameRun;

TEST_F(CrashKill, EveryKillLeavesTheLastCompletedSaveLoadable) {
    const fs::path data = dir / "data";
    std::mt19937 rng(20261223);
    std::uniform_int_distribution<int> delayUs(0, 25000);
    const int kills = Kills();
    int lastCompleted = 0;  // highest round any process reported complete
    int duringLoad = 0, midRound = 0, restored = 0, rounds = 0;
    for (int k = 0; k < kills; ++k) {
        Child c = Child::Spawn(data);
        ASSERT_GT(c.pid, 0);
        // One kill in five lands while the process loads (and mends) the files; the others
        // while it saves.
        const bool early = k % 5 == 4;
        if (!early)
            for (int waited = 0; !c.ready() && waited < 5000 && c.read(10); waited += 10) {
            }
        std::this_thread::sleep_for(std::chrono::microseconds(delayUs(rng)));
        c.kill();
        duringLoad += !c.ready();
        const int saved = c.lastSaved();
        if (saved) rounds += saved - std::atoi(&c.text[c.text.find("ready ") + 6]);
        lastCompleted = std::max(lastCompleted, saved);

        // The next launch: the three files load (from the file or its backup).
        engine::EngineConfig cfg;
        cfg.contentDir = MERGEFRONT_CONTENT_DIR;
        cfg.dataDir = data;
        cfg.consoleLog = false;
        engine::Engine eng(cfg);
        game::InstallServices(eng);
        ecs::World world;
        game::GameState s(&world, nullptr, nullptr, nullptr, eng);
        SCOPED_TRACE("kill " + std::to_string(k + 1) + ", last completed round " +
                     std::to_string(lastCompleted));
        for (const auto& e : eng.log().entries()) {
            EXPECT_NE(e.level, engine::LogLevel::Error) << e.text;
            restored += e.text.find("restored from its backup") != std::string::npos;
        }
        EXPECT_GE(s.Settings.Level, lastCompleted);
        if (lastCompleted > 0) {
            const int deck = s.Deck.DeckPlayer[0].LevelCard;
            EXPECT_GE(deck, lastCompleted);
            ASSERT_FALSE(s.Collection.CollectionUnits.empty());
            const int collection = s.Collection.CollectionUnits[0].LevelCard;
            EXPECT_GE(collection, lastCompleted);
            EXPECT_EQ(s.Collection.CollectionUnits.size(), size_t(1 + collection % 7));
            midRound += deck != s.Settings.Level || collection != s.Settings.Level;
        }
        if (HasFailure()) break;
    }
    std::cout << "crash-kill: " << kills << " kills (" << duringLoad << " while loading), "
              << rounds << " rounds completed, last round " << lastCompleted << ", " << midRound
              << " kills left a round half-written, " << restored
              << " files restored from a backup, "
              << (HasFailure() ? "SOME PROGRESS LOST" : "nothing lost") << "\n";
    EXPECT_GT(lastCompleted, 0);
}

}  // namespace
