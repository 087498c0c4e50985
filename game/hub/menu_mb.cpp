/*
 * Drives the hub menu: it starts a battle and slides the card collection in and out. Init stores
 * the world and state that ui() depends on, so it has to run first. ToCollection toggles on
 * isOpen, and the tween callbacks Open and RemoveCollection finish what it began. UpdateCollection
 * and UpdateDeck make card widgets from the player's card data. Play closes an open collection
 * before it will start a battle, and with an empty deck it shows a notice that WaitScale,
 * ScaleToZero and Off take away again.
 */
#include "game/hub/menu_mb.h"

#include <fmt/core.h>

#include <stdexcept>

#include "engine/content/assets.h"
#include "engine/runtime/engine.h"
#include "engine/scene/scene.h"
#include "engine/tween/tweens.h"
#include "engine/ui/widgets.h"
#include "game/combat/progress_mb.h"
#include "game/core/game_state.h"
#include "game/core/interface_component.h"
#include "game/core/resources_mb.h"
#include "game/core/scripts.h"
#include "game/core/tutorial.h"
#include "game/core/ui_nodes.h"
#include "game/hub/components.h"
#include "game/hub/panels.h"

namespace game {

namespace {
constexpr float kSlideSeconds = 1.0f;

// In the open collection the collection button sits on the collection panel's title band
// (TargetCollectionName) and reads as its heading: no plate, half its size so that it takes no
// touches off the cards below the band, and its label grown to a title (56 px x 0.5 x 2.6 =
// 73 px at the reference size). Closing the view turns it back into a button.
constexpr float kHeadingScale = 0.5f;
constexpr float kHeadingLabelScale = 2.6f;

void ShowAsHeading(engine::Engine& e, engine::Transform& button, bool heading) {
    engine::Tweens& tweens = TweensOf(e);
    tweens.fade(button.object(), heading ? 0.0f : 1.0f, kSlideSeconds);
    tweens.scale(button.object(), heading ? kHeadingScale : 1.0f, kSlideSeconds);
    // Child 0 is taken as the label; a button without children is faded and scaled on its own.
    if (button.childCount() > 0)
        tweens.scale(button.child(0).object(), heading ? kHeadingLabelScale : 1.0f,
                     kSlideSeconds);
}
constexpr const char* kCardTemplate = "CollectionCard";
}  // namespace

// Maps a card count to an entry of collectionBackground: 0 to 3 cards give 0, 4 or 5 give 1, and 6
// or more give -1, meaning that the current sprite stays.
int CollectionBackgroundIndex(int count) {
    if (count <= 3) return 0;
    if (count <= 5) return 1;
    return -1;
}

void UpdateCollectionBackground(GameState& state, engine::Transform& collectionHolder) {
    const int index =
        CollectionBackgroundIndex(static_cast<int>(state.Collection.CollectionUnits.size()));
    // Returns before the node search, so a large collection keeps its picture: going from 5 cards
    // to 6 leaves entry 1 showing.
    if (index < 0) return;
    // For the holder that InitInterface stores, the grandparent is the collection panel, child 1
    // of CollectionMenu. The image search starts there and goes up, so an extra level between the
    // holder and the panel would shift its starting point.
    engine::Transform* parent = collectionHolder.parent();
    engine::Transform* grandparent = parent ? parent->parent() : nullptr;
    auto* image =
        grandparent ? grandparent->object().getComponentInParent<engine::Image>() : nullptr;
    if (!image)
        throw std::runtime_error(fmt::format(
            "interface: no Image on the grandparent of CollectionHolder ('{}', scene {}) or above "
            "it, so the collection background cannot be set",
            collectionHolder.object().name(), collectionHolder.object().scene().name()));
    // With no InterfaceConfigs an empty list stands in, and the size test below reports 0 entries
    // in place of a null access. The const reference keeps that temporary list alive to the end of
    // the function.
    const auto& backgrounds = state.InterfaceConfigs ? state.InterfaceConfigs->collectionBackground
                                                     : std::vector<engine::Sprite*>{};
    // Five cards need entry 1, so a list with a single sprite throws here although it is enough
    // for three cards.
    if (index >= static_cast<int>(backgrounds.size()))
        throw std::runtime_error(fmt::format(
            "InterfaceConfigs.collectionBackground has {} entries but entry {} is needed; give it "
            "two sprites",
            backgrounds.size(), index));
    image->sprite = backgrounds[index];
}

InterfaceComponent& MenuMB::ui() {
    // Init sets _world and _state together, so testing one covers both.
    if (!_world)
        throw std::runtime_error(fmt::format(
            "MenuMB on '{}' (scene {}): Init has not run; the interface set-up calls it",
            object().name(), scene().name()));
    return InterfaceOf(*_world, *_state);
}

// The world and state are kept as plain pointers and not owned, so both must outlive this script's
// use of them.
void MenuMB::Init(ecs::World& world, GameState& state) {
    _world = &world;
    _state = &state;
    state.inCollection = false;
    _interfacePool = &world.GetPool<InterfaceComponent>();
    _playableDeckEventPool = &world.GetPool<PlayableDeckEvent>();

    InterfaceComponent& u = ui();
    // InitInterface hid this node earlier; it is shown here as its slide to TargetBiom begins.
    SetShown(u.BiomHolder, true, "InterfaceComponent.BiomHolder");
    MoveTo(engine(), Node(u.DeckHolder, "InterfaceComponent.DeckHolder"),
           Node(u.TargetDeck, "InterfaceComponent.TargetDeck").position(), kSlideSeconds);
    MoveTo(engine(), *u.BiomHolder, Node(u.TargetBiom, "InterfaceComponent.TargetBiom").position(),
           kSlideSeconds);
}

// ToCollection turns the button off when a slide begins, and Open or RemoveCollection turns it on
// when the slide ends, so a press on the button cannot reverse the panel halfway.
void MenuMB::SetCollectionButtonInteractable(bool on) {
    engine::Transform& button = ChildOf(ui().MenuHolder, 1, "InterfaceComponent.MenuHolder");
    auto* b = button.object().getComponentInChildren<engine::Button>(true);
    if (!b)
        throw std::runtime_error(fmt::format(
            "MenuMB: the collection button '{}' (child 1 of MenuHolder, scene {}) has no Button",
            button.object().name(), scene().name()));
    b->interactable = on;
}

void MenuMB::Play() {
    // In the open collection this press just closes the view, and a battle takes another press.
    // The null test lets a call before Init fall through to ui(), which throws a message that
    // explains the cause.
    if (_state && _state->inCollection) {
        ToCollection();
        return;
    }
    InterfaceComponent& u = ui();
    if (_state->isDrag) return;

    int empty = 0;
    for (const UnitData& slot : _state->Deck.DeckPlayer)
        if (slot.empty()) ++empty;
    // One filled slot is enough to get past this test. Otherwise the notice grows for 0.25 s,
    // stays for 1.5 s and shrinks for 0.25 s, about 2 s in all.
    if (empty >= Deck::kSlots) {
        SetShown(u.AttentionHolder, true, "InterfaceComponent.AttentionHolder");
        TweensOf(engine())
            .scale(u.AttentionHolder->object(), 1.0f, 0.25f)
            .onComplete(*this, [this] { WaitScale(); });
        return;
    }
    // At this tutorial stage no battle starts from the menu. The empty-deck notice can still
    // appear, because its test comes first.
    if (Tutorial::isStage(Tutorial::Stage::OpenCollection)) return;

    _state->inCollection = false;
    _state->PreparedSystems = true;
    _state->FightSystems = false;
    _state->HubSystems = false;

    engine::Engine& e = engine();
    SetShown(u.Back, false, "InterfaceComponent.Back");
    if (!u.Resources) throw std::runtime_error("MenuMB: InterfaceComponent.Resources is not set");
    u.Resources->object().setActive(true);
    SetShown(u.HolderCards, true, "InterfaceComponent.HolderCards");
    // The hub's nodes go back to the rest positions recorded by InitInterface, whether the
    // collection had moved them or not. The card panel and progress bar go the other way, to their
    // battle targets.
    MoveTo(e, Node(u.DeckHolder, "InterfaceComponent.DeckHolder"), u.deafaultPosDeck,
           kSlideSeconds);
    MoveTo(e, Node(u.RemoveHolder, "InterfaceComponent.RemoveHolder"), u.defaultPosRemoveButton,
           kSlideSeconds);
    MoveTo(e, ChildOf(u.CollectionMenu, 1, "InterfaceComponent.CollectionMenu"),
           u.defaultPosCollection, kSlideSeconds);
    MoveTo(e, *u.HolderCards,
           Node(u.TargetCardPanel, "InterfaceComponent.TargetCardPanel").position(), kSlideSeconds);
    if (!u.Progress) throw std::runtime_error("MenuMB: InterfaceComponent.Progress is not set");
    MoveTo(e, ChildOf(&u.Progress->transform(), 0, "the progress bar (ProgressMB)"),
           Node(u.TargetProgressBar, "InterfaceComponent.TargetProgressBar").position(),
           kSlideSeconds);
    MoveTo(e, Node(u.BiomHolder, "InterfaceComponent.BiomHolder"), u.deafaultPosBiom,
           kSlideSeconds);
    MoveTo(e, *u.Back, u.deafaultPosBack, kSlideSeconds);
    SetShown(u.MenuHolder, false, "InterfaceComponent.MenuHolder");
    TweensOf(e).fade(Node(u.Hide, "InterfaceComponent.Hide").object(), 0.0f, 0.5f);

    // Added after the last node lookup, so a throw above leaves no battle deck event behind.
    _playableDeckEventPool->Add(_world->NewEntity());
    SendLevelStart(e, *_state);
}

// Opens or closes depending on isOpen. That flag flips when a slide begins, not when it ends, so
// _closing is what tells a panel still on its way out from one at rest.
void MenuMB::ToCollection() {
    InterfaceComponent& u = ui();
    engine::Engine& e = engine();
    engine::Transform& playButton =
        ChildOf(&ChildOf(u.MenuHolder, 0, "InterfaceComponent.MenuHolder"), 0, "the play button");
    engine::Transform& collectionButton = ChildOf(u.MenuHolder, 1, "InterfaceComponent.MenuHolder");
    engine::Transform& collectionPanel =
        ChildOf(u.CollectionMenu, 1, "InterfaceComponent.CollectionMenu");

    if (!isOpen) {
        // A card still on the panel sliding away can be pressed (the input opens the view from
        // a card): opening now would make a second set of widgets, and the closing slide's end
        // would then destroy them all under an open view. The panel must finish its slide.
        if (_closing) return;
        SetCollectionButtonInteractable(false);
        if (Tutorial::isStage(Tutorial::Stage::OpenCollection))
            Tutorial::OpenCollection::SetCollectionIsOpened();
        _state->inCollection = true;
        // The row opens at its first card, wherever it was scrolled to last time.
        if (auto* row = Node(u.CollectionHolder, "InterfaceComponent.CollectionHolder")
                            .object()
                            .getComponent<engine::RectTransform>())
            row->setAnchoredPosition({0, row->anchoredPosition.y});
        // The widgets are made before the panel starts to move, so it slides in with its cards
        // already on it.
        UpdateCollection();
        SetShown(u.Back, true, "InterfaceComponent.Back");
        MoveTo(e, Node(u.BiomHolder, "InterfaceComponent.BiomHolder"), u.deafaultPosBiom,
               kSlideSeconds);
        TweensOf(e)
            .move(collectionPanel.object(),
                  Node(u.TargetCollection, "InterfaceComponent.TargetCollection").position(),
                  kSlideSeconds)
            .onComplete(*this, [this] { Open(); });
        MoveTo(e, playButton,
               Node(u.TargetPlayButton, "InterfaceComponent.TargetPlayButton").position(),
               kSlideSeconds);
        TweensOf(e).scale(playButton.object(), 0.75f, 0.5f);
        auto move = TweensOf(e).move(
            collectionButton.object(),
            Node(u.TargetCollectionButton, "InterfaceComponent.TargetCollectionButton").position(),
            kSlideSeconds);
        // Both stages are accepted because the SetCollectionIsOpened call above may have moved the
        // tutorial on. The callback reports the panel as open when the button's slide ends, which
        // takes as long as the panel's own.
        if (Tutorial::isStage(Tutorial::Stage::OpenCollection) ||
            Tutorial::isStage(Tutorial::Stage::DragAndDropNewCardInDeck))
            move.onComplete([] { Tutorial::DragAndDropNewCardInDeck::SetPanelIsOpened(); });
        ShowAsHeading(e, collectionButton, true);
        MoveTo(e, *u.Back, Node(u.TargetBack, "InterfaceComponent.TargetBack").position(),
               kSlideSeconds);
        isOpen = true;
        return;
    }

    // At this tutorial stage the view cannot be closed from here. Opening is still possible, since
    // this test sits below the opening branch.
    if (Tutorial::isStage(Tutorial::Stage::DragAndDropNewCardInDeck)) return;
    SetCollectionButtonInteractable(false);
    _state->inCollection = false;
    // Stays set until RemoveCollection runs at the end of the panel's slide.
    _closing = true;
    MoveTo(e, Node(u.Back, "InterfaceComponent.Back"), u.deafaultPosBack, kSlideSeconds);
    MoveTo(e, Node(u.BiomHolder, "InterfaceComponent.BiomHolder"),
           Node(u.TargetBiom, "InterfaceComponent.TargetBiom").position(), kSlideSeconds);
    MoveTo(e, Node(u.RemoveHolder, "InterfaceComponent.RemoveHolder"), u.defaultPosRemoveButton,
           kSlideSeconds);
    // The cards are destroyed when the slide ends and not at its start, so they remain on the
    // panel while it leaves.
    TweensOf(e)
        .move(collectionPanel.object(), u.defaultPosCollection, kSlideSeconds)
        .onComplete(*this, [this] { RemoveCollection(); });
    MoveTo(e, playButton, u.defaultPosPlayButton, kSlideSeconds);
    TweensOf(e).scale(playButton.object(), 1.0f, 0.5f);
    MoveTo(e, collectionButton, u.defaultPosCollectionButton, kSlideSeconds);
    ShowAsHeading(e, collectionButton, false);
    isOpen = false;
}

void MenuMB::Open() {
    SetCollectionButtonInteractable(true);
}

engine::SceneObject& MenuMB::AddCardWidget(engine::Transform& parent, const UnitData& card) {
    auto* t = engine().assets().get<engine::Template>(kCardTemplate);
    engine::SceneObject& widget = scene().instantiate(*t, &parent);
    auto* info = widget.getComponent<CardInfo>();
    if (!info)
        throw std::runtime_error(fmt::format(
            "template '{}' has no CardInfo on its root; the hub's card widgets need one",
            kCardTemplate));
    // The data goes in before the refresh, so that UpdateCardInfo works from this card and not
    // from what the template carried.
    info->SetData(card);
    info->UpdateCardInfo();
    return widget;
}

// Adds one widget per collection card, in list order, and removes none, so the holder must be free
// of old cards. RemoveCollection sees to that, and ToCollection will not open the view again until
// it has run.
void MenuMB::UpdateCollection() {
    engine::Transform& holder = Node(ui().CollectionHolder, "InterfaceComponent.CollectionHolder");
    UpdateCollectionBackground(*_state, holder);
    for (const UnitData& card : _state->Collection.CollectionUnits) AddCardWidget(holder, card);
}

// Puts each deck card in the first place without a child. Starting from empty places, slots
// holding nothing, A and B give A in place 0 and B in place 1, so a place's index need not equal
// the slot's index. The new widget becomes a child of its place, which makes the next search pass
// it by.
void MenuMB::UpdateDeck() {
    engine::Transform& deck = Node(ui().DeckHolder, "InterfaceComponent.DeckHolder");
    for (const UnitData& slot : _state->Deck.DeckPlayer) {
        if (static_cast<int>(slot.MonsterID) <= 0) continue;
        engine::Transform* place = nullptr;
        for (engine::Transform* child : deck.children())
            if (child->childCount() == 0) {
                place = child;
                break;
            }
        if (!place) continue;  // no free place on the panel: the card gets no widget
        AddCardWidget(*place, slot);
    }
}

// Clearing _closing lets ToCollection open the view again, and destroying the widgets makes room
// for the new set that UpdateCollection builds.
void MenuMB::RemoveCollection() {
    _closing = false;
    SetCollectionButtonInteractable(true);
    InterfaceComponent& u = ui();
    SetShown(u.Back, false, "InterfaceComponent.Back");
    DestroyCardChildren(Node(u.CollectionHolder, "InterfaceComponent.CollectionHolder"));
}

void MenuMB::RemoveDeck() {
    DestroyCardChildren(Node(ui().DeckHolder, "InterfaceComponent.DeckHolder"));
}

// Holds the empty-deck notice at full size between the growth started in Play and the shrinking in
// ScaleToZero.
void MenuMB::WaitScale() {
    StartWait(1.5f, [this] { ScaleToZero(); });
}

void MenuMB::ScaleToZero() {
    TweensOf(engine())
        .scale(Node(ui().AttentionHolder, "InterfaceComponent.AttentionHolder").object(), 0.0f,
               0.25f)
        .onComplete(*this, [this] { Off(); });
}

// Runs once the notice has shrunk to scale 0, so the next empty-deck press on Play shows it and
// grows it from there to 1.
void MenuMB::Off() {
    SetShown(ui().AttentionHolder, false, "InterfaceComponent.AttentionHolder");
}

void MenuMB::Exit() {
    engine().app().quit();
}

}  // namespace game
