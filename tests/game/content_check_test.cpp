// The content check: every play scene of the build list and every template of content/, loaded
// with the real engine and the game registered, against what the game's code expects of them
// (the nodes, scripts, child indices, tags and names it looks up). A failure lists every problem
// in plain words for designers, naming the scene or template and the node.
//
// The expectations live in the tables below: kInterface (the shared interface canvas),
// kBattlefield (the battle scene's objects) and kCards (the card templates). Add a row to
// extend the check; docs/content.md "## Interface" describes the same nodes for designers.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/animation/animator.h"
#include "engine/content/assets.h"
#include "engine/content/template.h"
#include "engine/navigation/navigation.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/runtime/engine.h"
#include "engine/scene/scene.h"
#include "engine/scene/registry.h"
#include "engine/ui/ui.h"
#include "fixture.h"
#include "game/combat/ecs_info_mb.h"
#include "game/core/records.h"
#include "game/core/scripts.h"
#include "game/game.h"

namespace {

using engine::SceneObject;

// Where an expectation starts looking.
enum class From {
    Script,  // the one object (active or not) carrying the script or component `key`
    Name,    // the one ACTIVE object named `key` (the code looks it up by name at set-up)
    Tag,     // the first active object tagged `key`
    Root,    // the template's root (card templates)
};

// One row of a table: find the anchor object, follow the child indices down from it, then test the
// node reached. For example, MenuMB with {0, 0} means the first child of the first child of the
// object carrying MenuMB, which must have a Button.
struct Expect {
    From from;
    const char* key;
    const char* anchorRole;  // what the anchor is, in designers' words
    std::vector<int> child;  // child indices below the anchor ({} is the anchor itself)
    // An empty role keeps the anchor's own description in the messages, which suits rows that only
    // ask for the anchor to exist.
    const char* role;        // what the node at the end is
    // What that node must carry (null / empty: nothing).
    const char* component = nullptr;  // a component or script type
    // Tag and name are compared exactly, and null skips the comparison.
    const char* tag = nullptr;
    const char* name = nullptr;
    bool noChildren = false;            // code puts card widgets into it
    // Read only when `component` is given too, since the names are looked up among that
    // component's written fields.
    std::vector<const char*> fields{};  // fields of `component` that must be set
    const char* underScript = nullptr;  // the node must lie on or below the object carrying this
    bool hasParent = false;
};

// Child indices are positions, so reordering nodes in a scene breaks rows just as removing them
// does. The row with {1, 0, 0} goes from the CollectionMB object to its second child, then to the
// first child twice, and expects a node named "Cards" there.
const std::vector<Expect> kInterface = {
    // The scripts the interface set-up finds, one each.
    {From::Script,
     "Canvas",
     "the interface canvas",
     {},
     "the interface canvas",
     "GraphicRaycaster"},
    {From::Script, "EventSystem", "the UI event system", {}, "the UI event system"},
    {From::Script, "HideMB", "the menu backdrop", {}, "the menu backdrop", "Image"},
    {From::Script, "BuyCardMB", "the battle card panel", {}, "the battle card panel"},
    {From::Script,
     "BuyCardMB",
     "the battle card panel",
     {0},
     "battle card slot 1",
     "Button",
     nullptr,
     nullptr,
     true},
    {From::Script,
     "BuyCardMB",
     "the battle card panel",
     {1},
     "battle card slot 2",
     "Button",
     nullptr,
     nullptr,
     true},
    {From::Script,
     "BuyCardMB",
     "the battle card panel",
     {2},
     "battle card slot 3",
     "Button",
     nullptr,
     nullptr,
     true},
    {From::Script, "MenuMB", "the MenuMB object", {0}, "the play button's holder"},
    {From::Script, "MenuMB", "the MenuMB object", {0, 0}, "the play button", "Button"},
    {From::Script, "MenuMB", "the MenuMB object", {1}, "the collection button", "Button"},
    {From::Script, "MenuMB", "the MenuMB object", {2}, "the attention popup"},
    {From::Script,
     "CollectionMB",
     "the CollectionMB object",
     {0},
     "the deck panel",
     "Image",
     "Deck"},
    {From::Script,
     "CollectionMB",
     "the CollectionMB object",
     {0, 0},
     "deck slot 1",
     "CardInfo",
     "Holder",
     nullptr,
     true},
    {From::Script,
     "CollectionMB",
     "the CollectionMB object",
     {0, 1},
     "deck slot 2",
     "CardInfo",
     "Holder",
     nullptr,
     true},
    {From::Script,
     "CollectionMB",
     "the CollectionMB object",
     {0, 2},
     "deck slot 3",
     "CardInfo",
     "Holder",
     nullptr,
     true},
    {From::Script,
     "CollectionMB",
     "the CollectionMB object",
     {1},
     "the collection panel (the drop zone, its image is the collection background)",
     "Image",
     "Collection"},
    {From::Script,
     "CollectionMB",
     "the CollectionMB object",
     {1, 0},
     "the collection's scroll view",
     "ScrollView"},
    {From::Script,
     "CollectionMB",
     "the CollectionMB object",
     {1, 0, 0},
     "the collection's card container",
     nullptr,
     nullptr,
     "Cards"},
    {From::Script, "CollectionMB", "the CollectionMB object", {2}, "the remove button"},
    {From::Script,
     "ProgressMB",
     "the ProgressMB object",
     {},
     "the progress bar's script",
     "ProgressMB",
     nullptr,
     nullptr,
     false,
     {"_slider", "_ourHealthAmount", "_enemyHealthAmount"}},
    {From::Script, "ProgressMB", "the ProgressMB object", {0}, "the progress bar that slides in"},
    {From::Script,
     "ResourcesMB",
     "the ResourcesMB object",
     {},
     "the coin counters",
     "ResourcesMB",
     nullptr,
     nullptr,
     false,
     {"_playerCoinAmount", "_enemyCoinAmount"}},
    {From::Script, "LosePanelMB", "the LosePanelMB object", {0}, "the lose panel body"},
    {From::Script,
     "RewardPanelMB",
     "the RewardPanelMB object",
     {},
     "the reward panel",
     "RewardPanelMB",
     nullptr,
     nullptr,
     false,
     {"card", "vfx"}},
    {From::Script,
     "RewardPanelMB",
     "the RewardPanelMB object",
     {3},
     "the part hidden once the reward card is open"},
    {From::Script, "RewardMB", "the RewardMB object", {}, "the reward card area", "Image"},
    {From::Script, "RewardMB", "the RewardMB object", {0}, "the reveal effect"},
    {From::Script, "RewardMB", "the RewardMB object", {0, 2}, "the reveal glow"},
    {From::Script, "RewardMB", "the RewardMB object", {1}, "the reward card", "CardInfo"},
    {From::Script,
     "BiomPanelMB",
     "the BiomPanelMB object",
     {},
     "the biome panel",
     "BiomPanelMB",
     nullptr,
     nullptr,
     false,
     {"_currentBiomImage", "_nextBiomImage", "_biomPointHolder", "_biomPointPrefab",
      "_currentLevel"}},
    {From::Script, "BiomPanelMB", "the BiomPanelMB object", {0}, "the biome panel body"},
    {From::Script,
     "DevelopPanelMB",
     "the DevelopPanelMB object",
     {},
     "the developer panel",
     "DevelopPanelMB",
     nullptr,
     nullptr,
     false,
     {"text"}},
    {From::Script, "TutorialPanelMB", "the tutorial overlay", {}, "the tutorial overlay"},
    {From::Script,
     "TutorialHandMB",
     "the tutorial hand",
     {},
     "the tutorial hand",
     nullptr,
     nullptr,
     nullptr,
     false,
     {},
     "TutorialPanelMB"},
    {From::Script,
     "TutorialFocusMB",
     "the tutorial focus ring",
     {},
     "the tutorial focus ring",
     nullptr,
     nullptr,
     nullptr,
     false,
     {},
     "TutorialPanelMB"},
    {From::Script,
     "TutorialMessageMB",
     "the tutorial message box",
     {},
     "the tutorial message box (it carries the message text)",
     "Text",
     nullptr,
     nullptr,
     false,
     {},
     "TutorialPanelMB"},
    // Objects the code looks up by name while the scene starts: they must be active then.
    {From::Name, "Back", "the collection view's back button", {}, "the back button", "Button"},
    {From::Name, "ButtonNext", "the reward panel's open button", {}, "the open button", "Button"},
    {From::Name, "TargetBack", "the back button's place in the collection view", {}, ""},
    {From::Name, "TargetCollection", "the collection panel's place", {}, ""},
    {From::Name, "TargetDeck", "the deck panel's place in the menu", {}, ""},
    {From::Name,
     "TargetCollectionName",
     "the collection button's place in the collection view",
     {},
     ""},
    {From::Name, "TargetPlayButton", "the play button's place in the collection view", {}, ""},
    {From::Name, "TargetCardPanel", "the battle card panel's place", {}, ""},
    {From::Name, "TargetLoseWin", "the lose panel's place", {}, ""},
    {From::Name, "TargetProgress", "the progress bar's place", {}, ""},
    {From::Name, "TargetBiom", "the biome panel's place in the menu", {}, ""},
};

// The battle scene's objects. The battlefield's own rows (board, "Place" slots, bases,
// "ForLanding") join here as that content is built.
const std::vector<Expect> kBattlefield = {
    {From::Tag, "MainCamera", "the camera tagged \"MainCamera\"", {}, "the main camera", "Camera"},
    // The flight moves the camera under its holder and reads the curve from its CameraMB.
    {From::Tag,
     "MainCamera",
     "the camera tagged \"MainCamera\"",
     {},
     "the main camera",
     "CameraMB",
     nullptr,
     nullptr,
     false,
     {},
     nullptr,
     true},
    {From::Script,
     "BoardRagMB",
     "the board",
     {0},
     "the first board slot",
     "BoxCollider",
     nullptr,
     nullptr,
     true},
    {From::Name, "ForLanding", "the landing point of units dropped over the board", {}, ""},
};

// What the table cannot say about a battle scene: every board slot, the sides of the bases and
// the parts each base needs.
std::vector<std::string> BattlefieldProblems(engine::Scene& scene, const std::string& where) {
    // Written as loops instead of table rows because the number of slots and bases may differ
    // between scenes. Nothing stops at the first fault, so one slot or base can add several lines.
    std::vector<std::string> out;
    auto report = [&](const std::string& text) { out.push_back(where + ": battlefield: " + text); };
    const int place = scene.engine().project().layer("Place");
    // A scene without a board adds nothing here, because the BoardRagMB row of kBattlefield
    // already reports that.
    if (auto* board = scene.findObjectOfType<game::BoardRagMB>(true)) {
        for (engine::Transform* slot : board->transform().children()) {
            SceneObject& o = slot->object();
            if (o.layer() != place)
                report("board slot '" + o.name() + "' must be on the layer \"Place\" (it is \"" +
                       o.layerName() + "\"): the pick-up and drop rays look for slots there");
            if (!o.getComponent<engine::Collider>())
                report("board slot '" + o.name() + "' needs a collider for the pick-up ray");
            if (o.transform().childCount() > 0)
                report("board slot '" + o.name() + "' must start empty: a child means a monster");
        }
    }
    // Both sides are counted during the walk and judged after it, when the totals are known.
    int friendly = 0, enemy = 0;
    for (game::BaseTagMB* base : scene.findObjectsOfType<game::BaseTagMB>()) {
        SceneObject& o = base->object();
        // The isFriendly flag decides which tag is expected, so a base whose flag and tag disagree
        // is reported whichever of the two was meant.
        const char* side = base->isFriendly ? "Friendly" : "Enemy";
        (base->isFriendly ? friendly : enemy) += 1;
        const std::string name = "base '" + o.name() + "'";
        if (o.tag() != side)
            report(name + " must be tagged \"" + side + "\" (it is \"" + o.tag() + "\")");
        if (!o.getComponent<game::EcsInfoMB>()) report(name + " needs an EcsInfoMB");
        if (!o.getComponent<engine::Animator>())
            report(name + " needs an Animator (hits play on it)");
        if (!o.getComponent<engine::Collider>()) report(name + " needs a body collider on itself");
        if (!o.getComponentInChildren<game::BaseModelMB>(true))
            report(name + " needs a model marked with BaseModelMB");
        // A friendly base is exempt. For an enemy base, a missing spawn point and an empty squad
        // list share one message, so either one alone triggers it.
        if (!base->isFriendly && (!base->SpawnPoint || base->MonstersSquads.empty()))
            report(name + " needs a SpawnPoint and at least one squad");
        // An empty list passes this loop untouched; for enemy bases the check above has caught it.
        // The level range matches the four visual entries required of every monster: a squad of
        // level 0 or 5 is reported, one of level 4 is not.
        for (const game::MonstersSquad& squad : base->MonstersSquads)
            if (squad.Monsters.empty() || squad.MonstersLevel < 1 || squad.MonstersLevel > 4)
                report(name + ": squad '" + squad.Name + "' needs monsters and a level 1 to 4");
    }
    // Zero friendly bases and two are equally wrong, and the message gives the number found to
    // tell them apart.
    if (friendly != 1)
        report("exactly one base must be friendly (BaseTagMB isFriendly true); found " +
               std::to_string(friendly));
    if (enemy < 1) report("at least one enemy base is needed (BaseTagMB isFriendly false)");
    return out;
}

// The anchor is the object handed to the Checker, so the empty key is not used in any search.
const std::vector<Expect> kCards = {
    {From::Root,
     "",
     "the card",
     {},
     "the card",
     "CardInfo",
     "Card",
     nullptr,
     false,
     {"nameCard", "unitImage", "healthAmount", "damageAmount", "cost", "Background", "Element"}},
};

// The object's component of a registered type name, or null.
engine::Component* ComponentOf(SceneObject& o, const std::string& type) {
    // Takes the type as text because the tables hold names rather than C++ types. The first match
    // wins, and the pointer returned is borrowed: the object still owns its component.
    for (auto& c : o.components())
        if (c->typeName() == type) return c.get();
    return nullptr;
}

// The climb starts at the object itself, so a script on the same node counts as well as one on any
// ancestor. It ends after the topmost object, whose parent is null.
bool Under(SceneObject& o, const std::string& script) {
    for (engine::Transform* t = &o.transform(); t; t = t->parent())
        if (ComponentOf(t->object(), script)) return true;
    return false;
}

// Holds one scene, or one template instance in a scene, against the tables and collects the faults
// as text. Several tables can be checked in turn and their problems add up. It keeps a reference
// to the scene, so make a new one after each load instead of carrying one over.
class Checker {
public:
    // `root` is needed just for tables with From::Root rows. Without it those rows have no anchor
    // and add no problem, so pass it whenever kCards is checked.
    Checker(engine::Scene& scene, std::string where, SceneObject* root = nullptr)
        : scene_(scene), where_(std::move(where)), root_(root) {}

