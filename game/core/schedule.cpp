// The game's schedule: which system runs in which group, in run order. A system is listed here
// when it is built; the rows still to come are kept as comments in their places so that each
// lands where the order needs it.
#include "game/core/startup.h"

namespace game {

namespace {

void FixedTime(ecs::Systems& /*s*/) {
    // 1  UnitLookingSystem                      turns fighting units to face their target
}

void GlobalInit(ecs::Systems& /*s*/) {
    // 1  InitBaseDeck                           init: starting card into an empty deck
    // 2  InitInterface                          init: interface entity, layout, mode flags
    // 3  InitInput                              init: input entity
    // 4  InputSystem                            presses into touch and drag events
    // 5  RewardSystem                           RewardComponentEvent: new or upgraded card
    // 6  GetNewMonster                          NewMonster: append to the collection
}

void TutorialGroup(ecs::Systems& /*s*/) {
    // 1  TwoBuysMonsters                        stage 0 presenter
    // 2  MergeMonsters                          stage 1 presenter
    // 3  DragAndDropMonster                     stage 2 presenter
    // 4  OpenCollection                         stage 3 presenter
    // 5  DragAndDropNewCardInDeck               stage 4 presenter
}

void Hub(ecs::Systems& /*s*/) {
    // 1  DragAndDropCardSystem                  card drags between collection and deck
    // 2  DragWaitSystem                         a held press becomes a card drag
}

void Prepared(ecs::Systems& /*s*/) {
    // 1  InitCamera                             init: camera entity
    // 2  InitBoard                              init: board entity
    // 3  InitBase                               init: bases, base registry, first enemy base
    // 4  InitUnits                              init: units placed in the scene
    // 5  DragAndDropUnitSystem                  unit drags, drops, merge requests
    // 6  MergeUnitSystem                        MergeUnitEvent
    // 7  ActivateEnemyBaseEventSystem           ActivateEnemyBaseEvent
    // 8  MonsterSpawnEventSystem                MonsterSpawnEvent
    // 9  PlayableDeckSystem                     PlayableDeckEvent: battle deck and buy cards
    // 10 CameraMoveToBoardSystem                camera to the board, then the fight
    // 11 BoardMoveToScreenSystem                board into view
    // 12 DoBaseSoSmall                          player's base scaled down during the move
}

void Fight(ecs::Systems& /*s*/) {
    // 1  WinEventSystem                         victory
    // 2  LoseEventSystem                        defeat
    // 3  UnitMoveToTargetSystem                 agents towards targets
    // 4  StopUnitSystem                         IsForcedStoppedTag
    // 5  OnOffRunAminationSystem                running animation
    // 6  TargetingSystem                        unit or base targets
    // 7  RetargetOnEnemyInDetectionZoneSystem   retarget to an enemy in the detection zone
    // 8  OnOffAttackUnitSystem                  melee or range attack animations
    // 9  InOutFightUnitSystem                   InFightTag
    // 10 CreateSlevDebuffAuraSystem             Slev aura
    // 11 WorkingSlevDebuffAuraSystem            Slev debuff timers
    // 12 CreateBableProtectionAuraSystem        Bable aura
    // 13 CheckAndDeleteBableProtectSystem       Bable protection timers
    // 14 DamagingEventSystem                    DamagingEvent
    // 15 CreateSparkyExplosionEventSystem       CreateSparkyExplosionEvent
    // 16 MoveTinkiThunderboltEffectSystem       thunderbolt effects
    // 17 CreateTinkiThunderboltEventSystem      CreateTinkiThunderboltEvent
    // 18 SpawnLogicEnemyPlayerSystem            enemy squads
    // 19 DieEventSystem                         DieEvent
    // 20 ResetIsTargetComponentAfterDeath       targeting of dead targets
    // 21 DropGoldEventSystem                    DropGoldEvent
    // 22 GoldAddingTimerSystem                  periodic income
}

}  // namespace

void FillGroup(GroupId group, ecs::Systems& s) {
    switch (group) {
        case GroupId::FixedTime:
            FixedTime(s);
            break;
        case GroupId::GlobalInit:
            GlobalInit(s);
            break;
        case GroupId::Tutorial:
            TutorialGroup(s);
            break;
        case GroupId::Hub:
            Hub(s);
            break;
        case GroupId::Prepared:
            Prepared(s);
            break;
        case GroupId::Fight:
            Fight(s);
            break;
    }
}

}  // namespace game
