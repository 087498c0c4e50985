#pragma once
// The first-time tutorial's process-wide state: the stage in progress, whether a stage's overlay
// is showing, and one small flag holder per stage. Everything here is static: it survives scene
// loads for the life of the process (the stage itself is also persisted in
// GameSettings.TutorialStage and comes back from the settings when a play scene starts).
// Gameplay code sets a stage's flags when the player does the expected thing; the stage
// presenters read them to move on.
#include <cstdint>

#include "engine/content/fields.h"

namespace game {

class GameState;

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
    // The member's name ("MergeMonsters"), or "Stage(out of range)" for a value outside it.
    static const char* StageName(Stage stage);

    // The stage in progress; TutorialsOver once finished. TwoBuysMonsters at process start.
    static Stage CurrentStage;
    // A stage presenter is showing its overlay.
    static bool StageIsEnable;

    // Moves to the next stage, in memory and in gameState.Settings.TutorialStage; with isSave
    // the settings file is written too. Logs "Change stage on <name>" (info). At TutorialsOver
    // (or past it) only logs the warning "You try set next tutorial stage on last stage.".
    static void SetNextStage(GameState& gameState, bool isSave);

    // Over means any stage past DragAndDropNewCardInDeck (values above 5 included).
    static bool isOver() { return StageIsTutorialOver(CurrentStage); }
    static bool StageIsTutorialOver(Stage stage) { return static_cast<int32_t>(stage) > 4; }
    static bool StageIsTutorialOver(int stage) { return stage > 4; }
    static bool isStage(Stage stage) { return stage == CurrentStage; }
    static void LoadCurrentStage(int currentStage) {
        CurrentStage = static_cast<Stage>(currentStage);
    }

    // ---- per-stage flags: set by the gameplay code of the stage, read by its presenter ----

    // Stage 0: friendly monsters bought onto the board, counted up to two.
    class TwoBuysMonsters {
    public:
        static void AddSpawn() {
            if (_SpawnsCurrentValue < _maxSpawnsValue) ++_SpawnsCurrentValue;
        }
        static int GetSpawnsValue() { return _SpawnsCurrentValue; }
        static int GetMaxSpawnsValue() { return _maxSpawnsValue; }
        static int _maxSpawnsValue;      // 2
        static int _SpawnsCurrentValue;  // 0 at process start
    };

    // Stage 1: two monsters merged.
    class MergeMonsters {
    public:
        static void SetMonstersIsMerged() { _monstersIsMerged = true; }
        static bool isMerged() { return _monstersIsMerged; }
        static bool _monstersIsMerged;
    };

    // Stage 2: a monster dropped on the floor (and whether it was first released too far).
    class DragAndDropMonster {
    public:
        static void SetTryingFarDrop() { _tryDropSoFar = true; }
        static bool isTryDropSoFar() { return _tryDropSoFar; }
        static void SetMonsterIsDropped() { _monsterIsDropped = true; }
        static bool isDropped() { return _monsterIsDropped; }
        static bool _tryDropSoFar;
        static bool _monsterIsDropped;
    };

    // Stage 3: the collection view opened.
    class OpenCollection {
    public:
        static void SetCollectionIsOpened() { _collectionIsOpened = true; }
        static bool isOpened() { return _collectionIsOpened; }
        static bool _collectionIsOpened;
    };

    // Stage 4: the new card taken from the collection into the deck.
    class DragAndDropNewCardInDeck {
    public:
        static void SetPanelIsOpened() { _panelIsOpened = true; }
        static bool PanelIsOpened() { return _panelIsOpened; }
        static void SetCardIsDragged() {
            _cardIsDragged = true;
            _cardIsDroppedBack = false;
        }
        static void SetCardIsDroppedBack() {
            _cardIsDragged = false;
            _cardIsDroppedBack = true;
        }
        static void SetCardIsDroppedInDeck() {
            _cardIsDroppedInDeck = true;
            _cardIsDragged = false;
        }
        static bool isDragged() { return _cardIsDragged; }
        static bool isDroppedBack() { return _cardIsDroppedBack; }
        static bool isDroppedInDeck() { return _cardIsDroppedInDeck; }
        static bool _panelIsOpened;
        static bool _cardIsDragged;
        static bool _cardIsDroppedBack;
        static bool _cardIsDroppedInDeck;
    };

    // The stage, StageIsEnable and every flag holder by name (the snapshot's "tutorial").
    static engine::Json ToJson();
    // Back to the process-start values (tests; the game never resets the tutorial).
    static void ResetForTests();
};

}  // namespace game
