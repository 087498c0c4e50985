// How dumps print references to the battlefield's scripts (see game/core/json_refs.h).
#include "game/battlefield/buy_card_mb.h"
#include "game/core/pointer_to_json.h"

namespace game {

template void PointerToJson(nlohmann::ordered_json&, const BuyCardMB*);

}  // namespace game
