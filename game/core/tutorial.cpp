/*
 * Defines the tutorial's static state and the operations that touch it as a whole: naming a stage,
 * advancing, exporting and resetting. CurrentStage is the value the stage queries compare against,
 * and advancing copies it into the game settings so that it can be saved. The per-stage flags are
 * separate from it: moving to the next stage neither clears them nor changes StageIsEnable.
 */
#include "game/core/tutorial.h"

#include <nlohmann/json.hpp>

#include <string>

#include "engine/runtime/engine.h"
#include "game/core/game_state.h"

namespace game {

// These starting values are repeated in ResetForTests, so a change to one belongs in the other
// too.
Tutorial::Stage Tutorial::CurrentStage = Tutorial::Stage::TwoBuysMonsters;
bool Tutorial::StageIsEnable = false;

// The cap at which AddSpawn stops counting: a third purchase leaves the counter at 2.
int Tutorial::TwoBuysMonsters::_maxSpawnsValue = 2;
int Tutorial::TwoBuysMonsters::_SpawnsCurrentValue = 0;
bool Tutorial::MergeMonsters::_monstersIsMerged = false;
bool Tutorial::DragAndDropMonster::_tryDropSoFar = false;
bool Tutorial::DragAndDropMonster::_monsterIsDropped = false;
bool Tutorial::OpenCollection::_collectionIsOpened = false;
bool Tutorial::DragAndDropNewCardInDeck::_panelIsOpened = false;
bool Tutorial::DragAndDropNewCardInDeck::_cardIsDragged = false;
bool Tutorial::DragAndDropNewCardInDeck::_cardIsDroppedBack = false;
bool Tutorial::DragAndDropNewCardInDeck::_cardIsDroppedInDeck = false;

const char* Tutorial::StageName(Stage stage) {
    switch (stage) {
        case Stage::TwoBuysMonsters:
            return "TwoBuysMonsters";
        case Stage::MergeMonsters:
            return "MergeMonsters";
        case Stage::DragAndDropMonster:
            return "DragAndDropMonster";
        case Stage::OpenCollection:
            return "OpenCollection";
        case Stage::DragAndDropNewCardInDeck:
            return "DragAndDropNewCardInDeck";
        case Stage::TutorialsOver:
            return "TutorialsOver";
    }
    // Reachable because LoadCurrentStage casts a plain integer without a range check; a stored 7
    // ends up here.
    return "Stage(out of range)";
}

void Tutorial::SetNextStage(GameState& gameState, bool isSave) {
    engine::Log& log = gameState.engine().log();
    const int next = static_cast<int>(CurrentStage) + 1;
    // Six is one past TutorialsOver: from stage 4 the next value is 5 and passes, from stage 5 it
    // is 6 and nothing changes. A new stage means raising this limit along with the 4 in
    // StageIsTutorialOver.
    if (next >= 6) {
        log.warning("You try set next tutorial stage on last stage.");
        return;
    }
    CurrentStage = static_cast<Stage>(next);
    // The settings are updated before the save so that the file gets the new stage. Without isSave
    // the change stays in memory until the settings are next saved.
    gameState.Settings.TutorialStage = next;
    if (isSave) gameState.SaveGameSetting();
    log.info(std::string("Change stage on ") + StageName(CurrentStage));
}

// The number is exported beside the name because out-of-range stages all share one name. The
// doubled braces matter: a flag in single braces would become a two-element array instead of an
// object with one member.
engine::Json Tutorial::ToJson() {
    return {
        {"CurrentStage", static_cast<int>(CurrentStage)},
        {"StageName", StageName(CurrentStage)},
        {"StageIsEnable", StageIsEnable},
        {"TwoBuysMonsters",
         {{"_maxSpawnsValue", TwoBuysMonsters::_maxSpawnsValue},
          {"_SpawnsCurrentValue", TwoBuysMonsters::_SpawnsCurrentValue}}},
        {"MergeMonsters", {{"_monstersIsMerged", MergeMonsters::_monstersIsMerged}}},
        {"DragAndDropMonster",
         {{"_tryDropSoFar", DragAndDropMonster::_tryDropSoFar},
          {"_monsterIsDropped", DragAndDropMonster::_monsterIsDropped}}},
        {"OpenCollection", {{"_collectionIsOpened", OpenCollection::_collectionIsOpened}}},
        {"DragAndDropNewCardInDeck",
         {{"_panelIsOpened", DragAndDropNewCardInDeck::_panelIsOpened},
          {"_cardIsDragged", DragAndDropNewCardInDeck::_cardIsDragged},
          {"_cardIsDroppedBack", DragAndDropNewCardInDeck::_cardIsDroppedBack},
          {"_cardIsDroppedInDeck", DragAndDropNewCardInDeck::_cardIsDroppedInDeck}}},
    };
}

// Only the statics go back; a GameState's Settings.TutorialStage keeps its value.
void Tutorial::ResetForTests() {
    CurrentStage = Stage::TwoBuysMonsters;
    StageIsEnable = false;
    TwoBuysMonsters::_maxSpawnsValue = 2;
    TwoBuysMonsters::_SpawnsCurrentValue = 0;
    MergeMonsters::_monstersIsMerged = false;
    DragAndDropMonster::_tryDropSoFar = false;
    DragAndDropMonster::_monsterIsDropped = false;
    OpenCollection::_collectionIsOpened = false;
    DragAndDropNewCardInDeck::_panelIsOpened = false;
    DragAndDropNewCardInDeck::_cardIsDragged = false;
    DragAndDropNewCardInDeck::_cardIsDroppedBack = false;
    DragAndDropNewCardInDeck::_cardIsDroppedInDeck = false;
}

}  // namespace game
