#include "game/battlefield/register.h"

#include "engine/scene/registry.h"
#include "engine/ui/widgets.h"
#include "game/battlefield/buy_card_mb.h"
#include "game/battlefield/drop_marker_mb.h"
#include "game/battlefield/landing_mark_mb.h"

namespace game {

// The battlefield systems are plain systems (schedule.cpp); its scene scripts register here.
void RegisterBattlefield() {
    auto& r = engine::ComponentRegistry::Global();
    r.add<DropMarkerMB>("DropMarkerMB");
    r.add<LandingMarkMB>("LandingMarkMB");
    r.add<BuyCardMB>("BuyCardMB");
    // Button bindings: {"script": "<type>", "method": "<name>", "arg": n} in content.
    engine::RegisterUiMethod<BuyCardMB>("BuyUnit", &BuyCardMB::BuyUnit);
    engine::RegisterUiMethod<BuyCardMB>("CheckButtons", &BuyCardMB::CheckButtons);
}

}  // namespace game
