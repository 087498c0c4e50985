// The game's schedule: which system runs in which group, in run order. A system is listed here
// when it is built; the rows still to come are kept as comments in their places so that each
// lands where the order needs it.
#include "game/abilities/check_and_delete_bable_protect_system.h"
#include "game/abilities/create_bable_protection_aura_system.h"
#include "game/abilities/create_slev_debuff_aura_system.h"
#include "game/abilities/create_sparky_explosion_event_system.h"
#include "game/abilities/create_tinki_thunderbolt_event_system.h"
#include "game/abilities/move_tinki_thunderbolt_effect_system.h"
#include "game/abilities/working_slev_debuff_aura_system.h"
#include "game/battlefield/board_move_to_screen_system.h"
#include "game/battlefield/camera_move_to_board_system.h"
#include "game/battlefield/do_base_so_small.h"
#include "game/battlefield/drag_and_drop_unit_system.h"
#include "game/battlefield/drop_gold_event_system.h"
#include "game/battlefield/gold_adding_timer_system.h"
#include "game/battlefield/init_base.h"
#include "game/battlefield/init_board.h"
#include "game/battlefield/init_camera.h"
#include "game/battlefield/init_input.h"
#include "game/battlefield/init_units.h"
#include "game/battlefield/input_system.h"
#include "game/battlefield/merge_unit_system.h"
#include "game/battlefield/monster_spawn_event_system.h"
#include "game/battlefield/spawn_logic_enemy_player_system.h"
#include "game/combat/activate_enemy_base_event_system.h"
#include "game/combat/damaging_event_system.h"
#include "game/combat/die_event_system.h"
#include "game/combat/in_out_fight_unit_system.h"
#include "game/combat/lose_event_system.h"
#include "game/combat/on_off_attack_unit_system.h"
#include "game/combat/on_off_run_amination_system.h"
#include "game/combat/reset_is_target_component_after_death.h"
#include "game/combat/retarget_on_enemy_in_detection_zone_system.h"
#include "game/combat/stop_unit_system.h"
#include "game/combat/targeting_system.h"
#include "game/combat/unit_looking_system.h"
#include "game/combat/unit_move_to_target_system.h"
#include "game/combat/win_event_system.h"
#include "game/core/startup.h"
#include "game/hub/drag_and_drop_card_system.h"
#include "game/hub/drag_wait_system.h"
#include "game/hub/get_new_monster.h"
#include "game/hub/init_base_deck.h"
#include "game/hub/init_interface.h"
#include "game/hub/playable_deck_system.h"
#include "game/hub/reward_system.h"
#include "game/tutorial/drag_and_drop_monster.h"
#include "game/tutorial/drag_and_drop_new_card_in_deck.h"
#include "game/tutorial/merge_monsters.h"
#include "game/tutorial/open_collection.h"
#include "game/tutorial/two_buys_monsters.h"

namespace game {

namespace {

void FixedTime(ecs::Systems& s) {
    s.Add(new UnitLookingSystem());  // 1 turns fighting units to face their target
}

void GlobalInit(ecs::Systems& s) {
    s.Add(new InitBaseDeck());   // 1  init: starting card into an empty deck
    s.Add(new InitInterface());  // 2  init: interface entity, layout, mode flags
    s.Add(new InitInput());      // 3  init: input entity
    s.Add(new InputSystem());    // 4  presses into touch and drag events
    s.Add(new RewardSystem());   // 5  RewardComponentEvent: new or upgraded card
    s.Add(new GetNewMonster());  // 6  NewMonster: append to the collection
}

void TutorialGroup(ecs::Systems& s) {
    s.Add(new TwoBuysMonsters());           // 1 stage 0 presenter
    s.Add(new MergeMonsters());             // 2 stage 1 presenter
    s.Add(new DragAndDropMonster());        // 3 stage 2 presenter
    s.Add(new OpenCollection());            // 4 stage 3 presenter
    s.Add(new DragAndDropNewCardInDeck());  // 5 stage 4 presenter
}

void Hub(ecs::Systems& s) {
    s.Add(new DragAndDropCardSystem());  // 1  card drags between collection and deck
    s.Add(new DragWaitSystem());         // 2  a held press becomes a card drag
}

void Prepared(ecs::Systems& s) {
    s.Add(new InitCamera());                    // 1 init: camera entity
    s.Add(new InitBoard());                     // 2 init: board entity
    s.Add(new InitBase());                      // 3 init: bases, base registry, first enemy base
    s.Add(new InitUnits());                     // 4 init: units placed in the scene
    s.Add(new DragAndDropUnitSystem());         // 5 unit drags, drops, merge requests
    s.Add(new MergeUnitSystem());               // 6 MergeUnitEvent
    s.Add(new ActivateEnemyBaseEventSystem());  // 7 ActivateEnemyBaseEvent
    s.Add(new MonsterSpawnEventSystem());       // 8 MonsterSpawnEvent
    s.Add(new PlayableDeckSystem());            // 9  PlayableDeckEvent: battle deck and buy cards
    s.Add(new CameraMoveToBoardSystem());       // 10 camera to the board, then the fight
    s.Add(new BoardMoveToScreenSystem());       // 11 board into view
    s.Add(new DoBaseSoSmall());                 // 12 player's base scaled down during the move
}

void Fight(ecs::Systems& s) {
    s.Add(new WinEventSystem());                        // 1  victory
    s.Add(new LoseEventSystem());                       // 2  defeat
    s.Add(new UnitMoveToTargetSystem());                // 3  agents towards targets
    s.Add(new StopUnitSystem());                        // 4  IsForcedStoppedTag
    s.Add(new OnOffRunAminationSystem());               // 5  running animation
    s.Add(new TargetingSystem());                       // 6  unit or base targets
    s.Add(new RetargetOnEnemyInDetectionZoneSystem());  // 7  retarget to the detection zone's first
    s.Add(new OnOffAttackUnitSystem());                 // 8  melee or range attack animations
    s.Add(new InOutFightUnitSystem());                  // 9  InFightTag
    s.Add(new CreateSlevDebuffAuraSystem());            // 10 Slev aura
    s.Add(new WorkingSlevDebuffAuraSystem());           // 11 Slev debuff timers
    s.Add(new CreateBableProtectionAuraSystem());       // 12 Bable aura
    s.Add(new CheckAndDeleteBableProtectSystem());      // 13 Bable protection timers
    s.Add(new DamagingEventSystem());                   // 14 DamagingEvent
    s.Add(new CreateSparkyExplosionEventSystem());      // 15 CreateSparkyExplosionEvent
    s.Add(new MoveTinkiThunderboltEffectSystem());      // 16 thunderbolt effects
    s.Add(new CreateTinkiThunderboltEventSystem());     // 17 CreateTinkiThunderboltEvent
    s.Add(new SpawnLogicEnemyPlayerSystem());           // 18 enemy squads
    s.Add(new DieEventSystem());                        // 19 DieEvent
    s.Add(new ResetIsTargetComponentAfterDeath());  // 20 targeting of dead targets
    s.Add(new DropGoldEventSystem());               // 21 DropGoldEvent
    s.Add(new GoldAddingTimerSystem());  // 22 periodic income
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
