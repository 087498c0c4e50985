/*
 * Ties the hub's C++ scripts to the names that content uses. RegisterHub enters the script types
 * in the global registry, binds the methods that buttons may call, and installs the callback that
 * opens the collection from a card press. The strings are the link to content, so renaming one
 * here means changing the content that uses it.
 */
#include "game/hub/register.h"

#include "engine/scene/registry.h"
#include "engine/ui/widgets.h"
#include "game/core/ui_nodes.h"
#include "game/hub/biom_panel_mb.h"
#include "game/hub/menu_mb.h"
#include "game/hub/panels.h"
#include "game/hub/reward_mb.h"

namespace game {

void RegisterHub() {
    auto& r = engine::ComponentRegistry::Global();
    r.add<MenuMB>("MenuMB");
    r.add<CollectionMB>("CollectionMB");
    r.add<LosePanelMB>("LosePanelMB");
    r.add<DevelopPanelMB>("DevelopPanelMB");
    r.add<StartDeckForDevelop>("StartDeckForDevelop");
    r.add<RewardMB>("RewardMB");
    r.add<RewardPanelMB>("RewardPanelMB");
    r.add<BiomPanelMB>("BiomPanelMB");

    // Button bindings: {"script": "<type>", "method": "<name>", "arg": n} in content.
    engine::RegisterUiMethod<MenuMB>("Play", &MenuMB::Play);
    engine::RegisterUiMethod<MenuMB>("ToCollection", &MenuMB::ToCollection);
    engine::RegisterUiMethod<MenuMB>("Exit", &MenuMB::Exit);
    engine::RegisterUiMethod<CollectionMB>("ToMenu", &CollectionMB::ToMenu);
    engine::RegisterUiMethod<LosePanelMB>("Retry", &LosePanelMB::Retry);
    // Both reward handlers can register OpenNewCard, because a binding is identified by script
    // type as well as method.
    engine::RegisterUiMethod<RewardMB>("OpenNewCard", &RewardMB::OpenNewCard);
    engine::RegisterUiMethod<RewardPanelMB>("OpenNewCard", &RewardPanelMB::OpenNewCard);
    // The bound method throws unless Init has run on that script.
    engine::RegisterUiMethod<StartDeckForDevelop>("GetBaseDeck", &StartDeckForDevelop::GetBaseDeck);

    // A card pressed on the main menu opens the collection through the battlefield's input.
    SetCollectionOpener([](MenuMB& menu) { menu.ToCollection(); });
}

}  // namespace game
