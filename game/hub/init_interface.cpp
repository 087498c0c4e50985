/*
 * Builds the InterfaceComponent that the panel scripts and hub systems work from. The order of the
 * steps in Init matters: panel scripts are found first, then the nodes derived from them, and then
 * the scripts' own Init calls run, which may read the component. Rest positions are recorded
 * before either layout moves a node, and the deck widgets are made after the collection nodes are
 * known. The last branch lays the screen out for the tutorial battle or for the hub.
 */
#include "game/hub/init_interface.h"

#include <fmt/core.h>

#include <stdexcept>
#include <string>

#include "engine/runtime/engine.h"
#include "engine/scene/scene.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/widgets.h"
#include "game/battlefield/buy_card_mb.h"
#include "game/combat/progress_mb.h"
#include "game/core/game_state.h"
#include "game/core/resources_mb.h"
#include "game/core/scripts.h"
#include "game/core/tutorial.h"
#include "game/core/ui_nodes.h"
#include "game/hub/biom_panel_mb.h"
#include "game/hub/menu_mb.h"
#include "game/hub/panels.h"
#include "game/hub/reward_mb.h"

namespace game {

namespace {

constexpr float kSlideSeconds = 1.0f;

// The scene's one instance of a script type (hidden objects included).
template <class T>
T* Found(engine::Scene& scene, const char* type) {
    T* t = scene.findObjectOfType<T>(true);
    if (!t)
        throw std::runtime_error(
            fmt::format("InitInterface: scene {} has no {}; the interface template must carry one",
                        scene.name(), type));
    return t;
}

// The active object of that name.
engine::Transform* Named(engine::Scene& scene, const char* name) {
    engine::SceneObject* o = scene.find(name);
    if (!o)
        throw std::runtime_error(fmt::format(
            "InitInterface: scene {} has no active object named \"{}\"; the interface needs it",
            scene.name(), name));
    return &o->transform();
}

}  // namespace

void InitInterface::Init() {
    engine::Engine& eng = state->engine();
    engine::Log& log = eng.log();
    GameState& s = *state;

    log.warning("New Entity");
    _interfaceEntity = world->NewEntity();
    log.warning("Write Interface Entity in game state");
    // The entity id goes into the game state, and the component into its pool, before a panel
    // script is initialised: MenuMB.Init looks the component up through the world and the state.
    s.InterfaceEntity = _interfaceEntity;
    log.warning("Add Interface Entity in Interface Component");
    InterfaceComponent& ui = interfacePool->Add(_interfaceEntity);

    log.warning("FindObjects");
    FindObjects(ui);
    log.warning("InitDeck");
    InitDeck(ui);
    log.warning("InitBiom");
    InitBiom(ui);
    log.warning("RunInitMethods");
    RunInitMethods(ui);
    log.warning("InitCollections");
    InitCollections(ui);
    log.warning("InitInterfaceDefaultPoses");
    InitInterfaceDefaultPoses(ui);
    log.warning("SetDisableInterfaceElements");
    SetDisableInterfaceElements(ui);
    log.warning("InitTutorialsElements");
    InitTutorialsElements();
    log.warning("Add Player Gold");
    // Granted before the branch below, because both layouts call UpdatePlayerCoinAmount and that
    // call must come after the new amount is in place.
    s.AddPlayerGold(_startGoldValue);
    log.warning("Check Tutorial");
    // The tutorial path reports the level start itself, since it bypasses MenuMB.Play, which does
    // so for a battle started from the menu.
    if (Tutorial::isStage(Tutorial::Stage::TwoBuysMonsters)) {
        TutorialStart();
        SendLevelStart(eng, s);
    } else {
        HubLayout(ui);
    }
    // Placed after the branch so that neither the tutorial nor the hub starts with this panel
    // showing.
    SetShown(&ui.DevelopPanel->transform(), false, "InterfaceComponent.DevelopPanel");
}

// Has to run before InitBiom and RunInitMethods, which use these pointers without a null test.
// Found throws instead of returning null, so they are all set once this returns.
void InitInterface::FindObjects(InterfaceComponent& ui) {
    engine::Scene& scene = ActiveScene(state->engine());
    ui.MainCanvas = Found<engine::Canvas>(scene, "Canvas");
    ui.BuyCard = Found<BuyCardMB>(scene, "BuyCardMB");
    ui.MainMenu = Found<MenuMB>(scene, "MenuMB");
    ui.RewardPanel = Found<RewardPanelMB>(scene, "RewardPanelMB");
    ui.LosePanel = Found<LosePanelMB>(scene, "LosePanelMB");
    ui.Reward = Found<RewardMB>(scene, "RewardMB");
    ui.Resources = Found<ResourcesMB>(scene, "ResourcesMB");
    ui.Progress = Found<ProgressMB>(scene, "ProgressMB");
    ui.BiomPanel = Found<BiomPanelMB>(scene, "BiomPanelMB");
    ui.DevelopPanel = Found<DevelopPanelMB>(scene, "DevelopPanelMB");
}

// The lookups by name need active objects, so this runs before SetDisableInterfaceElements, which
// deactivates Back.
void InitInterface::InitDeck(InterfaceComponent& ui) {
    engine::Scene& scene = ActiveScene(state->engine());
    ui.Back = Named(scene, "Back");
    ui.TargetBack = Named(scene, "TargetBack");
    ui.TargetCollection = Named(scene, "TargetCollection");
    ui.TargetDeck = Named(scene, "TargetDeck");
    ui.TargetCollectionButton = Named(scene, "TargetCollectionName");
    ui.TargetPlayButton = Named(scene, "TargetPlayButton");
    ui.TargetCardPanel = Named(scene, "TargetCardPanel");
    ui.TargetLoseWin = Named(scene, "TargetLoseWin");
    ui.TargetProgressBar = Named(scene, "TargetProgress");
    ui.TargetBiom = Named(scene, "TargetBiom");
    // Found by type and not by name, so this node may be inactive in the scene, unlike the ones
    // above.
    ui.Hide = &Found<HideMB>(scene, "HideMB")->transform();
}

// Several nodes are picked by child position, so reordering the children of these panels in the
// scene changes which node is stored here.
void InitInterface::InitBiom(InterfaceComponent& ui) {
    ui.BiomHolder = &ChildOf(&ui.BiomPanel->transform(), 0, "the biome panel (BiomPanelMB)");
    ui.RewardPanelHolder = &ui.RewardPanel->transform();
    ui.HolderCards = &ui.BuyCard->transform();
    ui.LoseHolder = &ChildOf(&ui.LosePanel->transform(), 0, "the lose panel (LosePanelMB)");
    ui.RewardHolder = &ui.Reward->transform();
    ui.AttentionHolder = &ChildOf(&ui.MainMenu->transform(), 2, "the main menu (MenuMB)");
    // This does not last: MenuMB.Init, run from InitCollections, shows the node again and starts
    // its slide, and TutorialStart hides it once more.
    ui.BiomHolder->object().setActive(false);
}

// Runs after the deck and biome nodes are stored. MainMenu and CollectionManager are left to
// InitCollections, because MenuMB.Init needs DeckHolder, which is set in that step.
void InitInterface::RunInitMethods(InterfaceComponent& ui) {
    ecs::World& w = *world;
    GameState& s = *state;
    ui.BuyCard->Init(w, s);
    ui.RewardPanel->Init(w, s);
    ui.LosePanel->Init(w, s);
    ui.Reward->Init(w, s);
    ui.Resources->Init(w, s);
    ui.Progress->Init(w, s);
    ui.BiomPanel->Init(w, s);
    ui.DevelopPanel->Init(w, s);
}

void InitInterface::InitCollections(InterfaceComponent& ui) {
    engine::Scene& scene = ActiveScene(state->engine());
    ui.CollectionManager = Found<CollectionMB>(scene, "CollectionMB");
    ui.CollectionMenu = &ui.CollectionManager->transform();
    ui.CollectionHolder = &ChildOf(&ChildOf(&ChildOf(ui.CollectionMenu, 1, "CollectionMenu"), 0,
                                            "the collection panel (child 1 of CollectionMenu)"),
                                   0, "child 0 of the collection panel");
    ui.DeckHolder = &ChildOf(ui.CollectionMenu, 0, "CollectionMenu");
    ui.RemoveHolder = &ChildOf(ui.CollectionMenu, 2, "CollectionMenu");
    ui.CollectionCards.clear();
    ui.DeckCards.clear();
    ui.CollectionManager->Init(*world, *state);
    ui.MenuHolder = &ui.MainMenu->transform();
    // Comes last in this step because it starts sliding DeckHolder and BiomHolder towards their
    // targets, so those nodes and the target nodes must be stored by now.
    ui.MainMenu->Init(*world, *state);
}

// MenuMB sends the nodes back to these positions when the collection closes or a battle starts, so
// they must be read before a slide has moved anything. For example, Play returns DeckHolder to
// deafaultPosDeck, which undoes the slide begun in MenuMB.Init.
void InitInterface::InitInterfaceDefaultPoses(InterfaceComponent& ui) {
    // Scene positions: the slides MenuMB.Init started only advance on later frames.
    ui.defaultPosCardHolder = ui.HolderCards->position();
    ui.defaultPosProgressHolder =
        ChildOf(&ui.Progress->transform(), 0, "the progress bar (ProgressMB)").position();
    ui.defaultPosRemoveButton = ui.RemoveHolder->position();
    ui.defaultPosCollectionButton = ChildOf(ui.MenuHolder, 1, "MenuHolder").position();
    // The same chain of child indices as the play button in MenuMB.ToCollection. The two must stay
    // equal, or closing the collection would send the button to the rest position of a different
    // node.
    ui.defaultPosPlayButton =
        ChildOf(&ChildOf(ui.MenuHolder, 0, "MenuHolder"), 0, "child 0 of MenuHolder").position();
    ui.defaultPosCollection = ChildOf(ui.CollectionMenu, 1, "CollectionMenu").position();
    // Equal to defaultPosCardHolder, as both are read from HolderCards and nothing moves it in
    // between.
    ui.defaultPosCardPanel = ui.HolderCards->position();
    ui.deafaultPosDeck = ui.DeckHolder->position();
    ui.deafaultPosBack = ui.Back->position();
    ui.deafaultPosBiom = ui.BiomHolder->position();
}

void InitInterface::SetDisableInterfaceElements(InterfaceComponent& ui) {
    // The deck widgets are made for both layouts; TutorialStart then hides DeckHolder with the
    // widgets inside it.
    ui.MainMenu->UpdateDeck();
    ui.HolderCards->object().setActive(false);
    ui.RewardPanelHolder->object().setActive(false);
    ui.LoseHolder->object().setActive(false);
    ui.RewardHolder->object().setActive(false);
    // TutorialStart and MenuMB.Play activate this panel again when a battle is being prepared.
    ui.Resources->object().setActive(false);
    ui.AttentionHolder->object().setActive(false);
    ui.Back->object().setActive(false);
}

void InitInterface::InitTutorialsElements() {
    engine::Scene& scene = ActiveScene(state->engine());
    // The overlay's component sits on the interface entity, so one id leads to both the interface
    // and the tutorial nodes.
    TutorialComponent& t = tutorialPool->Add(_interfaceEntity);
    auto* panel = Found<TutorialPanelMB>(scene, "TutorialPanelMB");
    t.Panel = &panel->transform();
    // Accepts a marker of whatever script type and keeps its transform; a null from the child
    // search becomes an error that names the type. The searches below pass true, so markers on
    // inactive objects are found too.
    auto below = [&](auto* marker, const char* type) -> engine::Transform* {
        if (!marker)
            throw std::runtime_error(fmt::format(
                "InitInterface: the tutorial panel '{}' (scene {}) has no {} on it or below it",
                panel->object().name(), scene.name(), type));
        return &marker->transform();
    };
    t.Hand = below(panel->object().getComponentInChildren<TutorialHandMB>(true), "TutorialHandMB");
    t.Focus =
        below(panel->object().getComponentInChildren<TutorialFocusMB>(true), "TutorialFocusMB");
    t.Message =
        below(panel->object().getComponentInChildren<TutorialMessageMB>(true), "TutorialMessageMB");
    t.MessageRectTransform = t.Message->object().getComponent<engine::RectTransform>();
    t.MessageText = t.Message->object().getComponent<engine::Text>();
    // Checked together at set-up, so a message node lacking either component stops here and not
    // when the first tutorial text is due.
    if (!t.MessageRectTransform || !t.MessageText)
        throw std::runtime_error(fmt::format(
            "InitInterface: the tutorial message '{}' (scene {}) needs a RectTransform and a Text",
            t.Message->object().name(), scene.name()));
    // The three parts are hidden one by one, while the panel that holds them keeps its own active
    // state.
    t.Hand->object().setActive(false);
    t.Focus->object().setActive(false);
    t.Message->object().setActive(false);
}

// One of the three mode flags is true after this. TutorialStart and MenuMB.Play set the same three
// with PreparedSystems as the true one, so a change to one place must be matched in the others.
void InitInterface::HubLayout(InterfaceComponent& ui) {
    ui.MenuHolder->object().setActive(true);
    GameState& s = *state;
    s.HubSystems = true;
    s.PreparedSystems = false;
    s.FightSystems = false;
    ui.Resources->UpdatePlayerCoinAmount();
}

// Reaches the battle preparation that MenuMB.Play also leads to, but straight from the set-up. No
// collection is open at this point, so the deck and biome nodes are hidden where Play would slide
// them back.
void InitInterface::TutorialStart() {
    engine::Engine& eng = state->engine();
    GameState& s = *state;
    s.HubSystems = false;
    s.PreparedSystems = true;
    s.FightSystems = false;

    // The same event that MenuMB.Play adds when a battle starts from the menu.
    playableDeckPool->Add(world->NewEntity());

    InterfaceComponent& ui = interfacePool->Get(_interfaceEntity);
    // Switched off at once, whereas MenuMB.Play fades this node out over 0.5 s.
    ui.Hide->object().setActive(false);
    ui.HolderCards->object().setActive(true);
    ui.MenuHolder->object().setActive(false);
    ui.Resources->object().setActive(true);
    ui.DeckHolder->object().setActive(false);
    ui.BiomHolder->object().setActive(false);
    ui.Resources->UpdatePlayerCoinAmount();

    // HolderCards was activated above, so its slide from the rest position is visible.
    MoveTo(eng, *ui.HolderCards, ui.TargetCardPanel->position(), kSlideSeconds);
    MoveTo(eng, ChildOf(&ui.Progress->transform(), 0, "the progress bar (ProgressMB)"),
           ui.TargetProgressBar->position(), kSlideSeconds);
}

}  // namespace game