    void check(const std::vector<Expect>& table, const char* area) {
        for (const Expect& e : table) checkOne(e, area);
    }
    const std::vector<std::string>& problems() const { return problems_; }

private:
    void report(const char* area, const std::string& text) {
        problems_.push_back(where_ + ": " + area + ": " + text);
    }

    // Finds the object a row starts from, or returns null. The whole scene is walked and every
    // match collected, instead of stopping at the first, because duplicates have to be counted.
    SceneObject* anchor(const Expect& e, const char* area) {
        std::vector<SceneObject*> found;
        scene_.forEachObject([&](SceneObject& o) {
            switch (e.from) {
                // No test for being active here, unlike the two cases below. Those use the state
                // in the hierarchy, so an object that is itself switched on still does not count
                // while a parent is hidden.
                case From::Script:
                    if (ComponentOf(o, e.key)) found.push_back(&o);
                    break;
                case From::Name:
                    if (o.activeInHierarchy() && o.name() == e.key) found.push_back(&o);
                    break;
                case From::Tag:
                    if (o.activeInHierarchy() && o.tag() == e.key) found.push_back(&o);
                    break;
                case From::Root:
                    break;
            }
        });
        // Must come before the test for an empty result: nothing is collected for a root row, and
        // it would otherwise be reported as a missing tag.
        if (e.from == From::Root) return root_;
        const std::string key = std::string("'") + e.key + "'";
        if (found.empty()) {
            if (e.from == From::Script)
                report(area, "no object carries " + std::string(e.key) + " (" + e.anchorRole +
                                 "); add it (docs/content.md, \"Interface\")");
            else if (e.from == From::Name)
                report(area, "no active object is named " + key + " (" + e.anchorRole +
                                 "); the code looks it up by name when the scene starts");
            else
                report(area, "no active object is tagged " + key + " (" + e.anchorRole + ")");
            // Null after a report tells the caller to drop the row, as there is no node left to
            // test.
            return nullptr;
        }
        // Two carriers of a script or two active objects of one name leave it open which one is
        // meant, so the row is dropped instead of testing an arbitrary one. Tags are exempt
        // because their rows ask for the first match. Two objects with HideMB give "2 objects
        // carry HideMB (the menu backdrop); keep exactly one".
        if (found.size() > 1 && e.from != From::Tag) {
            report(area, std::to_string(found.size()) + " objects " +
                             (e.from == From::Script ? "carry " + std::string(e.key)
                                                     : "are named " + key) +
                             " (" + e.anchorRole + "); keep exactly one");
            return nullptr;
        }
        // Not empty at this point, since the empty case has returned above.
        return found.front();
    }

