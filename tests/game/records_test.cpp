// Content records and holder scripts: element effect lookup, the card display rules, the fire
// point, the shipped catalogue, and how components read in world dumps.
#include <string>
#include <vector>

#include "ecs/dump.hpp"
#include "ecs/ecs.hpp"
#include "engine/animation/animator.h"
#include "engine/content/assets.h"
#include "engine/content/template.h"
#include "engine/scene/scene.h"
#include "engine/ui/ui.h"
#include "game/battlefield/components.h"
#include "game/combat/components.h"
#include "game/core/components.h"
#include "game/core/records.h"
#include "game/core/scripts.h"
#include "tests/game/fixture.h"
#if __has_include("engine/ui/widgets.h")
#include "engine/ui/widgets.h"
// The widgets header is optional. Without it the image and text checks are compiled out, while the
// icon, face and log checks still run.
#define HAVE_WIDGETS 1
#endif

namespace game::test {
namespace {

// The values 0, 6 and -1 lie outside the five elements and must give the default, so the lookup
// cannot index by an unchecked value. Templates are told apart by address, which is why empty ones
// will do.
TEST(ElementalEffects, EachElementHasItsTemplateAndEverythingElseTheDefault) {
    engine::Template def{engine::Json::object()}, earth{engine::Json::object()},
        air{engine::Json::object()}, dark{engine::Json::object()}, fire{engine::Json::object()},
        water{engine::Json::object()};
    ElementalEffects e{&def, &earth, &air, &dark, &fire, &water};
    const std::vector<std::pair<int, engine::Template*>> cases = {
        {0, &def},  {1, &earth}, {2, &air}, {3, &dark},
        {4, &fire}, {5, &water}, {6, &def}, {-1, &def}};
    for (auto [value, expected] : cases)
        EXPECT_EQ(e.GetElementalEffect(static_cast<ElementalType>(value)), expected) << value;
}

// Puts a CardInfo in a scene with five entries in its element arrays and a holder object for each
// display field, so that UpdateCardInfo has all it needs. The tests then set the card's fields,
// update it and look at the icons, sprites, texts or log.
class CardTest : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        ASSERT_TRUE(engine->loadSceneNow("Empty"));
        auto& scene = *engine->scene();
        auto& root = scene.createObject("Card");
        card = &root.addComponent<CardInfo>();
        // Entry i belongs to element value i + 1, so Earth uses entry 0 and Water entry 4. The
        // icons start active and stay so until an update picks one, which the short-array test
        // relies on.
        for (int i = 0; i < 5; ++i) {
            auto& icon = scene.createObject("Icon" + std::to_string(i), &root.transform());
            card->elementalType.push_back(&icon);
            card->sprites.push_back(&elementSprites[i]);
            card->backgroundSprite.push_back(&backgrounds[i]);
        }
        card->Background = &widget("Background");
        card->Element = &widget("Element");
        card->nameCard = &widget("Name", true);
        card->healthAmount = &widget("Health", true);
        card->damageAmount = &widget("Damage", true);
        card->cost = &widget("Cost", true);
        card->unitImage = &widget("Picture");
    }
    // An object whose image or text widget sits one level down, as cards are built.
    engine::SceneObject& widget(const std::string& name, bool text = false) {
        auto& scene = *engine->scene();
        auto& holder = scene.createObject(name, &card->transform());
        [[maybe_unused]] auto& inner = scene.createObject(name + "Widget", &holder.transform());
#ifdef HAVE_WIDGETS
        if (text)
            inner.addComponent<engine::Text>();
        else
            inner.addComponent<engine::Image>();
#else
        (void)text;
#endif
        return holder;
    }
    std::vector<bool> icons() const {
        std::vector<bool> v;
        for (auto* o : card->elementalType) v.push_back(o->activeSelf());
        return v;
    }
    engine::Sprite elementSprites[5], backgrounds[5];
    CardInfo* card = nullptr;
};

