#pragma once
// Starting a data folder at a later level or tutorial stage, for designers and testers, without
// editing save files by hand (the executable's --level and --tutorial-stage): the settings file
// is read (or a new game's settings taken), the asked members are changed and the file is
// written back through the save code, so the game then boots there as if played that far.
//
// A level sets Level, the play scene that level is played in (levels run through the play
// scenes of the build in order and start again at the first after the last) and
// MaxLevelRewardedCard as the wins up to that level raise it from a new game's value. A stage
// sets TutorialStage (5: the tutorial is over); stages 3 and 4, in the hub after the first
// battle's win, also put that win's reward card into the collection when no card of its
// monster is there, so the deck hint has its new card. The deck is left as it is.
#include <optional>
#include <string>

namespace engine {
class Engine;
}

namespace game {

struct StartAt {
    std::optional<int> level;  // 1 and up
    std::optional<int> stage;  // 0 to 5
};

// Writes the settings file of the engine's data folder. Returns an empty string, or the reason
// nothing was written (an unreadable settings file is never replaced: it may be a player's
// progress). Logs what it wrote.
std::string WriteStartSettings(engine::Engine& engine, const StartAt& at);

}  // namespace game
