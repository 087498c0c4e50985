// The executable's command line and scripted runs, driven as a user or CI would drive them.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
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

Result RunExe(const std::string& args) {
    const fs::path errFile =
        fs::temp_directory_path() / ("mf-cli-" + std::to_string(::getpid()) + ".err");
    const std::string cmd =
        std::string(MERGEFRONT_EXE) + " " + args + " >/dev/null 2>" + errFile.string();
    int status = std::system(cmd.c_str());
    std::ifstream in(errFile);
    std::stringstream ss;
    ss << in.rdbuf();
    fs::remove(errFile);
    return {WEXITSTATUS(status), ss.str()};
}

fs::path TempDir(const std::string& name) {
    fs::path d = fs::temp_directory_path() / ("mf-cli-" + name + "-" + std::to_string(::getpid()));
    fs::remove_all(d);
    fs::create_directories(d);
    return d;
}

TEST(CommandLine, BadValuesGiveOneClearLineAndANonZeroExit) {
    const fs::path data = TempDir("bad");
    struct Case {
        std::string args;
        std::string mentions;
    };
    const Case cases[] = {
        {"--headless --frames abc", "--frames"},
        {"--headless --frames -2", "--frames"},
        {"--headless --seconds x", "--seconds"},
        {"--headless --fixed-dt 0", "--fixed-dt"},
        {"--headless --size 540", "--size"},
        {"--headless --size 10x10", "--size"},
        {"--headless --script /no/such/script.json", "--script"},
        {"--headless --content /no/such/folder", "--content"},
        {"--headless --data-dir /proc/mergefront-cannot-exist", "data folder"},
        {"--headless --no-such-flag", "no-such-flag"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        Result r = RunExe(c.args + (c.args.find("--data-dir") == std::string::npos
                                        ? " --data-dir " + data.string()
                                        : ""));
        EXPECT_NE(r.exitCode, 0);
        EXPECT_NE(r.err.find(c.mentions), std::string::npos) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    }
}

TEST(CommandLine, VersionPrintsTheBuildVersion) {
    const std::string cmd = std::string(MERGEFRONT_EXE) + " --version";
    FILE* p = popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::array<char, 128> buf{};
    std::string out;
    while (fgets(buf.data(), buf.size(), p)) out += buf.data();
    EXPECT_EQ(pclose(p), 0);
    EXPECT_EQ(out.rfind("mergefront ", 0), 0u) << out;
}

TEST(CommandLine, HeadlessRunStopsAfterItsFramesAndWritesTheSnapshot) {
    const fs::path data = TempDir("run");
    const fs::path dump = data / "dump.json";
    const fs::path log = data / "log.txt";
    Result r = RunExe("--headless --frames 5 --seed 7 --data-dir " + data.string() + " --dump " +
                      dump.string() + " --log " + log.string());
    ASSERT_EQ(r.exitCode, 0) << r.err;
    std::ifstream in(dump);
    auto j = nlohmann::json::parse(in);
    // A fresh data folder: the boot scene opened the first play scene.
    EXPECT_EQ(j["scene"]["build_index"], 1);
    EXPECT_TRUE(j["scene"]["objects"].is_array());
    EXPECT_TRUE(j["world"]["entities"].is_array());
    ASSERT_FALSE(j["log"].empty());
    EXPECT_NE(j["log"][0]["text"].get<std::string>().find("seed 7"), std::string::npos);
    std::ifstream logIn(log);
    std::string first;
    std::getline(logIn, first);
    EXPECT_EQ(first.rfind("info\t", 0), 0u) << first;
}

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
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        try {
            app::ScriptPlayer::Parse(c.json, "t.json");
            ADD_FAILURE() << "accepted";
        } catch (const app::ScriptError& e) {
            EXPECT_NE(std::string(e.what()).find(c.mentions), std::string::npos) << e.what();
        }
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

TEST(ScriptedRun, DumpStepWritesASnapshotMidRun) {
    const fs::path data = TempDir("dumpstep");
    const fs::path script = data / "s.json";
    const fs::path mid = data / "mid.json";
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