// Whole numbers must come out without decimals, 120 as "120", while 12.5 keeps its fraction.
TEST_F(CardTest, FaceShowsNameStatsAndTheElementIndex) {
    struct Case {
        MonstersID::Value id;
        float health, damage;
        int cost, element;
        CardFace face;
    };
    const std::vector<Case> cases = {
        {MonstersID::Value::Vuvov, 120, 12.5f, 10, 1, {"Vuvov", "120", "12.5", "10"}},
        {MonstersID::Value::Slev, 55, 7, 20, 5, {"Slev", "55", "7", "20"}},
        {MonstersID::Value::Default, 0, 0, 0, 0, {"Default", "0", "0", "0"}},
    };
    for (const Case& c : cases) {
        card->MonsterID = c.id;
        card->Health = c.health;
        card->Damage = c.damage;
        card->Cost = c.cost;
        card->Elemental = static_cast<ElementalType>(c.element);
        const CardFace f = card->Face();
        EXPECT_EQ(f.name, c.face.name);
        EXPECT_EQ(f.health, c.face.health);
        EXPECT_EQ(f.damage, c.face.damage);
        EXPECT_EQ(f.cost, c.face.cost);
        // Values 1 to 5 become array indexes 0 to 4, so Water's 5 gives 4. Other values, such as
        // the 0 of the last case, give -1 for no element.
        EXPECT_EQ(f.element, c.element >= 1 && c.element <= 5 ? c.element - 1 : -1);
    }
}

TEST_F(CardTest, ElementPicksTheIconAndOtherValuesLeaveTheDisplayAlone) {
    card->Elemental = ElementalType::Water;
    card->UpdateCardInfo();
    EXPECT_EQ(icons(), (std::vector<bool>{false, false, false, false, true}));
#ifdef HAVE_WIDGETS
    auto image = [](engine::SceneObject* o) {
        return o->getComponentInChildren<engine::Image>(true)->sprite;
    };
    EXPECT_EQ(image(card->Background), &backgrounds[4]);
    EXPECT_EQ(image(card->Element), &elementSprites[4]);
#endif
    // The second update must switch the old icon off as well as the new one on. It also leaves a
    // state unlike both the initial one and a cleared one, so the loop below can tell that nothing
    // was touched.
    card->Elemental = ElementalType::Earth;
    card->UpdateCardInfo();
    EXPECT_EQ(icons(), (std::vector<bool>{true, false, false, false, false}));

    // 0 and 6 lie just outside the range, and -3 would make a negative index.
    for (int other : {0, 6, -3}) {
        card->Elemental = static_cast<ElementalType>(other);
        card->UpdateCardInfo();
        EXPECT_EQ(icons(), (std::vector<bool>{true, false, false, false, false})) << other;
#ifdef HAVE_WIDGETS
        EXPECT_EQ(image(card->Background), &backgrounds[0]) << other;
#endif
    }
}

#ifdef HAVE_WIDGETS
TEST_F(CardTest, TextsShowTheCardData) {
    card->MonsterID = MonstersID::Value::Tinki;
    card->Health = 35;
    card->Damage = 8.5f;
    card->Cost = 14;
    card->UpdateCardInfo();
    auto text = [](engine::SceneObject* o) {
        return o->getComponentInChildren<engine::Text>(true)->text;
    };
    EXPECT_EQ(text(card->nameCard), "Tinki");
    EXPECT_EQ(text(card->healthAmount), "35");
    EXPECT_EQ(text(card->damageAmount), "8.5");
    EXPECT_EQ(text(card->cost), "14");
}
#endif

// Two sprites are left while the other two arrays keep five entries. The lengths have to be
// checked before the display changes: all five icons are still on afterwards, though their own
// array was complete.
TEST_F(CardTest, ShortElementArraysAreReportedNotRead) {
    card->sprites.resize(2);
    card->Elemental = ElementalType::Fire;
    card->UpdateCardInfo();
    EXPECT_TRUE(logged("CardInfo on 'Card': the element arrays need five entries each"));
    EXPECT_EQ(icons(), (std::vector<bool>{true, true, true, true, true}));
}

