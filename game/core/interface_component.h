#pragma once
// The interface entity's component: every interface reference of a scene.
// References to scene objects, transforms and components are ObjectRefs (they read null once
// the object is freed); a fresh component from Pool::Add has every field zero, false or null
// unless a default is given below.
#include <vector>

#include "ecs/component.hpp"
#include "engine/core/vec.h"
#include "engine/scene/object_ref.h"

namespace engine {
class Canvas;
class SceneObject;
class Transform;
}  // namespace engine

namespace game {

class BuyCardMB;
class CollectionMB;
class MenuMB;
class RewardPanelMB;
class LosePanelMB;
class RewardMB;
class ResourcesMB;
class ProgressMB;
class BiomPanelMB;
class DevelopPanelMB;
class StartDeckForDevelop;

// Every interface reference of a scene, on the interface entity, filled once by InitInterface
// (game/hub/init_interface.h says where each one comes from). Nodes are the transforms of
// interface objects; positions are world positions (screen pixels for widgets) recorded at
// set-up. Fields marked "unused" are kept as declared; nothing reads them.
struct InterfaceComponent {
    engine::ObjectRef<::game::BuyCardMB> BuyCard;               // battle buy panel
    engine::ObjectRef<engine::Transform> HolderCards;           // its node: the battle card slots
    std::vector<engine::ObjectRef<engine::SceneObject>> cards;  // unused, never filled
    std::vector<engine::ObjectRef<engine::SceneObject>> CollectionCards;  // unused, empty
    std::vector<engine::ObjectRef<engine::SceneObject>> DeckCards;        // unused, empty
    engine::ObjectRef<engine::Transform> Hide;                            // menu backdrop (HideMB)
    engine::ObjectRef<engine::Transform> CollectionMenu;    // collection and deck editor root
    engine::ObjectRef<engine::Transform> CollectionHolder;  // the collection's card container
    engine::ObjectRef<engine::Transform> DeckHolder;        // deck panel: the three deck slots
    engine::ObjectRef<engine::Transform> Back;              // back button of the collection view
    engine::ObjectRef<::game::CollectionMB> CollectionManager;
    engine::ObjectRef<::game::MenuMB> MainMenu;
    engine::ObjectRef<::game::RewardPanelMB> RewardPanel;
    engine::ObjectRef<::game::LosePanelMB> LosePanel;
    engine::ObjectRef<::game::RewardMB> Reward;
    engine::ObjectRef<::game::ResourcesMB> Resources;  // shows the two purses
    engine::ObjectRef<::game::ProgressMB> Progress;    // child 0 of its node is the sliding bar
    engine::ObjectRef<::game::BiomPanelMB> BiomPanel;
    engine::ObjectRef<::game::DevelopPanelMB> DevelopPanel;
    engine::ObjectRef<engine::Transform> RewardHolder;  // child 0 reveal effect, child 1 the card
    engine::ObjectRef<engine::Transform> LoseHolder;    // lose panel body
    engine::ObjectRef<engine::Transform> RewardPanelHolder;  // reward panel
    engine::ObjectRef<engine::Transform> MenuHolder;         // main menu
    engine::ObjectRef<engine::Transform> RemoveHolder;       // remove button of the collection view
    engine::ObjectRef<engine::Transform> AttentionHolder;    // "deck is empty" popup
    engine::ObjectRef<engine::Transform> BiomHolder;         // biome panel body
    engine::ObjectRef<engine::Transform> TargetBack;
    engine::ObjectRef<engine::Transform> TargetCollection;
    engine::ObjectRef<engine::Transform> TargetDeck;
    engine::ObjectRef<engine::Transform>
        TargetCollectionButton;  // the object "TargetCollectionName"
    engine::ObjectRef<engine::Transform> TargetPlayButton;
    engine::ObjectRef<engine::Transform> TargetCardPanel;
    engine::ObjectRef<engine::Transform> TargetLoseWin;  // unused (the defeat looks it up by name)
    engine::ObjectRef<engine::Transform> TargetProgressBar;  // the object "TargetProgress"
    engine::ObjectRef<engine::Transform> TargetBiom;
    engine::Vec3 defaultPosCardHolder{0, 0, 0};
    engine::Vec3 defaultPosProgressHolder{0, 0, 0};
    engine::Vec3 defaultPosRemoveButton{0, 0, 0};
    engine::Vec3 defaultPosCollectionButton{0, 0, 0};
    engine::Vec3 defaultPosPlayButton{0, 0, 0};
    engine::Vec3 defaultPosCollection{0, 0, 0};
    engine::Vec3 defaultPosCardPanel{0, 0, 0};  // unused
    engine::Vec3 deafaultPosDeck{0, 0, 0};
    engine::Vec3 deafaultPosBack{0, 0, 0};
    engine::Vec3 deafaultPosBiom{0, 0, 0};
    engine::ObjectRef<::game::StartDeckForDevelop> TempButton;  // unused, never filled
    engine::ObjectRef<engine::Canvas> MainCanvas;               // unused
};
ECS_COMPONENT(InterfaceComponent, BuyCard, HolderCards, cards, CollectionCards, DeckCards, Hide,
              CollectionMenu, CollectionHolder, DeckHolder, Back, CollectionManager, MainMenu,
              RewardPanel, LosePanel, Reward, Resources, Progress, BiomPanel, DevelopPanel,
              RewardHolder, LoseHolder, RewardPanelHolder, MenuHolder, RemoveHolder,
              AttentionHolder, BiomHolder, TargetBack, TargetCollection, TargetDeck,
              TargetCollectionButton, TargetPlayButton, TargetCardPanel, TargetLoseWin,
              TargetProgressBar, TargetBiom, defaultPosCardHolder, defaultPosProgressHolder,
              defaultPosRemoveButton, defaultPosCollectionButton, defaultPosPlayButton,
              defaultPosCollection, defaultPosCardPanel, deafaultPosDeck, deafaultPosBack,
              deafaultPosBiom, TempButton, MainCanvas)

}  // namespace game
