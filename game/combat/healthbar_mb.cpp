#include "game/combat/healthbar_mb.h"

#include <fmt/core.h>

#include <algorithm>
#include <stdexcept>

#include "engine/render/mesh_renderer.h"
#include "engine/runtime/engine.h"
#include "engine/scene/camera.h"
#include "engine/scene/scene.h"
#include "engine/ui/canvas.h"
#include "game/core/components.h"
#include "game/core/game_state.h"
#include "game/core/scripts.h"

namespace game {

namespace {

// The unit's name for messages: the bar's parent (the unit root), else the bar itself.
std::string UnitName(const engine::Script& s) {
    engine::Transform* p = s.transform().parent();
    return p ? p->object().name() : s.object().name();
}

// The camera of GameState.CameraEntity, which every bar of a battle places itself through;
// null while that entity has none.
const engine::Camera* BattleCamera(const GameState& state,
                                   const ecs::Pool<CameraComponent>& pool) {
    const int cam = state.CameraEntity;
    return pool.Has(cam) ? pool.Get(cam).Camera.get() : nullptr;
}

// The bars' gate: its stamp is the battle camera's projection stamp, or 0 while there is none
// (the bars wake and say so).
class BarCamera final : public engine::UpdateGate {
public:
    BarCamera(GameState& state, ecs::Pool<CameraComponent>& pool) : state_(&state), pool_(&pool) {}
    unsigned long long stamp() const override {
        const engine::Camera* camera = BattleCamera(*state_, *pool_);
        return camera ? camera->projectionStamp() : 0;
    }
    const ecs::Pool<CameraComponent>* pool() const { return pool_; }

private:
    GameState* state_;
    ecs::Pool<CameraComponent>* pool_;
};

const char kBarCameraKind = 0;  // tells the bars' gates from others in the scene

}  // namespace

HealthbarMB::~HealthbarMB() {
    // Same object: its transform outlives its components.
    if (transform().watcher() == this) transform().setWatcher(nullptr);
}

void HealthbarMB::Init(ecs::World* world, GameState* state) {
    _world = world;
    _state = state;
    _cameraPool = &world->GetPool<CameraComponent>();
    auto& gate = static_cast<BarCamera&>(scene().updateGate(&kBarCameraKind, state, [&] {
        return std::make_unique<BarCamera>(*state, *_cameraPool);
    }));
    // A state read through another world's pool (not done by the game) keeps its bar awake.
    camera_ = gate.pool() == _cameraPool ? &gate : nullptr;
    if (_sliderShield) _sliderShield->object().setActive(false);
    putOnScreen();
    transform().setWatcher(this);
    moved_ = true;
    wakeUpdate();
}

void HealthbarMB::stopWatching() {
    if (transform().watcher() == this) transform().setWatcher(nullptr);
    // By id: the bar may have gone first (a scene torn down frees its roots one by one).
    if (watchedBar_ != 0)
        if (engine::SceneObject* bar = scene().findById(watchedBar_))
            if (bar->transform().watcher() == this) bar->transform().setWatcher(nullptr);
    watchedBar_ = 0;
}

void HealthbarMB::report(const engine::Component& part) {
    if (reports_) reports_->changed(part.object());
}

namespace {

// The child of `owner` that holds `bar` (the bar itself when it is a direct child), or null.
engine::Transform* HolderUnder(const engine::Transform& owner, engine::SceneObject* bar) {
    if (!bar) return nullptr;
    engine::Transform* t = &bar->transform();
    while (t && t->parent() != &owner) t = t->parent();
    return t;
}

}  // namespace

void HealthbarMB::putOnScreen() {
    if (screenId_ != 0) return;
    engine::Transform* holder = HolderUnder(transform(), _healthBar);
    if (!holder) return;  // the bar is not below this object: content placed it itself
    if (holder->object().getComponent<engine::Canvas>()) {
        holder->setParent(nullptr, false);
    } else {
        engine::Canvas& bars = engine::Canvas::Shared(scene(), kCanvasName, kCanvasOrder);
        holder->setParent(&bars.transform(), false);
    }
    screenId_ = holder->object().id();
    // Every write to the bar's widgets is made here and reported.
    reports_ = holder->object().getComponent<engine::ReportedSubtree>();
    if (!reports_) reports_ = &holder->object().addComponent<engine::ReportedSubtree>();
    // The bar is ours from now on: it goes with this script (OnDestroy), so it may be watched.
    _healthBar->transform().setWatcher(this);
    watchedBar_ = _healthBar->id();
    moved_ = true;
    showOnScreen(isActiveAndEnabled());  // and wakes it to place the bar
}

engine::SceneObject* HealthbarMB::screenObject() const {
    if (screenId_ != 0) return scene().findById(screenId_);
    engine::Transform* holder = HolderUnder(transform(), _healthBar);
    return holder ? &holder->object() : nullptr;
}

void HealthbarMB::showOnScreen(bool on) {
    // Woken even with nothing on the screen yet: enabling calls this for whatever the bar slept
    // through while disabled.
    wakeUpdate();
    if (screenId_ == 0) return;
    if (engine::SceneObject* o = scene().findById(screenId_); o && !o->destroyPending()) {
        o->setActive(on);
        if (o == _healthBar) barShown_ = on;
    }
}

void HealthbarMB::showBar(bool on) {
    if (!_healthBar) return;
    _healthBar->setActive(on);
    barShown_ = on;
    wakeUpdate();
}

void HealthbarMB::OnEnable() {
    showOnScreen(true);
}
void HealthbarMB::OnDisable() {
    showOnScreen(false);
}
void HealthbarMB::OnDestroy() {
    stopWatching();
    reports_ = nullptr;
    if (screenId_ == 0) return;
    if (engine::SceneObject* o = scene().findById(screenId_)) scene().destroy(*o);
    screenId_ = 0;
}

void HealthbarMB::setNumber(float value) {
    if (_amount) _amount->text = fmt::format("{}", value);
}

void HealthbarMB::SetMaxHealth(float health) {
    wakeUpdate();
    if (_slider) {
        _slider->maxValue = health;
        _slider->value = health;
        report(*_slider);
    }
    _curHp = health;
    _maxHP = health;
    setNumber(health);
    if (_image) _image->color = kEnemyColor;
    engine::Transform* parent = transform().parent();
    UnitTagMB* tag = parent ? parent->object().getComponent<UnitTagMB>() : nullptr;
    if (!tag) {
        engine().log().error(
            fmt::format("HealthbarMB on '{}': the bar's parent carries no UnitTagMB, so its side "
                        "is unknown and "
                        "the bar stays red; make the bar a direct child of the unit's root object",
                        UnitName(*this)));
        return;
    }
    if (tag->IsFriendly && _image) _image->color = kFriendlyColor;
}

void HealthbarMB::SetHealth(float health) {
    wakeUpdate();
    if (_slider) {
        _slider->value = health;
        report(*_slider);
    }
    _curHp = health;
    setNumber(health);
}

void HealthbarMB::UpdateHealth(float currentHP) {
    wakeUpdate();
    _curHp = currentHP;
    if (_slider) {
        _slider->value = currentHP;
        report(*_slider);
    }
    setNumber(currentHP);
    const float shown = _slider ? _slider->value : currentHP;
    if (shown <= 0) showBar(false);
}

void HealthbarMB::SetMaxShield(float amount) {
    if (!_sliderShield) return;
    _sliderShield->object().setActive(true);
    _sliderShield->maxValue = amount;
    _sliderShield->value = amount;
    report(*_sliderShield);
}

void HealthbarMB::ShieldUpdate(float value) {
    _durabilityCurrent = value;
    if (!_sliderShield) return;
    _sliderShield->value = value;
    report(*_sliderShield);
    if (_sliderShield->value <= 0) _sliderShield->object().setActive(false);
}

void HealthbarMB::Update() {
    if (_curHp <= 0) {
        showBar(false);
        sleepUpdate();  // hidden until its health is set again
        return;
    }
    CameraFollow();
    if (!barShown_) showBar(true);
    // Placed for the camera as it is and shown: the next Update would find nothing to do.
    if (!moved_ && barShown_ && camera_) sleepUpdate(*camera_, placedProjection_);
}

void HealthbarMB::CameraFollow() {
    if (!_cameraPool || !_state)
        throw std::runtime_error(fmt::format(
            "HealthbarMB on '{}' in scene '{}': Init(world, state) has not run, so the bar has no "
            "camera to follow; the monster spawner calls it",
            UnitName(*this), scene().name()));
    const engine::Camera* found = BattleCamera(*_state, *_cameraPool);
    if (!found)
        throw std::runtime_error(fmt::format(
            "HealthbarMB on '{}' in scene '{}': no CameraComponent with a camera on entity {} "
            "(GameState.CameraEntity); the scene needs an object tagged \"MainCamera\" with a "
            "Camera and a CameraMB",
            UnitName(*this), scene().name(), _state->CameraEntity));
    const engine::Camera& camera = *found;
    // Nothing the bar's place depends on changed: not a read of this object, the bar or the
    // unit.
    const unsigned long long projection = camera.projectionStamp();
    if (!moved_ && projection == placedProjection_) return;
    if (screenId_ == 0) putOnScreen();  // Init does it; a bar found later is put there now
    if (!_healthBar) return;
    placedProjection_ = projection;
    engine::Transform& bar = _healthBar->transform();
    const engine::Vec3 screen = camera.worldToScreenPoint(transform().position());
    if (screen.z > 0) {  // behind the camera: leave the bar where it was
        const engine::Vec3 at{screen.x, screen.y, 0};
        const unsigned long long parent = bar.parent() ? bar.parent()->version() : 0;
        if (at != placedAt_ || bar.localPosition() != placedLocal_ || parent != placedParent_) {
            bar.setPosition(at);
            placedAt_ = at;
            placedLocal_ = bar.localPosition();
            placedParent_ = bar.parent() ? bar.parent()->version() : 0;
            if (reports_) reports_->changed(*_healthBar);
        }
    }
    // Both watched transforms' world values are current again (this object's were read above),
    // so the next move of either is told.
    (void)bar.position();
    moved_ = false;
}

void HealthbarMB::FitAbove(engine::SceneObject& model) {
    const engine::Transform& m = model.transform();
    const engine::Mat4 toModel = m.worldToLocal();
    bool any = false;
    float top = 0;
    for (const engine::MeshRenderer* mesh : model.getComponentsInChildren<engine::MeshRenderer>()) {
        const engine::Mat4 toHere = toModel * mesh->transform().localToWorld();
        for (int c = 0; c < 8; ++c) {
            const engine::Vec3 corner =
                mesh->center + engine::Vec3((c & 1 ? 0.5f : -0.5f) * mesh->size.x,
                                            (c & 2 ? 0.5f : -0.5f) * mesh->size.y,
                                            (c & 4 ? 0.5f : -0.5f) * mesh->size.z);
            const float y = (toHere * engine::Vec4(corner, 1)).y;
            top = any ? std::max(top, y) : y;
            any = true;
        }
    }
    if (!any) return;
    const engine::Vec3 at = m.localPosition() + engine::Vec3(0, top * m.localScale().y, 0);
    transform().setLocalPosition(at);
}

void HealthbarMB::FollowNow() {
    if (!_cameraPool || !_state || !_healthBar || !BattleCamera(*_state, *_cameraPool)) return;
    CameraFollow();
}

void HealthbarMB::ToggleSwitcher() {
    if (_healthBar) showBar(!_healthBar->activeSelf());
}
void HealthbarMB::Disable() {
    if (_healthBar && _healthBar->activeSelf()) showBar(false);
}
void HealthbarMB::Enableble() {
    if (_healthBar && !_healthBar->activeSelf()) showBar(true);
}

}  // namespace game