// An unset fire point gives null and a logged message with the object's name, so callers must cope
// with null. Once the transform is assigned the same component returns it, so a failed call leaves
// nothing behind.
TEST_F(CardTest, FirePointMissingIsAnErrorNamingTheObject) {
    auto& model = engine->scene()->createObject("TinkiModel");
    auto& fp = model.addComponent<FirePointMB>();
    EXPECT_EQ(fp.GetFirePoint(), nullptr);
    EXPECT_TRUE(
        logged("TinkiModel dont have information about their «FirePoint». Check Inspector."));
    auto& muzzle = engine->scene()->createObject("Muzzle", &model.transform());
    fp._firePointTransform = &muzzle.transform();
    EXPECT_EQ(fp.GetFirePoint(), &muzzle.transform());
}

// The game's own content: the catalogue and the records the play scene names load.
TEST_F(GameFixture, ShippedCatalogueLoads) {
    // Runs on the shipped content directory, so an edit to the data files can make this test fail.
    MakeEngine(MERGEFRONT_CONTENT_DIR);
    auto* catalogue = engine->assets().get<GetMonster>("MonsterCatalogue");
    ASSERT_EQ(catalogue->monster.size(), 5u);
    EXPECT_EQ(catalogue->monster[1]->MonsterID, MonstersID::Value::Vuvov);  // the starting card
    std::vector<int> ids;
    for (auto* m : catalogue->monster) {
        ids.push_back(static_cast<int>(m->MonsterID));
        EXPECT_GT(m->Cost, 0) << m->id();
        EXPECT_GT(m->Health, 0) << m->id();
        EXPECT_EQ(m->VisualAndAnimations.size(), 4u) << m->id();  // one per reachable level
    }
    // Sorted because catalogue order does not matter here, apart from entry 1 checked above.
    // Equality with 1 to 5 rules out a missing id as well as a repeated one.
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids, (std::vector<int>{1, 2, 3, 4, 5}));
    auto* effects = engine->assets().get<EffectsPool>("EffectsPool");
    EXPECT_NE(effects->ElementalEffects.GetElementalEffect(ElementalType::Fire), nullptr);
    EXPECT_NE(effects->MonstersEffects.TinkiThunderbolt, nullptr);
    EXPECT_NE(engine->assets().get<InterfaceConfigs>("InterfaceConfigs"), nullptr);
}

// The play scene builds the effects record's Ready list as it starts (EcsStartup): every shipped
// entry must be an effect the pool can keep, and entries that cannot be built are named.
TEST_F(GameFixture, ReadyEffectsAreBuiltAheadAndBadEntriesAreNamed) {
    MakeEngine(MERGEFRONT_CONTENT_DIR);
    ASSERT_TRUE(engine->loadSceneNow("Boot"));
    engine::Scene& scene = *engine->scene();
    const auto* shipped = engine->assets().get<EffectsPool>("EffectsPool");
    // An empty list would let the loop below pass without checking anything, and Ready[0] is used
    // again in the broken list.
    ASSERT_FALSE(shipped->Ready.empty());
    PrepareReadyEffects(*engine, scene, *shipped);
    EXPECT_EQ(count(engine::LogLevel::Error), 0)
        << ::testing::PrintToString(engine->log().texts(engine::LogLevel::Error));
    for (const ReadyEffect& r : shipped->Ready)
        EXPECT_EQ(scene.parkedCount(*r.Effect), static_cast<size_t>(r.Count)) << r.Effect->id();

    // Stored under a name because the expected message quotes it. With a Camera as its one
    // component, it is a template the pool refuses to keep.
    engine::Template& kept = engine->assets().put(
        "Kept", std::make_unique<engine::Template>(engine::Json::parse(
                    R"({"components": [{"type": "Camera"}]})")));
    EffectsPool broken;
    // One fault per entry: no effect, a good effect with a negative count, and a good count with
    // an effect that cannot be kept. All three are reported from a single call, so a bad entry
    // must not end the walk through the list.
    broken.Ready = {{nullptr, 4}, {shipped->Ready[0].Effect, -1}, {&kept, 2}};
    PrepareReadyEffects(*engine, scene, broken);
    EXPECT_TRUE(logged("Ready[0] names no effect"));
    EXPECT_TRUE(logged("Ready[1] has the count -1"));
    EXPECT_TRUE(logged("Ready[2]: effect 'Kept' cannot be kept ready"));
    EXPECT_EQ(scene.parkedCount(kept), 0u);
}

