#pragma once
// The interface set-up, run once per scene load (global group, initialisation only, after
// InitBaseDeck and before InitInput). It creates the interface entity, fills its
// InterfaceComponent with every interface node and panel script the game uses, sets the panel
// scripts up, records the rest positions of the nodes that slide, hides what must not show at
// start, adds the tutorial overlay (TutorialComponent), grants the starting gold, and lays the
// screen out for the first tutorial battle (stage TwoBuysMonsters) or for the hub.
//
// Where each reference comes from ("found": the scene's one instance of the script type;
// "named": the active object of that name; child n counts from 0):
//   found      BuyCard, MainMenu, RewardPanel, LosePanel, Reward, Resources, Progress,
//              BiomPanel, DevelopPanel, CollectionManager, MainCanvas; Hide is the HideMB's node
//   named      Back "Back", TargetBack, TargetCollection, TargetDeck, TargetPlayButton,
//              TargetCardPanel, TargetLoseWin, TargetBiom by their own names;
//              TargetCollectionButton "TargetCollectionName", TargetProgressBar "TargetProgress"
//   derived    HolderCards = BuyCard's node; RewardHolder = Reward's node; RewardPanelHolder =
//              RewardPanel's node; LoseHolder = child 0 of LosePanel; AttentionHolder = child 2
//              of MainMenu; BiomHolder = child 0 of BiomPanel; MenuHolder = MainMenu's node;
//              CollectionMenu = CollectionManager's node, DeckHolder its child 0,
//              CollectionHolder child 0 of child 0 of its child 1, RemoveHolder its child 2
// A missing one throws std::runtime_error naming it and the scene; the warning line written
// last names the step that did not complete.
#include "ecs/ecs.hpp"
#include "game/core/interface_component.h"
#include "game/hub/components.h"
#include "game/tutorial/components.h"

namespace game {

class GameState;

class InitInterface : public ecs::System {
public:
    ecs::WorldRef world{this};
    ecs::SharedRef<GameState> state{this};
    ecs::PoolRef<InterfaceComponent> interfacePool{this};
    ecs::PoolRef<TutorialComponent> tutorialPool{this};
    ecs::PoolRef<PlayableDeckEvent> playableDeckPool{this};

    int _startGoldValue = 20;  // the player's gold at the start of every level scene
    int _interfaceEntity = ecs::kNone;

    void Init() override;

    // The first tutorial battle: preparation mode, the battle deck event, the battle panels in
    // and the menu out (card panel and progress bar slide to TargetCardPanel and TargetProgress
    // in 1 s).
    void TutorialStart();

private:
    void FindObjects(InterfaceComponent& ui);
    void InitDeck(InterfaceComponent& ui);
    void InitBiom(InterfaceComponent& ui);
    void RunInitMethods(InterfaceComponent& ui);
    void InitCollections(InterfaceComponent& ui);
    void InitInterfaceDefaultPoses(InterfaceComponent& ui);
    void SetDisableInterfaceElements(InterfaceComponent& ui);
    void InitTutorialsElements();
    void HubLayout(InterfaceComponent& ui);
};

}  // namespace game
