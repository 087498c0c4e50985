// Abilities in a real battle, through the real pointer: a deck of ability monsters against a late
// level whose squads bring every kind, bought and sent down the lane until the battle ends.
// The snapshots must show what the abilities leave behind: shields, debuffs, explosion entities
// and the thunderbolts' log lines.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <ostream>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "game/core/save_files.h"
#include "tests/e2e/scripted_battle.h"

namespace {

using e2e::EntitiesWith;
using e2e::Json;

class AbilitiesInBattle : public e2e::ScriptedBattle {
protected:
    // A card of a catalogue monster, as the deck file stores it.
    static Json Card(const std::string& kind) {
        std::ifstream in(std::string(MERGEFRONT_CONTENT_DIR) + "/records/monsters/" + kind +
                         ".json");
        const Json m = Json::parse(in);
        return {{"LevelCard", 0},
                {"UniqueID", 0},
                {"MonsterID", m["MonsterID"]},
                {"Damage", m["Damage"].get<double>()},
                {"Health", m["Health"].get<double>()},
                {"MoveSpeed", m["MoveSpeed"].get<double>()},
                {"Cost", m["Cost"]},
                {"Sprite", m["Sprite"]},
                {"VisualAndAnimations", m["VisualAndAnimations"]},
                {"Prefabs", m["Prefabs"]},
                {"Elemental", m["Elemental"]}};
    }
    // A player at `level` with this deck (the level is set by the game itself when it starts).
    void startAt(int atLevel, const std::vector<std::string>& deck) {
        level = atLevel;
        Json cards = Json::array();
        for (const std::string& kind : deck) cards.push_back(Card(kind));
        game::WriteSaveFile(dir / "data" / "Deck.Save",
                            game::SaveText(Json{{"DeckPlayer", cards}}));
    }
};

struct DeckRun {
    const char* name;
    int level;
    std::vector<std::string> deck;
    // Kinds the enemy's squads must have sent into this battle (seed 7).
    std::vector<std::string> enemy;
};

// ctest lists the run by its name instead of its bytes.
void PrintTo(const DeckRun& run, std::ostream* os) {
    *os << run.name;
}

constexpr const char* kKinds[] = {"Sparky", "Tinki", "Bable", "Slev", "Vuvov"};

class AbilitiesInBattleRun : public AbilitiesInBattle,
                             public ::testing::WithParamInterface<DeckRun> {};

TEST_P(AbilitiesInBattleRun, EveryAbilityLeavesItsMarkInABattlePlayedToItsEnd) {
    const DeckRun& run = GetParam();
    startAt(run.level, run.deck);
    // Buy from each card in turn as income allows and send every bought monster down the lane,
    // until the battle ends and the defeat panel shows (these levels are too strong to win).
    Json round = Json::array();
    for (int card = 0; card < 3; ++card) {
        round.push_back({{"wait_seconds", 3}});
        round.push_back({{"tap", "BuyCard" + std::to_string(card)}});
        round.push_back({{"wait_frames", 2}});
        round.push_back(
            {{"drag", {{"from", "Board/Slot0"}, {"to", "ForLanding"}, {"frames", 12}}}});
        round.push_back({{"wait_frames", 2}});
    }
    round.push_back({{"dump", path("fight.json")}});
    steps.push_back({{"repeat", 60}, {"until", "LoseBody"}, {"steps", round}});
    wait(1);
    dump("end");
    playBattle();
    ASSERT_FALSE(HasFatalFailure());

    const Json fight = snapshot("fight.json");
    const Json end = snapshot("end.json");
    EXPECT_FALSE(end["state"]["FightSystems"]) << "the battle did not end";

    // Explosions burn as Fire and stay for the whole battle; bolts strike as Air and last as
    // long as their effects show. Each has raised its damage.
    for (const auto& [kind, element, snap] :
         {std::tuple{"ExplosionComponent", 4, &end}, std::tuple{"ThunderboltComponent", 2, &fight}})
        for (const Json* e : EntitiesWith(*snap, kind)) {
            EXPECT_TRUE((*e)["components"][kind]["isCausedDamage"]);
            EXPECT_EQ((*e)["components"]["ElementalComponent"]["CurrentType"], element);
        }
    EXPECT_FALSE(EntitiesWith(end, "ExplosionComponent").empty()) << "no explosion entity";
    // Bolts were chained (each logs what it found), and none is left once the fight is over.
    const auto chained = std::count_if(end["log"].begin(), end["log"].end(), [](const Json& l) {
        return l["text"].get<std::string>().starts_with("Всего найдено:");
    });
    EXPECT_GT(chained, 0) << "no thunderbolt was chained";
    EXPECT_TRUE(EntitiesWith(end, "ThunderboltComponent").empty());
    // Shields and debuffs last 5 s after the last pulse that reached a unit and stay on the
    // dead: one of the two snapshots holds each.
    for (const char* kind : {"BableProtectionComponent", "SlevAuraDebuff"})
        EXPECT_TRUE(!EntitiesWith(fight, kind).empty() || !EntitiesWith(end, kind).empty())
            << "no unit carried a " << kind;

    // Every card of the deck fought on the player's side, and the enemy sent its kinds (the dead
    // stay in the world, so the last snapshot holds everyone who came onto the lane).
    std::set<std::string> ours, theirs;
    for (const Json* e : EntitiesWith(end, "UnitTag")) {
        const Json& c = (*e)["components"];
        for (const char* kind : kKinds)
            if (c.contains(std::string(kind) + "Component"))
                (c["FractionComponent"]["isFriendly"] ? ours : theirs).insert(kind);
    }
    for (const std::string& kind : run.deck)
        EXPECT_TRUE(ours.count(kind)) << "the deck's " << kind << " never fought";
    for (const std::string& kind : run.enemy)
        EXPECT_TRUE(theirs.count(kind)) << "the enemy sent no " << kind;
}

// Between the two decks every kind fights on the player's side (a deck holds three cards); the
// enemy's squads on level 14 bring all five kinds.
INSTANTIATE_TEST_SUITE_P(Decks, AbilitiesInBattleRun,
                         ::testing::Values(DeckRun{"SparkyTinkiBable",
                                                   14,
                                                   {"Sparky", "Tinki", "Bable"},
                                                   {"Sparky", "Tinki", "Bable", "Slev", "Vuvov"}},
                                           DeckRun{"SlevVuvovSparky",
                                                   15,
                                                   {"Slev", "Vuvov", "Sparky"},
                                                   {"Tinki", "Slev", "Bable"}}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
