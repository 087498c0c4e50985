#pragma once
// The first-time tutorial's process-wide state: the stage in progress survives scene loads and
// is persisted in GameSettings.TutorialStage. The per-stage flags and stage presenters join
// here with the tutorial's own work.
#include <cstdint>

namespace game {

class Tutorial {
public:
    enum class Stage : int32_t {
        TwoBuysMonsters = 0,
        MergeMonsters = 1,
        DragAndDropMonster = 2,
        OpenCollection = 3,
        DragAndDropNewCardInDeck = 4,
        TutorialsOver = 5,
    };

    // The stage in progress; TutorialsOver once finished. TwoBuysMonsters at process start.
    static Stage CurrentStage;
    // A stage presenter is showing its overlay.
    static bool StageIsEnable;

    // Over means any stage past DragAndDropNewCardInDeck (values above 5 included).
    static bool isOver() { return StageIsTutorialOver(CurrentStage); }
    static bool StageIsTutorialOver(Stage stage) { return static_cast<int32_t>(stage) > 4; }
    static bool StageIsTutorialOver(int stage) { return stage > 4; }
    static bool isStage(Stage stage) { return stage == CurrentStage; }
    static void LoadCurrentStage(int currentStage) {
        CurrentStage = static_cast<Stage>(currentStage);
    }
};

}  // namespace game