    // Resolves the anchor, walks down to the target node, then runs the tests the row asks for. A
    // broken path ends the row, but the tests on the node do not depend on each other, so one node
    // can be reported for its component, its tag and its name together.
    void checkOne(const Expect& e, const char* area) {
        SceneObject* at = anchor(e, area);
        if (!at) return;
        // The anchor's problem is reported once, however many rows start from it.
        std::string label = "'" + at->name() + "' (" + e.anchorRole + ")";
        // Each round moves `at` one level down and renames `label` to match, so a message about a
        // missing child names the deepest node that does exist.
        for (size_t i = 0; i < e.child.size(); ++i) {
            const int c = e.child[i];
            // Indices count from zero, so child 2 needs at least three children. With the popup
            // detached from the menu holder, index 2 is no longer below the child count and the
            // holder is named as the node that lacks it. A gap before the last index is worded "on
            // the way to" the role, so that the missing node is not mistaken for the target
            // itself.
            if (c >= at->transform().childCount()) {
                const bool last = i + 1 == e.child.size();
                report(area,
                       label + " needs a child " + std::to_string(c) + " (" +
                           (last ? std::string(e.role) : "on the way to " + std::string(e.role)) +
                           ")");
                // The tests below are meant for the node at the end of the path; running them on
                // the node where the walk broke off would blame the wrong object.
                return;
            }
            at = &at->transform().child(c).object();
            label = "'" + at->name() + "' (" + e.role + ")";
            // Nodes in the middle of the path have no role of their own in the table, so they are
            // described by their index and the role they lead to.
            if (i + 1 < e.child.size())
                label = "'" + at->name() + "' (child " + std::to_string(c) + " on the way to " +
                        e.role + ")";
        }
        // The walk sets the label only when there are indices to follow. A row that targets its
        // anchor gets the role here, unless the role is empty, as for the "Target" places.
        if (e.child.empty() && *e.role) label = "'" + at->name() + "' (" + e.role + ")";
        if (e.component && !ComponentOf(*at, e.component))
            report(area, label + " needs a " + e.component + " component");
        if (e.tag && at->tag() != e.tag)
            report(area, label + " must be tagged \"" + e.tag + "\" (it is \"" + at->tag() + "\")");
        if (e.name && at->name() != e.name)
            report(area, label + " must be named \"" + e.name + "\"");
        if (e.noChildren && at->transform().childCount() > 0)
            report(area, label + " must have no children: the game puts a card widget into it");
        if (e.underScript && !Under(*at, e.underScript))
            report(area, label + " must lie on or below the " + e.underScript + " object");
        // Asked of the main camera, whose flight moves it under a holder; a camera at the top
        // level of the scene has none.
        if (e.hasParent && !at->transform().parent())
            report(area, label + " needs a parent object");
        // Fields belong to a component, so a row that names no component has nothing to look them
        // up in.
        if (!e.fields.empty() && e.component) {
            engine::Component* c = ComponentOf(*at, e.component);
            const auto* entry = engine::ComponentRegistry::Global().find(e.component);
            // A missing component has already been reported above, so its fields are not listed
            // one by one as well.
            if (!c || !entry) return;
            // Writing the component out as JSON lets its fields be checked by name, without the
            // C++ type. A reference that is not set shows up as null.
            const engine::Json fields = entry->writeFields(*c);
            for (const char* f : e.fields) {
                // Presence is tested first, so the branch below reads only keys that exist. The
                // two faults differ: an absent key means the table and the script disagree on the
                // field's name, while null means the content leaves the field unset.
                if (!fields.contains(f))
                    report(area, std::string(e.component) + " has no field '" + f +
                                     "' (docs/content.md lists the interface scripts' fields)");
                else if (fields[f].is_null())
                    report(area, label + ": " + e.component + " field '" + f + "' is not set");
            }
        }
    }

