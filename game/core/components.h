#pragma once
// The components, tags and events of the entity world, with their fields in declared order.
// References to scene objects, transforms and components are ObjectRefs: the scene owns the
// objects, and a reference reads null once its object has been freed (merges and deaths free
// units that others still point at). A fresh component from Pool::Add has every field zero, false
// or null unless a default is given below; event producers rely on that for fields they leave out.
#include <vector>

#include "ecs/ecs.hpp"
#include "engine/core/math.h"
#include "engine/scene/object_ref.h"
#include "game/core/enums.h"
#include "game/core/json_refs.h"
#include "game/core/records.h"

namespace engine {
class Canvas;
}  // namespace engine

namespace game {

class EcsInfoMB;
class HealthbarMB;
class BaseTagMB;
class CardInfo;
class ResourcesMB;
class BuyCardMB;
class CollectionMB;
class MenuMB;
class RewardPanelMB;
class LosePanelMB;
class RewardMB;
class ProgressMB;
class BiomPanelMB;
class DevelopPanelMB;
class StartDeckForDevelop;

// Dumps print nested records the way saves write them; pointers and references to scene
// objects print through json_refs.h.
void to_json(nlohmann::ordered_json& j, const MonsterVisualAndAnimations& v);

// ---- unit state ----

struct ViewComponent {
    int EntityNumber = 0;  // the entity's own id
    engine::ObjectRef<engine::SceneObject> GameObject;
    engine::ObjectRef<engine::SceneObject>
        Model;  // current level's model (a base: its BaseModelMB child)
    engine::ObjectRef<engine::Transform> Transform;
    engine::ObjectRef<::game::EcsInfoMB> EcsInfoMB;  // links the object back to the entity
    std::vector<MonsterVisualAndAnimations> VisualAndAnimations;  // one per level
    engine::ObjectRef<::game::HealthbarMB> HealthBarMB;
};
ECS_COMPONENT(ViewComponent, EntityNumber, GameObject, Model, Transform, EcsInfoMB,
              VisualAndAnimations, HealthBarMB)

struct Animable {
    engine::ObjectRef<engine::Animator> Animator;
};
ECS_COMPONENT(Animable, Animator)

struct PhysicsComponent {
    engine::ObjectRef<engine::Rigidbody> Rigidbody;
};
ECS_COMPONENT(PhysicsComponent, Rigidbody)

struct UnitTag {};
ECS_COMPONENT(UnitTag)

struct Movable {
    engine::ObjectRef<engine::NavMeshAgent> NavMeshAgent;
};
ECS_COMPONENT(Movable, NavMeshAgent)

struct HealthComponent {
    float MaxValue = 0;
    float CurrentValue = 0;
};
ECS_COMPONENT(HealthComponent, MaxValue, CurrentValue)

struct ElementalComponent {
    ElementalType CurrentType = ElementalType::Default;
};
ECS_COMPONENT(ElementalComponent, CurrentType)

struct LevelComponent {
    int Value = 0;  // merge level, 1 and up
};
ECS_COMPONENT(LevelComponent, Value)

struct DamageComponent {
    float Value = 0;  // damage per hit
};
ECS_COMPONENT(DamageComponent, Value)

struct FractionComponent {
    bool isFriendly = false;  // the player's side
};
ECS_COMPONENT(FractionComponent, isFriendly)

struct DroppingGoldComponent {
    int GoldValue = 0;  // paid to the other side when this unit dies
};
ECS_COMPONENT(DroppingGoldComponent, GoldValue)

struct RangeUnitComponent {
    engine::ObjectRef<engine::Transform> FirePoint;  // from the model's FirePointMB
};
ECS_COMPONENT(RangeUnitComponent, FirePoint)

// Monster kind, one per unit.
struct VuvovComponent {};
ECS_COMPONENT(VuvovComponent)
struct TinkiComponent {};
ECS_COMPONENT(TinkiComponent)
struct SparkyComponent {};
ECS_COMPONENT(SparkyComponent)
struct BableComponent {};
ECS_COMPONENT(BableComponent)
struct SlevComponent {};
ECS_COMPONENT(SlevComponent)

// The unit stands on a board slot (bought, not yet on the field).
struct OnBoardUnitTag {};
ECS_COMPONENT(OnBoardUnitTag)

// ---- targeting and fight state ----

struct Targetable {
    engine::ObjectRef<engine::SceneObject> TargetObject;
    int TargetEntity = ecs::kNone;  // none when the component is added
    std::vector<int> EntitysInDetectionZone;
    std::vector<int> EntitysInMeleeZone;
    std::vector<int> EntitysInRangeZone;
    engine::ObjectRef<engine::SceneObject> MeleeZone;
    engine::ObjectRef<engine::SceneObject> RangeZone;
};
ECS_COMPONENT(Targetable, TargetObject, TargetEntity, EntitysInDetectionZone, EntitysInMeleeZone,
              EntitysInRangeZone, MeleeZone, RangeZone)

struct IsTarget {
    std::vector<int> OfEntitys;  // the entities that have this one as their target
};
ECS_COMPONENT(IsTarget, OfEntitys)

struct UntargetableTag {};
ECS_COMPONENT(UntargetableTag)
struct InFightTag {};
ECS_COMPONENT(InFightTag)
struct IsForcedStoppedTag {};
ECS_COMPONENT(IsForcedStoppedTag)
struct DeadTag {};
ECS_COMPONENT(DeadTag)

struct BableProtectionComponent {
    bool isWork = false;
    float ProtectionValue = 0;           // shield amount
    float TimerToClearCurrentValue = 0;  // seconds left
    float TimerToClearMaxValue = 0;      // timer length, seconds
};
ECS_COMPONENT(BableProtectionComponent, isWork, ProtectionValue, TimerToClearCurrentValue,
              TimerToClearMaxValue)

struct SlevAuraDebuff {
    bool isWork = false;
    float CroppedHealthValueBeforeDebuff = 0;  // health taken away by the debuff
    float TimerToClearCurrentValue = 0;
    float TimerToClearMaxValue = 0;
};
ECS_COMPONENT(SlevAuraDebuff, isWork, CroppedHealthValueBeforeDebuff, TimerToClearCurrentValue,
              TimerToClearMaxValue)

struct ExplosionComponent {
    int OwnerEntity = 0;  // the Sparky that exploded
    bool isCausedDamage = false;
};
ECS_COMPONENT(ExplosionComponent, OwnerEntity, isCausedDamage)

// One moving thunderbolt effect, owned by its thunderbolt's list.
struct TinkiThunderboltEffect {
    bool isMoved = false;
    engine::ObjectRef<engine::SceneObject> Object;  // the effect instance
    engine::Vec3 Destination{0, 0, 0};
};
void to_json(nlohmann::ordered_json& j, const TinkiThunderboltEffect& e);

struct ThunderboltComponent {
    bool isCausedDamage = false;
    std::vector<TinkiThunderboltEffect> ThunderboltEffects;
};
ECS_COMPONENT(ThunderboltComponent, isCausedDamage, ThunderboltEffects)

// ---- bases, board, camera, input, interface ----

struct BaseTag {};
ECS_COMPONENT(BaseTag)
// An enemy base that is not active yet.
struct DisabledBaseTag {};
ECS_COMPONENT(DisabledBaseTag)

struct GoldAddingComponent {
    int Modifier = 0;  // from BaseTagMB.GoldAddingModifier
};
ECS_COMPONENT(GoldAddingComponent, Modifier)

struct MonsterSpawner {
    engine::ObjectRef<::game::BaseTagMB> MonsterSpawnerInfo;  // spawn point and squads
    int ActualSquad = 0;  // index of the squad the base buys next
};
ECS_COMPONENT(MonsterSpawner, MonsterSpawnerInfo, ActualSquad)

struct CameraComponent {
    engine::ObjectRef<engine::SceneObject> CameraObject;
    engine::ObjectRef<engine::SceneObject> HolderObject;
    engine::ObjectRef<engine::Transform> CameraTransform;
    engine::ObjectRef<engine::Transform> HolderTransform;
    engine::AnimationCurve* CameraAnimationCurve = nullptr;  // from CameraMB
    engine::ObjectRef<engine::Camera> Camera;
    bool isOnBoard = false;  // the camera has reached the board
};
ECS_COMPONENT(CameraComponent, CameraObject, HolderObject, CameraTransform, HolderTransform,
              CameraAnimationCurve, Camera, isOnBoard)

struct InputComponent {
    engine::ObjectRef<engine::GraphicRaycaster> Raycaster;
    // Pointer data of each interface raycast: the screen point (pixels, origin bottom-left).
    engine::Vec2 PointerEventData{0, 0};
    engine::ObjectRef<engine::EventSystem> EventSystem;
};
ECS_COMPONENT(InputComponent, Raycaster, PointerEventData, EventSystem)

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

struct TutorialComponent {
    engine::ObjectRef<engine::Transform> Panel;    // TutorialPanelMB
    engine::ObjectRef<engine::Transform> Hand;     // TutorialHandMB
    engine::ObjectRef<engine::Transform> Focus;    // TutorialFocusMB
    engine::ObjectRef<engine::Transform> Message;  // TutorialMessageMB
    engine::ObjectRef<engine::RectTransform> MessageRectTransform;
    engine::ObjectRef<engine::Text> MessageText;
};
ECS_COMPONENT(TutorialComponent, Panel, Hand, Focus, Message, MessageRectTransform, MessageText)

// ---- events ----

struct DamagingEvent {
    int UndergoEntity = 0;   // takes the damage
    int DamagingEntity = 0;  // deals it
    float DamageValue = 0;   // explicit amount; 0 when none is given
    // Keeps DamageValue as it is (0 on a fresh event).
    void Invoke(int undergoEntity, int damagingEntity) {
        UndergoEntity = undergoEntity;
        DamagingEntity = damagingEntity;
    }
    void Invoke(int undergoEntity, int damagingEntity, float damageValue) {
        UndergoEntity = undergoEntity;
        DamagingEntity = damagingEntity;
        DamageValue = damageValue;
    }
};
ECS_COMPONENT(DamagingEvent, UndergoEntity, DamagingEntity, DamageValue)

struct DieEvent {
    int DyingEntity = 0;
    bool WithoutGold = false;  // true suppresses the gold drop
    void Invoke(int dyingEntity, bool withoutGold) {
        DyingEntity = dyingEntity;
        WithoutGold = withoutGold;
    }
};
ECS_COMPONENT(DieEvent, DyingEntity, WithoutGold)

struct DropGoldEvent {
    int DropGoldEntity = 0;  // the dead unit whose DroppingGoldComponent is paid out
    void Invoke(int dropGoldEntity) { DropGoldEntity = dropGoldEntity; }
};
ECS_COMPONENT(DropGoldEvent, DropGoldEntity)

struct MonsterSpawnEvent {
    engine::Vec3 SpawnPoint{0, 0, 0};
    engine::Quat Direction{0, 0, 0, 0};  // zero like every fresh event field; producers set it
    bool isFriendly = false;
    int Cost = 0;
    int Level = 0;
    float Damage = 0;
    float Health = 0;
    float MoveSpeed = 0;
    ElementalType Elemental = ElementalType::Default;
    MonstersID::Value MonsterID = MonstersID::Value::Default;
    std::vector<MonsterVisualAndAnimations> VisualAndAnimations;
    engine::ObjectRef<engine::Transform> Holder;  // the board slot of a bought monster
    void Invoke(const engine::Vec3& spawnPoint, const engine::Quat& direction, bool friendly,
                int cost, int level, float damage, float health, float moveSpeed,
                ElementalType elemental, MonstersID::Value monsterID,
                std::vector<MonsterVisualAndAnimations> visualAndAnimations,
                engine::Transform* holder) {
        SpawnPoint = spawnPoint;
        Direction = direction;
        isFriendly = friendly;
        Cost = cost;
        Level = level;
        Damage = damage;
        Health = health;
        MoveSpeed = moveSpeed;
        Elemental = elemental;
        MonsterID = monsterID;
        VisualAndAnimations = std::move(visualAndAnimations);
        Holder = holder;
    }
};
ECS_COMPONENT(MonsterSpawnEvent, SpawnPoint, Direction, isFriendly, Cost, Level, Damage, Health,
              MoveSpeed, Elemental, MonsterID, VisualAndAnimations, Holder)

struct CreateSparkyExplosionEvent {
    int SparkyEntity = 0;
    void Invoke(int sparkyEntity) { SparkyEntity = sparkyEntity; }
};
ECS_COMPONENT(CreateSparkyExplosionEvent, SparkyEntity)

struct CreateTinkiThunderboltEvent {
    int TinkiEntity = 0;
    int TargetEntity = 0;
    void Invoke(int tinkiEntity, int targetEntity) {
        TinkiEntity = tinkiEntity;
        TargetEntity = targetEntity;
    }
};
ECS_COMPONENT(CreateTinkiThunderboltEvent, TinkiEntity, TargetEntity)

// Put on the enemy base entity itself; deleting it leaves the base.
struct ActivateEnemyBaseEvent {};
ECS_COMPONENT(ActivateEnemyBaseEvent)

struct WinEvent {};
ECS_COMPONENT(WinEvent)
struct LoseEvent {};
ECS_COMPONENT(LoseEvent)

struct MergeUnitEvent {
    int EntityfirstUnit = 0;   // the dragged unit
    int EntitysecondUnit = 0;  // the unit it was dropped on
};
ECS_COMPONENT(MergeUnitEvent, EntityfirstUnit, EntitysecondUnit)

struct RewardComponentEvent {};
ECS_COMPONENT(RewardComponentEvent)

struct NewMonster {
    engine::ObjectRef<::game::CardInfo> cardInfo;  // the reward card
};
ECS_COMPONENT(NewMonster, cardInfo)

struct PlayableDeckEvent {};
ECS_COMPONENT(PlayableDeckEvent)

// On the input entity, together with DragAndDropUnitComponent.
struct TouchEvent {};
ECS_COMPONENT(TouchEvent)

struct DragAndDropUnitComponent {
    int entity = 0;  // the dragged unit
    engine::Vec3 defaultPos{0, 0, 0};
    engine::Quat defaultRot{0, 0, 0, 0};
    engine::ObjectRef<engine::Transform> defaultParent;
    engine::ObjectRef<engine::SceneObject> unit;
};
ECS_COMPONENT(DragAndDropUnitComponent, entity, defaultPos, defaultRot, defaultParent, unit)

struct DragWaitEvent {
    engine::ObjectRef<engine::SceneObject> CardObject;
    engine::Vec3 DefaultPos{0, 0, 0};
    engine::ObjectRef<engine::Transform> DefaultParent;
    float timerDrag = 0;  // seconds left before the press becomes a drag
    engine::Vec3 dragPosition{0, 0, 0};
};
ECS_COMPONENT(DragWaitEvent, CardObject, DefaultPos, DefaultParent, timerDrag, dragPosition)

struct DragCardEvent {
    engine::ObjectRef<engine::SceneObject> CardObject;
    engine::Vec3 DefaultPos{0, 0, 0};
    engine::ObjectRef<engine::Transform> DefaultParent;
    float timerDrag = 0;
};
ECS_COMPONENT(DragCardEvent, CardObject, DefaultPos, DefaultParent, timerDrag)

}  // namespace game
