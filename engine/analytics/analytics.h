#pragma once
// The publisher's analytics facade. Each event is one JSON object per line appended to
// <data folder>/analytics.jsonl, and an info line in the log:
//   {"event": "level_start", "levelId": 3, "frameRateFlag": 1, "skin": "default", "gameType":
//   "campaign"}
//   {"event": "level_finished", "levelId": 3, "result": "win", "reason": "base_destroyed",
//    "enemy": "Forest", "gameType": "campaign"}
// Calls only queue the line; the file is appended at the end of the frame (the render stage),
// and whatever is still queued is written when the engine shuts the service down.
#include <fstream>
#include <string>
#include <vector>

#include "engine/runtime/service.h"

namespace engine {

class Engine;

class Analytics : public Service {
public:
    explicit Analytics(Engine& engine);
    ~Analytics() override;

    // levelId: the level's number as the game counts it (1-based). frameRateFlag: the frame
    // rate bucket the device ran at (0 low, 1 normal, 2 high). skin: the player's board skin
    // id. gameType: "campaign", "tutorial", ...
    void LevelStart(int levelId, int frameRateFlag, const std::string& skin,
                    const std::string& gameType);
    // result: "win" or "lose"; reason: why it ended ("base_destroyed", "quit", ...); enemy: the
    // opponent's id.
    void LevelFinished(int levelId, const std::string& result, const std::string& reason,
                       const std::string& enemy, const std::string& gameType);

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