// Content is read strictly: a value of the wrong kind, a number its field cannot hold and an
// unknown field are refused, naming the field down to the array entry.
TEST(ContentRecords, BadFieldsAreRefusedNamingTheField) {
    struct Case {
        const char* json;
        const char* message;
    };
    // 99999999999 and -3000000000 do not fit in 32 bits, and 1e39 is above the largest float,
    // about 3.4e38. In the list case the empty first entry is accepted, so the message has to name
    // index 1.
    const Case cases[] = {
        {R"({"Cost": 99999999999})", "field 'Cost': 99999999999 is out of range"},
        {R"({"Health": 1e39})", "field 'Health': 1e+39 is out of the float range"},
        {R"({"MonsterID": -3000000000})", "field 'MonsterID': -3000000000 is out of range"},
        {R"({"Damage": "high"})", "field 'Damage': expected a number"},
        {R"({"VisualAndAnimations": [{}, {"Name": "Level_2", "Avatr": null}]})",
         "field 'VisualAndAnimations[1]': unknown field 'Avatr'"},
        {R"({"Sprite": "no_such_sprite"})", "field 'Sprite': asset 'no_such_sprite'"},
    };
    engine::Assets assets(MERGEFRONT_CONTENT_DIR);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        MonsterStorage m;
        engine::RecordLoadContext ctx(assets, "content: record 'monsters/Test'");
        try {
            engine::ReadFields(engine::Json::parse(c.json), m, ctx);
            ADD_FAILURE() << "accepted";
        } catch (const engine::ContentError& e) {
            const std::string what = e.what();
            // A reverse search limited to position 0 matches at the very start or not at all, so
            // this checks that the message opens with the record's name.
            EXPECT_EQ(what.rfind("content: record 'monsters/Test': ", 0), 0u) << what;
            EXPECT_NE(what.find(c.message), std::string::npos) << what;
        }
    }
}

// The card copies carry every field the two records share, whatever fields they gain later:
// a card made from a catalogue entry, and a card shown and read back by its CardInfo.
TEST_F(GameFixture, CardCopiesCarryEverySharedField) {
    engine::Template model(engine::Json::object()), effect(engine::Json::object());
    engine::Sprite sprite;
    // Fields get values of their own rather than defaults, so one that the copy drops shows up.
    // The loop below picks up a field added later, but it needs a value here to tell a copy from a
    // default.
    MonsterStorage m;
    m.Sprite = &sprite;
    m.Cost = 12;
    m.MonsterID = MonstersID::Value::Bable;
    m.Damage = 7.5f;
    m.Health = 80;
    m.MoveSpeed = 2.25f;
    m.VisualAndAnimations = {MonsterVisualAndAnimations{"Level_1", nullptr, nullptr, &model}};
    m.Prefabs = {&effect};
    m.Elemental = ElementalType::Water;

    const UnitData card = CardFromMonster(m);
    const engine::Json from = engine::WriteFields(m), to = engine::WriteFields(card);
    // Walks the monster's fields, not the card's, so what belongs to the card alone is left to the
    // separate checks for 0 below.
    for (auto it = from.begin(); it != from.end(); ++it) EXPECT_EQ(to[it.key()], *it) << it.key();
    EXPECT_EQ(card.Sprite, &sprite);
    EXPECT_EQ(card.Prefabs, m.Prefabs);
    EXPECT_EQ(card.VisualAndAnimations[0].ModelPrefab, &model);
    EXPECT_EQ(card.LevelCard, 0);
    EXPECT_EQ(card.UniqueID, 0);

    ASSERT_TRUE(engine->loadSceneNow("Empty"));
    auto& info = engine->scene()->createObject("Card").addComponent<CardInfo>();
    // CardFromMonster leaves level and id at 0, so they are changed here; otherwise SetData and
    // Data could lose them unnoticed.
    UnitData upgraded = card;
    upgraded.LevelCard = 3;
    upgraded.UniqueID = 41;
    info.SetData(upgraded);
    EXPECT_EQ(engine::WriteFields(info.Data()), engine::WriteFields(upgraded));
}