    engine::Scene& scene_;
    std::string where_;
    SceneObject* root_;
    std::vector<std::string> problems_;
};

// Every entry starts with its own line break and indent, so the text can follow a heading
// directly, and an empty list gives an empty string.
std::string Lines(const std::vector<std::string>& v) {
    std::ostringstream s;
    for (auto& l : v) s << "\n  " << l;
    return s.str();
}

// Gives each test an engine of its own on the content folder named by the build, so what one test
// changes in a loaded scene does not reach the next.
class ContentCheck : public game::test::GameFixture {
protected:
    // Builds the engine itself and does not call the base class's version.
    void SetUp() override {
        data = game::test::FreshFolder();
        engine::EngineConfig cfg;
        cfg.contentDir = MERGEFRONT_CONTENT_DIR;
        // The data folder is requested anew for every test, which keeps stored data apart from the
        // content that is being checked.
        cfg.dataDir = data;
        cfg.consoleLog = false;
        engine = std::make_unique<engine::Engine>(cfg);
        // Has to precede the first load, since the scenes carry the game's own scripts.
        game::InstallServices(*engine);
    }

    // Loads a scene of the build list by index; a load failure or any error logged while it is
    // built is a problem named after the scene.
    bool load(int index, std::vector<std::string>& problems) {
        // The log's length before the load marks where this scene's messages begin. With 12
        // entries before and 15 after, entries 12 to 14 are looked at, so errors from an earlier
        // scene are not charged to this one.
        const size_t before = engine->log().entries().size();
        const std::string name = engine->project().scenes()[index];
        // The result is kept until the log has been read, so that the reasons for a failed load
        // are collected too. A scene can also load and still add problems.
        const bool ok = engine->loadSceneNow(index);
        const auto& entries = engine->log().entries();
        for (size_t i = before; i < entries.size(); ++i)
            if (entries[i].level == engine::LogLevel::Error)
                problems.push_back("scene " + name + ": " + std::string(entries[i].text));
        if (!ok && problems.empty()) problems.push_back("scene " + name + ": did not load");
        return ok;
    }
};

TEST_F(ContentCheck, EveryPlaySceneHasTheInterfaceAndBattlefieldTheCodeExpects) {
    std::vector<std::string> problems;
    const auto& scenes = engine->project().scenes();
    // One boot scene and 15 levels make 16. This stops the test early, because with a shorter list
    // the loop below would pass by checking fewer scenes.
    ASSERT_GE(scenes.size(), 16u) << "the build list should hold the boot scene and 15 levels";
    // Starts at 1 because the boot scene at index 0 is not a play scene and is not expected to
    // hold an interface or a battlefield.
    for (int i = 1; i < static_cast<int>(scenes.size()); ++i) {
        // A scene that did not load has no objects worth testing; the tables would only bury the
        // real cause under missing nodes.
        if (!load(i, problems)) continue;
        // Made anew for each scene, as both the scene reference and the name in front of every
        // message change.
        Checker c(*engine->scene(), "scene " + scenes[i]);
        c.check(kInterface, "interface");
        c.check(kBattlefield, "battlefield");
        problems.insert(problems.end(), c.problems().begin(), c.problems().end());
        for (auto& p : BattlefieldProblems(*engine->scene(), "scene " + scenes[i]))
            problems.push_back(p);
    }
    // One expectation at the very end, so that a single run lists the faults of all the scenes
    // together.
    EXPECT_TRUE(problems.empty()) << problems.size() << " problem(s):" << Lines(problems);
}

TEST_F(ContentCheck, EveryTemplateBuildsAndTheCardsShowEveryField) {
    std::vector<std::string> problems;
    // Templates need a scene to be built in, and the boot scene serves for that. Without it
    // nothing below can run, hence the assertion.
    ASSERT_TRUE(load(0, problems)) << Lines(problems);
    for (const std::string& id : engine->assets().list<engine::Template>()) {
        // Marks the log per template, so an error is listed under the template that caused it.
        const size_t before = engine->log().entries().size();
        SceneObject* o = nullptr;
        // A template that cannot be built becomes one problem line, and the loop goes on with the
        // others.
        try {
            o = &engine->scene()->instantiate(id, {0, 0, 0}, engine::QuatFromEuler({0, 0, 0}));
        } catch (const std::exception& e) {
            problems.push_back("template " + id + ": " + e.what());
            continue;
        }
        const auto& entries = engine->log().entries();
        for (size_t i = before; i < entries.size(); ++i)
            if (entries[i].level == engine::LogLevel::Error)
                problems.push_back("template " + id + ": " + std::string(entries[i].text));
        // Every template must build without errors, but the rest of the loop applies to the two
        // card templates alone.
        if (id != "CollectionCard" && id != "PlayCard") continue;

        // The instance is passed as root because scenes may hold other cards; the kCards row has
        // to look at this one.
        Checker c(*engine->scene(), "template " + id, o);
        c.check(kCards, "card");
        problems.insert(problems.end(), c.problems().begin(), c.problems().end());
        auto* info = ComponentOf(*o, "CardInfo");
        // The kCards check has already reported a card without CardInfo.
        if (!info) continue;
        const engine::Json f =
            engine::ComponentRegistry::Global().find("CardInfo")->writeFields(*info);
        // Both the length and the number of filled entries must be 5. Five entries with one empty
        // give a count of 4 and fail; six entries with one empty give a count of 5, and the length
        // catches them. The message shows the filled count, not the length.
        for (const char* list : {"elementalType", "sprites", "backgroundSprite"}) {
            int set = 0;
            // Adds 1 for an entry that is set and 0 for a null one.
            for (auto& v : f[list]) set += !v.is_null();
            if (f[list].size() != 5 || set != 5)
                problems.push_back("template " + id + ": CardInfo '" + list +
                                   "' needs five entries in element order Earth, Air, Darkness, "
                                   "Fire, Water (it has " +
                                   std::to_string(set) + ")");
        }
        // The not-affordable overlay of a buy card: child 2 of the card, with an image.
        if (id == "PlayCard" && (o->transform().childCount() < 3 ||
                                 !ComponentOf(o->transform().child(2).object(), "Image")))
            problems.push_back(
                "template PlayCard: needs a child 2 with an Image (the "
                "not-affordable overlay)");
    }
    EXPECT_TRUE(problems.empty()) << problems.size() << " problem(s):" << Lines(problems);
}

// The check itself: a scene broken in the ways designers break them (interface and battlefield)
// reports each fault by name.
TEST_F(ContentCheck, ReportsWhatABrokenSceneLacks) {
    // `breakIt` is a plain function pointer, so the lambdas in the table cannot capture anything
    // and work only on the scene they are given. `message` is a part of the expected line, which
    // may go on after it.
    struct Case {
        const char* what;
        void (*breakIt)(engine::Scene&);
        const char* message;
    };
    const Case cases[] = {
        {"a renamed target", [](engine::Scene& s) { s.find("TargetBack")->setName("TargetBak"); },
         "scene Level_01: interface: no active object is named 'TargetBack'"},
        {"a hidden named button", [](engine::Scene& s) { s.find("Back")->setActive(false); },
         "scene Level_01: interface: no active object is named 'Back'"},
        {"a deck slot without its tag",
         [](engine::Scene& s) {
             // Child 1 is the second slot, which is why the message pairs the object name 'Slot1'
             // with the role "deck slot 2".
             s.find("DeckPanel")->transform().child(1).object().setTag("Untagged");
         },
         "scene Level_01: interface: 'Slot1' (deck slot 2) must be tagged \"Holder\""},
        {"the attention popup moved out of the menu",
         [](engine::Scene& s) { s.find("MenuHolder")->transform().child(2).detach(); },
         "scene Level_01: interface: 'MenuHolder' (the MenuMB object) needs a child 2 (the "
         "attention popup)"},
        {"a slot off the Place layer",
         [](engine::Scene& s) { s.find("Slot3")->setLayer("Default"); },
         "board slot 'Slot3' must be on the layer \"Place\""},
        {"the player's base turned enemy",
         [](engine::Scene& s) {
             // Turning the flag leaves no friendly base. The tag no longer fits the flag either,
             // so more lines than the expected one appear, which the test allows.
             s.find("PlayerBase")->getComponent<game::BaseTagMB>()->isFriendly = false;
         },
         "exactly one base must be friendly"},
        {"an enemy base without squads",
         [](engine::Scene& s) {
             s.find("EnemyBase")->getComponent<game::BaseTagMB>()->MonstersSquads.clear();
         },
         "base 'EnemyBase' needs a SpawnPoint and at least one squad"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> problems;
        // Loading the level again for every case discards the damage done by the case before it,
        // so each one starts from the intact scene.
        ASSERT_TRUE(load(1, problems)) << Lines(problems);
        c.breakIt(*engine->scene());
        // The prefix has to match the one written out in the expected messages of the table.
        Checker check(*engine->scene(), "scene Level_01");
        // The cases break things covered by the interface table or by the battlefield loops, so
        // the kBattlefield table is not run here.
        check.check(kInterface, "interface");
        std::vector<std::string> got = check.problems();
        for (auto& p : BattlefieldProblems(*engine->scene(), "scene Level_01")) got.push_back(p);
        bool found = false;
        // The fault must be named somewhere in the list. Other lines are accepted, because one
        // change can upset several rules.
        for (auto& p : got) found = found || p.find(c.message) != std::string::npos;
        EXPECT_TRUE(found) << "expected: " << c.message << "\ngot:" << Lines(got);
    }
}

// The unit template every monster is built into, and the four levels of visuals of every
// catalogue entry, which spawning and merging put on it.
TEST_F(ContentCheck, TheMonsterTemplateAndEveryLevelOfEveryMonsterAreComplete) {
    std::vector<std::string> problems;
    // A level is loaded just to have a scene in which the template and the models can be built.
    ASSERT_TRUE(load(1, problems)) << Lines(problems);
    auto* catalogue = engine->assets().get<game::GetMonster>("MonsterCatalogue");
    // An assertion, because the next statement dereferences the prefab.
    ASSERT_NE(catalogue->MainMonsterPrefab, nullptr) << "MonsterCatalogue: MainMonsterPrefab";
    SceneObject& unit = engine->scene()->instantiate(*catalogue->MainMonsterPrefab, {0, 0, 0},
                                                     engine::QuatFromEuler({0, 0, 0}));
    const std::string t = "template " + catalogue->MainMonsterPrefab->id() + ": ";
    // Looks at the root alone: a component sitting on a child does not satisfy it.
    for (const char* type : {"EcsInfoMB", "UnitTagMB", "Rigidbody", "Animator", "NavMeshAgent"})
        if (!ComponentOf(unit, type)) problems.push_back(t + "the root needs a " + type);
    // The flag is judged only if the script is there; its absence has been reported by the loop
    // above.
    if (auto* tag = unit.getComponent<game::UnitTagMB>(); tag && tag->IsFriendly)
        problems.push_back(t + "UnitTagMB IsFriendly must be false (enemies keep it)");
    auto* body = unit.getComponent<engine::Collider>();
    if (!body || body->isTrigger())
        problems.push_back(t + "the root needs a body collider (not a trigger)");
    if (unit.tag() != "Enemy" || unit.layerName() != "AliveUnit")
        problems.push_back(t + "the root must be tagged \"Enemy\" on the layer \"AliveUnit\"");
    // Only direct children are searched, so a health bar placed deeper in the template counts as
    // missing.
    bool bar = false;
    for (engine::Transform* c : unit.transform().children())
        bar = bar || ComponentOf(c->object(), "HealthbarMB");
    if (!bar) problems.push_back(t + "a direct child of the root needs the HealthbarMB");
    for (const char* zone : {"DetectionZone", "MeleeZone", "RangeZone"}) {
        engine::Transform* z = unit.transform().find(zone);
        // Stays null both when the child is missing and when it has no collider. The condition
        // below tests it first, so the child's layer is read only when the child exists.
        auto* col = z ? z->object().getComponent<engine::Collider>() : nullptr;
        if (!col || !col->isTrigger() || z->object().layerName() != "Zone")
            problems.push_back(t + "child '" + zone +
                               "' needs a trigger collider on the layer \"Zone\"");
    }

    for (const game::MonsterStorage* m : catalogue->monster) {
        const std::string at = "monster " + m->id() + ": ";
        // Exactly four, neither fewer nor more. Skipping the monster also protects the indexing
        // below, which reads entries 0 to 3, that is Level_1 to Level_4.
        if (m->VisualAndAnimations.size() != 4) {
            problems.push_back(at + "needs four VisualAndAnimations entries (Level_1 to Level_4)");
            continue;
        }
        for (size_t level = 0; level < 4; ++level) {
            const auto& v = m->VisualAndAnimations[level];
            const std::string l = at + v.Name + ": ";
            // The checks below dereference the model prefab and the controller, so an incomplete
            // level is reported once and skipped.
            if (!v.Avatar || !v.RuntimeAnimatorController || !v.ModelPrefab) {
                problems.push_back(l +
                                   "Avatar, RuntimeAnimatorController and ModelPrefab must be set");
                continue;
            }
            // The models are not removed after their checks; they stay in the test's scene until
            // the engine goes.
            SceneObject& model = engine->scene()->instantiate(*v.ModelPrefab, {0, 0, 0},
                                                              engine::QuatFromEuler({0, 0, 0}));
            if (!ComponentOf(model, "UnitModelMB"))
                problems.push_back(l + "the model's root needs the UnitModelMB marker");
            auto* fire = model.getComponent<game::FirePointMB>();
            // This one monster is treated as ranged. It decides two things below: whether a fire
            // point is required and which damage call the clips must make.
            const bool ranged = m->MonsterID == game::MonstersID::Value::Tinki;
            if (ranged && (!fire || !fire->_firePointTransform))
                problems.push_back(l +
                                   "a ranged model needs a FirePointMB with _firePointTransform");
            // One matching event in any clip of any state is enough. The name must fit the kind of
            // monster: a melee monster whose clips call only DealHitscanDamage is still reported.
            bool deals = false;
            for (const auto& state : v.RuntimeAnimatorController->states)
                for (const auto& e : state.clip.events)
                    deals =
                        deals || e.function == (ranged ? "DealHitscanDamage" : "DealMeleeDamage");
            if (!deals)
                problems.push_back(l + "no attack clip calls " +
                                   (ranged ? "DealHitscanDamage" : "DealMeleeDamage"));
            // Names are compared exactly, including case, and each missing parameter gets a line
            // of its own. All five are required of melee and ranged monsters alike.
            for (const char* param : {"isRunning", "Melee", "Range", "isDamaged", "Die"}) {
                bool has = false;
                for (const auto& p : v.RuntimeAnimatorController->parameters)
                    has = has || p.name == param;
                if (!has) problems.push_back(l + "the controller has no parameter " + param);
            }
        }
    }
    EXPECT_TRUE(problems.empty()) << problems.size() << " problem(s):" << Lines(problems);
}

}  // namespace
