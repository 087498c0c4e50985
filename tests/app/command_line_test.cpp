// The executable's command line and scripted runs, driven as a user or CI would drive them.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "app/script_player.h"

namespace fs = std::filesystem;

namespace {

struct Result {
    int exitCode;
    std::string err;
};

// Runs the executable through the shell and waits for it, keeping the exit code and stderr and
// dropping stdout. The arguments are pasted in unquoted, so they split at spaces and a path among
// them must contain none.
Result RunExe(const std::string& args) {
    // The process id keeps test processes that run side by side apart. Calls within one process
    // reuse the name, which works because they run one after another and the redirection empties
    // the file first.
    const fs::path errFile =
        fs::temp_directory_path() / ("mf-cli-" + std::to_string(::getpid()) + ".err");
    const std::string cmd =
        std::string(MERGEFRONT_EXE) + " " + args + " >/dev/null 2>" + errFile.string();
    int status = std::system(cmd.c_str());
    std::ifstream in(errFile);
    std::stringstream ss;
    ss << in.rdbuf();
    fs::remove(errFile);
    // system() returns a wait status, not the exit code: on Linux an exit code of 1 arrives as
    // 256, and WEXITSTATUS turns it back into 1.
    return {WEXITSTATUS(status), ss.str()};
}

// Gives a test an empty folder of its own. Whatever an earlier process with the same id left there
// is removed first, since several tests judge a run by which files exist afterwards.
fs::path TempDir(const std::string& name) {
    fs::path d = fs::temp_directory_path() / ("mf-cli-" + name + "-" + std::to_string(::getpid()));
    fs::remove_all(d);
    fs::create_directories(d);
    return d;
}

// The library texts that must never reach a player: our own words name the option instead.
bool HasLibraryText(const std::string& err) {
    // The match is by plain substring and case, so our own messages must also do without these
    // words, "required" among them.
    for (const char* raw : {"Could not convert", "does not exist", "The following argument",
                            "cannot open '", "[json.exception", "required"})
        if (err.find(raw) != std::string::npos) return true;
    return false;
}

TEST(CommandLine, BadValuesGiveOneClearLineAndANonZeroExit) {
    const fs::path data = TempDir("bad");
    const fs::path notContent = TempDir("not-content");
    struct Case {
        std::string args;
        std::string mentions;
    };
    // Where a case mentions just the option, the rest of the wording is free. 18446744073709551616
    // is 2^64, one more than an unsigned 64-bit seed can hold. The data folder case uses /proc
    // because no folder can be created there, even by root. The first screenshot case is the one
    // run without --headless, as the two options exclude each other.
    const Case cases[] = {
        {"--headless --frames abc", "--frames: expected a whole number"},
        {"--headless --frames 1000000000000", "--frames"},
        {"--headless --frames", "--frames: expected a value"},
        {"--headless --seed -1", "--seed: expected a whole number"},
        {"--headless --seed 18446744073709551616", "--seed"},
        {"--headless --dump /no/such/folder/d.json", "--dump: cannot write"},
        {"--screenshot /no/such/folder/s.png", "--screenshot: cannot write"},
        {"--headless --screenshot s.png", "cannot be used with --headless"},
        {"--headless --content " + notContent.string(), "is not a content folder"},
        {"--headless --frames -2", "--frames"},
        {"--headless --seconds x", "--seconds"},
        {"--headless --fixed-dt 0", "--fixed-dt"},
        {"--headless --size 540", "--size"},
        {"--headless --size 10x10", "--size"},
        {"--headless --size 1920x1080", "--size: 1920x1080 is wider than it is tall"},
        {"--headless --script /no/such/script.json", "--script"},
        {"--headless --content /no/such/folder", "--content: there is no folder"},
        {"--headless --data-dir /proc/mergefront-cannot-exist", "data folder"},
        {"--headless --no-such-flag", "no-such-flag"},
        {"--headless --level 0", "--level: expected a level number"},
        {"--headless --tutorial-stage 6", "--tutorial-stage: expected a stage from 0 to 5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        // Cases that name no data folder get the empty one, so a run that got too far would leave
        // traces in it. For "--headless --frames" this puts --data-dir right after --frames, so
        // the case covers an option followed by another option, not by the end of the line.
        Result r = RunExe(c.args + (c.args.find("--data-dir") == std::string::npos
                                        ? " --data-dir " + data.string()
                                        : ""));
        EXPECT_NE(r.exitCode, 0);
        EXPECT_NE(r.err.find(c.mentions), std::string::npos) << r.err;
        // One newline means one line that is also terminated: a usage text or a second message
        // after the first would raise the count.
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        EXPECT_FALSE(HasLibraryText(r.err)) << r.err;
        // Refused before the run: the game never touched the data folder.
        EXPECT_TRUE(fs::is_empty(data)) << r.err;
    }
}

TEST(CommandLine, VersionPrintsTheBuildVersion) {
    // Uses popen instead of RunExe, because the version goes to stdout, which RunExe throws away.
    const std::string cmd = std::string(MERGEFRONT_EXE) + " --version";
    FILE* p = popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::array<char, 128> buf{};
    std::string out;
    while (fgets(buf.data(), buf.size(), p)) out += buf.data();
    EXPECT_EQ(pclose(p), 0);
    // Searching backwards from position 0 can match at the very start alone, which makes this a
    // prefix test.
    EXPECT_EQ(out.rfind("mergefront ", 0), 0u) << out;
}

TEST(CommandLine, HeadlessRunStopsAfterItsFramesAndWritesTheSnapshot) {
    const fs::path data = TempDir("run");
    const fs::path dump = data / "dump.json";
    const fs::path log = data / "log.txt";
    Result r = RunExe("--headless --frames 5 --seed 7 --data-dir " + data.string() + " --dump " +
                      dump.string() + " --log " + log.string());
    // Stops here on failure, since parsing a snapshot that was not written would throw and hide
    // the run's own message.
    ASSERT_EQ(r.exitCode, 0) << r.err;
    std::ifstream in(dump);
    auto j = nlohmann::json::parse(in);
    // A fresh data folder: the boot scene opened the first play scene.
    EXPECT_EQ(j["scene"]["build_index"], 1);
    EXPECT_TRUE(j["scene"]["objects"].is_array());
    EXPECT_TRUE(j["world"]["entities"].is_array());
    // Must hold before the first entry is read below. That entry has to repeat the seed given on
    // the command line, which shows the option reached the run.
    ASSERT_FALSE(j["log"].empty());
    EXPECT_NE(j["log"][0]["text"].get<std::string>().find("seed 7"), std::string::npos);
    std::ifstream logIn(log);
    std::string first;
    std::getline(logIn, first);
    // A log line starts with its level and a tab.
    EXPECT_EQ(first.rfind("info\t", 0), 0u) << first;
}

// Calls the parser directly, without starting the executable, so a refusal here cannot depend on a
// running game.
TEST(ScriptedRun, StepsAreCheckedBeforeTheRunStarts) {
    struct Case {
        std::string json;
        std::string mentions;
    };
    const Case cases[] = {
        {R"([{"wiggle": 3}])", "unknown step 'wiggle'"},
        {R"([{"wait_frames": -1}])", "wait_frames"},
        {R"([{"tap": [1]}])", "a point is"},
        {R"([{"drag": {"from": [0, 0]}}])", "drag takes"},
        {R"({"tap": [1, 2]})", "array of steps"},
        {R"([{"tap": [1, 2], "up": [1, 2]}])", "one key"},
        {R"([{"drag": {"from": [0, 0], "to": [1, 1], "frames": "x"}}])", "drag frames"},
        {R"([{"drag": {"from": [0, 0], "to": [1, 1], "frames": 0}}])", "drag frames"},
        {R"([{"wait_frames": 1e20}])", "whole number of frames from 0 to 1000000000"},
        {R"([{"wait_frames": 18446744073709551615}])", "from 0 to"},
        {R"([{"wait_seconds": 1e300}])", "wait_seconds"},
        {R"([{"tap": [1e40, 0]}])", "a point is"},
        {R"([{"quit": false}])", "quit takes true"},
        {R"([{"dump": "/no/such/folder/d.json"}])", "dump cannot write"},
        {"[{\"tap\": [1, 2]},\n {\"tap\": ]", "not valid JSON (line 2, column"},
        {R"([{"wait_until": "Play"}])", "timeout"},
        {R"([{"wait_until": "Play", "timeout": 0}])", "timeout"},
        {R"([{"wait_until": "Play", "timeout": 1, "frames": 2}])", "'frames' does not belong"},
        {R"([{"repeat": 2, "until": "Win"}])", "steps"},
        {R"([{"repeat": -1, "steps": []}])", "whole number"},
        {R"([{"repeat": 2, "steps": [{"wait_frames": 1}, {"wiggle": 1}]}])",
         "step 1.2: unknown step 'wiggle'"},
        {R"([{"timeout": 3}])", "belongs to a wait_until"},
        {R"([{"resize": [1920]}])", "resize takes [width, height]"},
        {R"([{"resize": [0, 1080]}])", "whole pixels from 1 to 16384"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        try {
            app::ScriptPlayer::Parse(c.json, "t.json");
            // Reached when Parse did not throw. An exception of another type is not caught below
            // and fails the whole test, so errors from the JSON library must arrive as
            // ScriptError.
            ADD_FAILURE() << "accepted";
        } catch (const app::ScriptError& e) {
            EXPECT_NE(std::string(e.what()).find(c.mentions), std::string::npos) << e.what();
            EXPECT_FALSE(HasLibraryText(e.what())) << e.what();
        }
    }
}

// Steps that cannot work in this run are refused before it starts; a failing step fails the
// run once, in one line.
TEST(ScriptedRun, StepsThatCannotWorkInThisRunFailItOnce) {
    struct Case {
        std::string steps;
        std::string mentions;
        // Whether the refusal comes before the game has written its settings file.
        bool beforeTheRun;
    };
    const Case cases[] = {
        {R"([{"screenshot": "s.png"}])", "a screenshot needs a window", true},
        {R"([{"wait_frames": 2}, {"tap": "NoSuchButton"}])",
         "step 2: no active object named 'NoSuchButton'", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.steps);
        const fs::path data = TempDir("steps");
        const fs::path script = data / "s.json";
        // The temporary stream closes at the end of this statement, so the script is complete on
        // disk before the executable reads it.
        std::ofstream(script) << c.steps;
        // The saves folder is a subfolder that does not exist yet, apart from the script, so a
        // settings file in it can come from this run alone.
        Result r = RunExe("--headless --data-dir " + (data / "saves").string() + " --script " +
                          script.string());
        EXPECT_NE(r.exitCode, 0);
        EXPECT_NE(r.err.find(c.mentions), std::string::npos) << r.err;
        // Counts the occurrences by searching again from one character past the last hit; a
        // failure reported both by the step and at exit would give 2.
        size_t times = 0;
        for (size_t at = r.err.find(c.mentions); at != std::string::npos;
             at = r.err.find(c.mentions, at + 1))
            ++times;
        EXPECT_EQ(times, 1u) << r.err;
        // The screenshot case must leave no settings file; the tap case fails at its second step,
        // when the game has already written one.
        EXPECT_EQ(fs::exists(data / "saves" / "Settings.Save"), !c.beforeTheRun);
    }
}

TEST(ScriptedRun, AnUnknownObjectNameFailsTheRunWithItsName) {
    const fs::path data = TempDir("script");
    const fs::path script = data / "s.json";
    std::ofstream(script) << R"([{"wait_frames": 2}, {"tap": "NoSuchButton"}])";
    Result r = RunExe("--headless --data-dir " + data.string() + " --script " + script.string());
    EXPECT_NE(r.exitCode, 0);
    EXPECT_NE(r.err.find("step 2: no active object named 'NoSuchButton'"), std::string::npos)
        << r.err;
}

// A fresh save starts in the first battle; the board's slots are named by their path (the deck
// panel has slots of the same names), and a loop of buys stops as soon as the second monster
// stands on the board, although the gold would pay for more.
TEST(ScriptedRun, PathsWaitsAndALoopThatStopsWhenItsObjectAppears) {
    const fs::path data = TempDir("repeat");
    const fs::path script = data / "s.json";
    const fs::path out = data / "out.json";
    // The raw string closes just after the quote that opens the dump path and resumes at the quote
    // that ends it, so the path lands inside JSON quotes. The loop may make 10 passes, but its
    // "until" object should end it earlier. The frames waited around the drag let the game settle
    // before the snapshot.
    std::ofstream(script) << R"([
        {"wait_until": "BuyCards/BuyCard0", "timeout": 5},
        {"wait_seconds": 3},
        {"repeat": 10, "until": "Board/Slot1/MainMonster", "steps": [
            {"tap": "BuyCards/BuyCard0"},
            {"wait_seconds": 0.5}
        ]},
        {"wait_frames": 2},
        {"drag": {"from": "Board/Slot1", "to": "Board/Slot2", "frames": 5}},
        {"wait_frames": 2},
        {"dump": ")" + out.string() +
                                 R"("},
        {"quit": true}
    ])";
    Result r =
        RunExe("--headless --seed 3 --data-dir " + data.string() + " --script " + script.string());
    ASSERT_EQ(r.exitCode, 0) << r.err;
    std::ifstream in(out);
    const auto j = nlohmann::json::parse(in);
    // Each contains() adds 0 or 1. A loop that missed its stop condition would go on buying and
    // push the count above 2.
    int onBoard = 0;
    for (const auto& e : j["world"]["entities"])
        onBoard += e["components"].contains("OnBoardUnitTag");
    EXPECT_EQ(onBoard, 2);
    // The tutorial's first stage holds the monsters where they are: the drag put it back.
    std::function<const nlohmann::json*(const nlohmann::json&, const std::string&)> find =
        [&](const nlohmann::json& list, const std::string& name) -> const nlohmann::json* {
        // Searches depth first, testing a node before its children. The elements are taken by
        // reference because the returned pointer leads into j and must outlive the loop.
        for (const auto& o : list) {
            if (o["name"] == name) return &o;
            if (const auto* f = find(o["children"], name)) return f;
        }
        return nullptr;
    };
    const auto* board = find(j["scene"]["objects"], "Board");
    ASSERT_TRUE(board);
    // Index 1 is taken as Slot1 and index 2 as Slot2. Had the drag moved the monster, the first
    // would be empty and the second would hold it.
    EXPECT_EQ((*board)["children"][1]["children"].size(), 1u);
    EXPECT_TRUE((*board)["children"][2]["children"].empty());
}

TEST(ScriptedRun, AWaitThatTimesOutFailsTheRunNamingItsObject) {
    const fs::path data = TempDir("waituntil");
    const fs::path script = data / "s.json";
    // The script has no quit step, so the timeout itself has to end the run.
    std::ofstream(script) << R"([{"wait_until": "Board/NoSuchSlot", "timeout": 0.5}])";
    Result r = RunExe("--headless --data-dir " + data.string() + " --script " + script.string());
    EXPECT_NE(r.exitCode, 0);
    EXPECT_NE(r.err.find("step 1: waited"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("'Board/NoSuchSlot'"), std::string::npos) << r.err;
}

TEST(ScriptedRun, DumpStepWritesASnapshotMidRun) {
    const fs::path data = TempDir("dumpstep");
    const fs::path script = data / "s.json";
    const fs::path mid = data / "mid.json";
    // The tap after the dump shows that the script carries on once the snapshot is written, and
    // quit then ends the run with exit code 0.
    std::ofstream(script) << R"([{"wait_seconds": 0.5}, {"dump": ")" + mid.string() +
                                 R"("}, {"tap": [10, 10]}, {"quit": true}])";
    Result r = RunExe("--headless --data-dir " + data.string() + " --script " + script.string());
    ASSERT_EQ(r.exitCode, 0) << r.err;
    ASSERT_TRUE(fs::exists(mid));
    std::ifstream in(mid);
    auto j = nlohmann::json::parse(in);
    EXPECT_TRUE(j.contains("scene"));
}

}  // namespace