TEST_F(GameFixture, DumpsNameComponentsAndTheObjectsTheyPointAt) {
    ASSERT_TRUE(engine->loadSceneNow("Empty"));
    auto& unit = engine->scene()->createObject("Vuvov_1");
    ecs::World world;
    // Created first, so it is entities[0] in the dump; the entity made for the spawn event follows
    // as entities[1].
    const ecs::Entity e = world.NewEntity();
    auto& view = world.GetPool<ViewComponent>().Add(e);
    view.EntityNumber = e;
    view.GameObject = &unit;
    view.Transform = &unit.transform();
    world.GetPool<Targetable>().Add(e).EntitysInMeleeZone = {3, 4};
    world.GetPool<UnitTag>().Add(e);
    auto& spawn = world.GetPool<MonsterSpawnEvent>().Add(world.NewEntity());
    // The direction goes in as a quaternion but is dumped as Euler angles in degrees, so the 90
    // about y is read back at index 1, with a tolerance for the conversion. The default-built
    // visual entry supplies the name "Level_" checked last.
    spawn.Invoke({1, 2, 3}, engine::QuatFromEuler({0, 90, 0}), true, 10, 2, 20, 120, 3.5f,
                 ElementalType::Earth, MonstersID::Value::Vuvov, {MonsterVisualAndAnimations{}},
                 nullptr);
    const engine::Json dump = ecs::DumpWorld(world);
    const auto& c = dump["entities"][0]["components"];
    EXPECT_EQ(c["ViewComponent"]["GameObject"], "Vuvov_1");
    EXPECT_EQ(c["ViewComponent"]["Transform"], "Vuvov_1");
    EXPECT_TRUE(c["ViewComponent"]["Model"].is_null());
    EXPECT_EQ(c["Targetable"]["TargetEntity"], -1);
    EXPECT_EQ(c["Targetable"]["EntitysInMeleeZone"], engine::Json::parse("[3, 4]"));
    EXPECT_TRUE(c.contains("UnitTag"));
    const auto& ev = dump["entities"][1]["components"]["MonsterSpawnEvent"];
    EXPECT_EQ(ev["SpawnPoint"], engine::Json::parse("[1.0, 2.0, 3.0]"));
    EXPECT_NEAR(ev["Direction"][1].get<float>(), 90, 1e-3);
    EXPECT_EQ(ev["MonsterID"], 1);
    EXPECT_EQ(ev["VisualAndAnimations"][0]["Name"], "Level_");
}

// TargetObject must turn null by itself once its object is gone; a plain pointer would leave the
// dump reading a name from freed memory.
TEST_F(GameFixture, AReferenceToAFreedObjectDumpsAsNull) {
    ASSERT_TRUE(engine->loadSceneNow("Empty"));
    auto& target = engine->scene()->createObject("Slev_2");
    ecs::World world;
    const ecs::Entity e = world.NewEntity();
    world.GetPool<Targetable>().Add(e).TargetObject = &target;
    // Dumped once while the object lives, so the null below is due to the destruction and not to a
    // field that was never set.
    EXPECT_EQ(ecs::DumpEntity(world, e)["components"]["Targetable"]["TargetObject"], "Slev_2");
    engine->scene()->destroy(target);  // a merge or a death
    engine->frame(1.0f / 60);
    EXPECT_EQ(world.GetPool<Targetable>().Get(e).TargetObject.get(), nullptr);
    EXPECT_TRUE(ecs::DumpEntity(world, e)["components"]["Targetable"]["TargetObject"].is_null());
}

}  // namespace
}  // namespace game::test
