/*
 * Re-parents card widgets and switches their raycast flag, with the origin's tag deciding whether
 * a returned card is centred or keeps its world position.
 */
#include "game/hub/card_widgets.h"

#include "engine/scene/scene_object.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/widgets.h"

namespace game {

void SetCardRaycastTarget(engine::SceneObject& card, bool on) {
    if (auto* image = card.getComponent<engine::Image>()) image->raycastTarget = on;
}

void PutCentred(engine::SceneObject& card, engine::Transform& parent) {
    card.transform().setParent(&parent, true);
    if (auto* rect = card.getComponent<engine::RectTransform>()) {
        rect->anchorMin = {0.5f, 0.5f};
        rect->anchorMax = {0.5f, 0.5f};
        rect->pivot = {0.5f, 0.5f};
        // Comes after the anchors and pivot because the anchored position is measured from them;
        // it also discards the offset left by keeping the world position.
        rect->setAnchoredPosition({0, 0});
    }
}

void ReturnToOrigin(engine::SceneObject& card, engine::Transform& origin) {
    if (origin.object().compareTag(kDeckSlotTag))
        PutCentred(card, origin);
    else
        card.transform().setParent(&origin, true);
}

}  // namespace game
