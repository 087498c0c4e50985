/*
 * Turns level start and finish events into JSON lines, logging each at once and holding it in
 * memory until flush() appends the batch to the data folder's file. Both render() and the
 * destructor call flush(), so the event methods themselves never touch the file. A failed open
 * sets failed_, and later flushes return immediately.
 */
#include "engine/analytics/analytics.h"

#include <nlohmann/json.hpp>

#include "engine/content/fields.h"
#include "engine/runtime/engine.h"

namespace engine {

Analytics::Analytics(Engine& engine) : engine_(engine) {}

Analytics::~Analytics() {
    // May still use engine_ for the data path and the log, so the engine must outlive this object.
    flush();
}

void Analytics::queue(std::string line) {
    // Logged first, because the push below moves the text out of line.
    engine_.log().info("analytics: " + line);
    pending_.push_back(std::move(line));
}

const char* LevelFinishedResultName(LevelFinishedResult r) {
    switch (r) {
        case LevelFinishedResult::win:
            return "win";
        case LevelFinishedResult::lose:
            return "lose";
        case LevelFinishedResult::manual_restart:
            return "manual_restart";
    }
    return "win";
}

void Analytics::LevelStart(const std::string& levelId, bool measureFrameRate,
                           const std::string& skin, const std::string& gameType) {
    Json j;
    j["event"] = "level_start";
    j["levelId"] = levelId;
    j["measureFrameRate"] = measureFrameRate;
    j["skin"] = skin;
    j["gameType"] = gameType;
    // dump() without an indent escapes line breaks inside strings, which keeps one event on one
    // line.
    queue(j.dump());
}

void Analytics::LevelFinished(const std::string& levelId, LevelFinishedResult result,
                              const std::string& reason, const std::string& enemy,
                              const std::string& gameType) {
    Json j;
    j["event"] = "level_finished";
    j["levelId"] = levelId;
    j["result"] = LevelFinishedResultName(result);
    j["reason"] = reason;
    j["enemy"] = enemy;
    j["gameType"] = gameType;
    queue(j.dump());
}

void Analytics::flush() {
    if (pending_.empty() || failed_) return;
    if (!out_.is_open()) {
        const auto file = std::filesystem::path(engine_.app().dataPath) / "analytics.jsonl";
        // Opened on the first flush that has events, then kept open; append mode preserves earlier
        // runs' lines.
        out_.open(file, std::ios::app);
        if (!out_) {
            // Analytics never stops the game: report once and drop events from then on.
            failed_ = true;
            engine_.log().error("analytics: cannot append to '" + file.string() +
                                "'; events are dropped (check the data folder's permissions)");
            pending_.clear();
            return;
        }
    }
    for (auto& line : pending_) out_ << line << '\n';
    out_.flush();
    pending_.clear();
}

}  // namespace engine
