/*
 * Plays two short visual effects by instantiating content templates under nodes that already exist
 * and handing the motion to the tween service. Nothing is remembered between calls: each function
 * sets the starting look, queues its tweens and returns. Without a scene or a tween service,
 * neither function changes anything in the scene.
 */
#include "game/battlefield/buy_feedback.h"

#include <fmt/core.h>

#include <string>

#include "engine/content/assets.h"
#include "engine/content/template.h"
#include "engine/runtime/engine.h"
#include "engine/scene/scene.h"
#include "engine/tween/tweens.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/widgets.h"

namespace game {

namespace {

engine::Template* FeedbackTemplate(engine::Engine& eng, const std::string& id) {
    engine::Template* t = eng.assets().find<engine::Template>(id);
    if (t) return t;
    // Once per missing template while the log remembers it, not at every buy.
    const std::string warning = "buy feedback: there is no template '" + id +
                                "' in the content folder, so that effect is not shown";
    // The full warning text is the key, so two different missing templates each get their own
    // line.
    if (!eng.log().contains(warning)) eng.log().warning(warning);
    return nullptr;
}

}  // namespace

void ShowCoinPop(engine::Engine& eng, engine::Text& counter, int cost) {
    engine::Template* t = FeedbackTemplate(eng, "ui/CoinPop");
    auto* tweens = eng.service<engine::Tweens>();
    if (!t || !eng.scene() || !tweens) return;
    engine::Transform* plate = counter.transform().parent();
    engine::SceneObject& pop = eng.scene()->instantiate(*t, plate ? plate : &counter.transform());
    if (auto* price = pop.getComponentInChildren<engine::Text>(true))
        price->text = fmt::format("-{}", cost);
    // Down by about its own height, in screen pixels (interface positions are pixels).
    float drop = 60;
    if (auto* rect = pop.getComponent<engine::RectTransform>()) drop = rect->screenRect().size.y;
    const engine::Vec3 from = pop.transform().position();
    pop.transform().setLocalScale(engine::Vec3(0.6f));
    // OutBack runs a little past full size before settling, which gives the pop its bounce.
    tweens->scale(pop, 1.0f, 0.12f).ease(engine::Ease::OutBack);
    tweens->move(pop, from - engine::Vec3(0, drop, 0), kCoinPopSeconds);
    // The fade waits 0.3 s and then takes 0.3 s, so it ends together with the 0.6 s drop.
    for (engine::Graphic* g : pop.getComponentsInChildren<engine::Graphic>(true))
        tweens->fade(g->object(), 0, kCoinPopSeconds * 0.5f).delay(kCoinPopSeconds * 0.5f);
}

void ShowSpawnBurst(engine::Engine& eng, engine::SceneObject& root, engine::SceneObject& model) {
    auto* tweens = eng.service<engine::Tweens>();
    if (!eng.scene() || !tweens) return;
    // Read before the shrink, since the tween must come back to this scale: a model at 2 starts at
    // 1 and springs to 2.
    const engine::Vec3 size = model.transform().localScale();
    model.transform().setLocalScale(size * kSpawnPopFrom);
    tweens->scale(model, size, kSpawnPopSeconds).ease(engine::Ease::OutBack);
    // Looked up after the model's tween has started, so a missing template costs only the burst.
    engine::Template* t = FeedbackTemplate(eng, "effects/SpawnBurst");
    if (!t) return;
    engine::SceneObject& burst = eng.scene()->instantiate(*t, &root.transform());
    const engine::Vec3 full = burst.transform().localScale();
    burst.transform().setLocalScale(full * 0.3f);
    tweens->scale(burst, full, kSpawnBurstSeconds);
}

}  // namespace game
