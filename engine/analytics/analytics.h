#pragma once
// The publisher's analytics facade. Each event is one JSON object per line appended to
// <data folder>/analytics.jsonl, and an info line in the log:
//   {"event": "level_start", "levelId": "Level_3", "measureFrameRate": true, "skin": "",
//    "gameType": "Level_03"}
//   {"event": "level_finished", "levelId": "Level_3", "result": "win", "reason": "Level_03",
//    "enemy": "", "gameType": ""}
// Calls only queue the line; the file is appended at the end of the frame (the render stage),
// and whatever is still queued is written when the engine shuts the service down.
#include <fstream>
#include <string>
#include <vector>

#include "engine/runtime/service.h"

namespace engine {

class Engine;

// The SDK's result of a finished level (its integer values are the SDK's own).
enum class LevelFinishedResult { win = 0, lose = 1, manual_restart = 2 };
const char* LevelFinishedResultName(LevelFinishedResult r);

class Analytics : public Service {
public:
    explicit Analytics(Engine& engine);
    ~Analytics() override;

    // levelId: the publisher's level id ("Level_3"); measureFrameRate: whether the SDK should
    // sample the frame rate during the level; skin and gameType: free strings of the caller.
    void LevelStart(const std::string& levelId, bool measureFrameRate, const std::string& skin,
                    const std::string& gameType);
    // reason, enemy and gameType are free strings of the caller.
    void LevelFinished(const std::string& levelId, LevelFinishedResult result,
                       const std::string& reason, const std::string& enemy,
                       const std::string& gameType);

    // Writes the queued lines now.
    void flush();
    void render() override { flush(); }

private:
    void queue(std::string line);
    Engine& engine_;
    std::vector<std::string> pending_;
    std::ofstream out_;
    bool failed_ = false;
};

}  // namespace engine
