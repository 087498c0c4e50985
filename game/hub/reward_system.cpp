/*
 * Settles pending reward events, giving each win a new card or an upgrade. Run tries the tutorial
 * card, the level card and the upgrade in that order, and a rule that finds no monster to give
 * falls through to the next. New cards pass through Template, NotYetOwned and GiveNewCard and
 * leave as a NewMonster event, while upgrades change the collection and deck directly. An event is
 * deleted once its win is settled; one left in the pool is decided again on the next run.
 */
#include "game/hub/reward_system.h"

#include <fmt/core.h>

#include <stdexcept>

#include "engine/content/assets.h"
#include "engine/runtime/engine.h"
#include "engine/scene/scene.h"
#include "game/core/game_state.h"
#include "game/core/scripts.h"
#include "game/core/tutorial.h"
#include "game/core/ui_nodes.h"

namespace game {

namespace {

// Zero-based, so this is the third entry; with a shorter catalogue Template returns null and the
// win falls through to the level rule.
constexpr int kTutorialRewardTemplate = 2;

// Copies the card fields a reward carries (everything but UniqueID).
void CopyReward(const UnitData& from, UnitData& to) {
    engine::CopyFields(from, to, {"UniqueID"});
}

void CopyReward(const UnitData& from, CardInfo& to) {
    engine::CopyFields(from, to, {"UniqueID"});
}

UnitData* FirstCollectionEntryWith(Collection& c, MonstersID::Value id) {
    for (UnitData& u : c.CollectionUnits)
        if (u.MonsterID == id) return &u;
    return nullptr;
}

UnitData* FirstDeckSlotWith(Deck& d, MonstersID::Value id) {
    for (UnitData& u : d.DeckPlayer)
        if (u.MonsterID == id) return &u;
    return nullptr;
}

bool Owns(GameState& state, MonstersID::Value id) {
    return FirstCollectionEntryWith(state.Collection, id) || FirstDeckSlotWith(state.Deck, id);
}

}  // namespace

const MonsterStorage* RewardSystem::NotYetOwned(const MonsterStorage& preferred) {
    if (!Owns(*state, preferred.MonsterID)) return &preferred;
    // The designated monster is owned already (a save made by hand, or content whose catalogue
    // changed): another monster the player lacks is given instead, so that no monster is ever
    // owned twice, which deck editing relies on. Entries below the designated one come first:
    // those are the ones earlier wins would have given.
    const auto& monsters = state->_monsterStorage->monster;
    // Matched by address, not by id. If nothing matches, at stays -1, the downward loop is skipped
    // and the upward one covers the whole catalogue from 0.
    int at = -1;
    for (size_t i = 0; i < monsters.size(); ++i)
        if (monsters[i] == &preferred) at = static_cast<int>(i);
    // With at = 2 and five entries the order is 1, 0, 3, 4.
    std::vector<int> order;
    for (int i = at - 1; i >= 0; --i) order.push_back(i);
    for (int i = at + 1; i < static_cast<int>(monsters.size()); ++i) order.push_back(i);
    for (int i : order) {
        const MonsterStorage* m = monsters[size_t(i)];
        if (!m || Owns(*state, m->MonsterID)) continue;
        state->engine().log().info(fmt::format(
            "RewardSystem: the new card would be catalogue entry {}, which the player owns "
            "already, so the reward is entry {} instead",
            at, i));
        return m;
    }
    state->engine().log().info(fmt::format(
        "RewardSystem: the new card would be catalogue entry {}, but the player owns every "
        "monster of the catalogue, so the reward is an upgrade",
        at));
    return nullptr;
}

// A null catalogue counts as zero entries, so it ends in the same logged null as a negative index,
// one past the end or a null entry; Run then tries the next rule.
const MonsterStorage* RewardSystem::Template(int index, const char* what) {
    const GetMonster* catalogue = state->_monsterStorage;
    const int count = catalogue ? static_cast<int>(catalogue->monster.size()) : 0;
    const MonsterStorage* m =
        (index >= 0 && index < count) ? catalogue->monster[size_t(index)] : nullptr;
    if (!m)
        state->engine().log().error(fmt::format(
            "RewardSystem: {} names catalogue entry {}, but the monster catalogue "
            "(EcsStartup._monsterStorage) has {} entries; the win gives an upgrade instead",
            what, index, count));
    return m;
}

void RewardSystem::GiveNewCard(CardInfo& rewardCard, const MonsterStorage& monster) {
    UnitData card = CardFromMonster(monster);  // LevelCard 0
    CopyReward(card, rewardCard);
    rewardCard.object().setActive(false);
    // The event points at the scene's card, not at the local copy, which is gone when this
    // returns, so that card has to be filled first.
    newMonsterPool->Add(world->NewEntity()).cardInfo = &rewardCard;
}

void RewardSystem::Run() {
    for (ecs::Entity e : rewards) {
        InterfaceComponent& ui = InterfaceOf(*world, *state);
        SetShown(ui.RewardPanelHolder, true, "InterfaceComponent.RewardPanelHolder");
        SetShown(ui.RewardHolder, true, "InterfaceComponent.RewardHolder");
        engine::Transform& cardNode =
            ChildOf(ui.RewardHolder, 1, "InterfaceComponent.RewardHolder");
        auto* rewardCard = cardNode.object().getComponent<CardInfo>();
        if (!rewardCard) {
            // Deleted before the throw, or the same event would be met and throw again on the next
            // run.
            rewardPool->Del(e);
            throw std::runtime_error(fmt::format(
                "RewardSystem: the reward card '{}' (child 1 of RewardHolder) has no CardInfo; it "
                "should be a \"CollectionCard\"; this win's reward is lost",
                cardNode.object().name()));
        }

        if (Tutorial::isStage(Tutorial::Stage::OpenCollection)) {
            const MonsterStorage* m = Template(kTutorialRewardTemplate, "the tutorial's reward");
            if (m) m = NotYetOwned(*m);
            if (m) {
                GiveNewCard(*rewardCard, *m);
                rewardPool->Del(e);
                // Ends the whole pass, so other pending events wait for the next run.
                return;
            }
        }

        const int level = state->Settings.Level;
        const int templates =
            state->_monsterStorage ? static_cast<int>(state->_monsterStorage->monster.size()) : 0;
        // With 6 monsters the limit is 3 * 6 - 9 = 9, so levels 3, 6 and 9 give a card and 12
        // gives an upgrade. Without a catalogue the limit is -9, which no positive level meets.
        if (level % 3 == 0 && level <= 3 * templates - 9) {
            const MonsterStorage* m =
                Template(state->Settings.MaxLevelRewardedCard, "Settings.MaxLevelRewardedCard");
            if (m) m = NotYetOwned(*m);
            if (m) {
                GiveNewCard(*rewardCard, *m);
                rewardPool->Del(e);
                continue;
            }
        }

        std::vector<UnitData*> candidates;
        for (UnitData& u : state->Collection.CollectionUnits)
            if (!u.empty()) candidates.push_back(&u);
        for (UnitData& u : state->Deck.DeckPlayer)
            if (!u.empty()) candidates.push_back(&u);
        if (candidates.empty()) {
            // Nothing owned to upgrade (the game never empties both): deciding again every
            // frame would change nothing, so this win goes without a reward.
            state->engine().log().warning(
                "RewardSystem: no card in the collection or the deck to upgrade, so this win "
                "gives no reward; the reward is dropped");
            rewardCard->object().setActive(false);
            rewardPool->Del(e);
            continue;
        }
        UnitData* upgraded = FindCardAndUpgrade(candidates);
        // The event stays in the pool. A lone card at level 2 goes to 3 without a gain and ends
        // here; the next run takes it to 4, and 4 % 3 = 1 gives it +1 health.
        if (!upgraded) continue;  // every candidate was set aside: decided again next frame

        // A copy, because upgraded points into the collection or the deck and may be the very
        // entry written below.
        const UnitData u = *upgraded;
        if (UnitData* entry = FirstCollectionEntryWith(state->Collection, u.MonsterID)) {
            CopyReward(u, *entry);
            state->SaveCollection();
        }
        if (UnitData* slot = FirstDeckSlotWith(state->Deck, u.MonsterID)) {
            CopyReward(u, *slot);
            state->SaveDeck();
        }
        CopyReward(u, *rewardCard);
        rewardCard->object().setActive(false);
        rewardPool->Del(e);
    }
}

// The list is taken by value, so striking cards off it leaves the caller's list alone, while the
// cards it points to do change. From level 0 a card gains health at 1, damage at 2 and nothing at
// 3.
UnitData* RewardSystem::FindCardAndUpgrade(std::vector<UnitData*> candidates) {
    while (!candidates.empty()) {
        const int index = state->engine().random().range(0, static_cast<int>(candidates.size()));
        UnitData& card = *candidates[size_t(index)];
        card.LevelCard += 1;
        switch (card.LevelCard % 3) {
            case 1:
                card.Health += 1.0f;
                return &card;
            case 2:
                card.Damage += 1.0f;
                return &card;
            default:
                break;
        }
        // A level step without a gain: the level is kept and the reward goes to another card.
        if (UnitData* entry = FirstCollectionEntryWith(state->Collection, card.MonsterID))
            entry->LevelCard = card.LevelCard;
        if (UnitData* slot = FirstDeckSlotWith(state->Deck, card.MonsterID))
            slot->LevelCard = card.LevelCard;
        // Saved here because Run saves only when a card with a gain comes back; if the list runs
        // out, these levels would otherwise exist in memory only.
        state->SaveCollection();
        state->SaveDeck();
        candidates.erase(candidates.begin() + index);
    }
    return nullptr;
}

}  // namespace game
