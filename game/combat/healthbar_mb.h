#pragma once
// The small health bar above every spawned unit: a health slider with the number of health
// points, filled red for enemies and green for the player's units, and a shield slider shown
// while a Bable shield is up. It disappears for good once the unit has no health left.
//
// Layout (the unit template): the script sits on a child of the unit's root object, placed
// where the bar should float (above the head). Below it, a plain child object ("OnScreen")
// holds the bar widgets; `_healthBar` is the bar's root widget under it. Interface widgets draw
// in screen space, so on Init that object moves onto the scene's one canvas for health bars
// ("HealthBars", made by the first bar): every bar of a battle is laid out and drawn as one
// canvas, and a hit lays out only its own bar. Every frame CameraFollow puts `_healthBar` on
// the screen point of this object through the main camera: the bar always faces the viewer,
// which is what "facing the same way as the camera" gives on screen. The bar goes away with the
// unit: it hides while the unit is inactive (a dead unit) and is destroyed with it (a merged
// unit). A template whose bar object carries a Canvas of its own keeps it: that canvas moves to
// the scene root and is laid out on its own.
//
// Cost per frame: the bar's widgets are written only here, and every write is reported to the
// canvas (the object put on the screen carries a ReportedSubtree), so the canvas compares a bar
// only in the frames it changed. CameraFollow is told when this object or the bar moves (they
// are watched) and places the bar again only then or when the camera or the screen changed: a
// bar whose unit and camera stand still reads nothing of the unit, the bar or the canvas. The
// bar's object is shown and hidden through this script only: deactivating `_healthBar` from
// outside is not undone at the next frame.
//
// A bar with nothing to do sleeps through its Update calls: one placed for the camera as it
// is, unmoved and shown, or one with no health left, already hidden. It is woken by what its
// Update reads: a move of this object or the bar (their watcher), the health set or shown
// (SetMaxHealth, SetHealth, UpdateHealth, the show and hide calls, enabling) and the camera's
// projection stamp, which the scene compares for every sleeping bar of the battle at once (a
// gate). `_curHp` is written through these calls only.
#include "ecs/ecs.hpp"
#include "engine/content/fields.h"
#include "engine/scene/script.h"
#include "engine/scene/transform.h"
#include "engine/ui/widgets.h"

namespace engine {
class ReportedSubtree;
class SceneObject;
}

namespace game {

class GameState;
struct CameraComponent;

class HealthbarMB : public engine::Script, private engine::TransformWatcher {
public:
    float _curHp = 0;  // health last shown

private:
    // What every frame of a bar that stands still reads, together next to the script's own
    // fields (one cache line, or two).
    bool moved_ = true;  // this object or the bar moved (or a parent did) since CameraFollow looked
    bool barShown_ = false;  // `_healthBar` is active, made so by this script
    ecs::Pool<CameraComponent>* _cameraPool = nullptr;
    GameState* _state = nullptr;
    unsigned long long placedProjection_ = 0;  // the camera's projection the bar was placed for

public:
    ~HealthbarMB() override;

    engine::Slider* _slider = nullptr;          // health
    engine::Image* _image = nullptr;            // the health fill, coloured by side
    engine::Text* _amount = nullptr;            // the health number
    engine::SceneObject* _healthBar = nullptr;  // the whole bar, shown or hidden
    engine::Slider* _sliderShield = nullptr;    // the Bable shield

    float _maxHP = 0;              // maximum last set
    float _durabilityCurrent = 0;  // shield last shown

    static constexpr engine::Color kEnemyColor{1, 0, 0, 1};
    static constexpr engine::Color kFriendlyColor{0, 1, 0, 1};
    // The canvas every bar of a scene is drawn on, under the interface.
    static constexpr const char* kCanvasName = "HealthBars";
    static constexpr int kCanvasOrder = -10;

    // Stores the world and the state, fetches the camera pool, hides the shield slider and
    // puts the bar on the screen (see the layout above).
    void Init(ecs::World* world, GameState* state);
    // Maximum and value = health; the fill is green when the UnitTagMB on the bar's parent says
    // friendly, red otherwise. A parent without UnitTagMB is an error in the log (red stays).
    void SetMaxHealth(float health);
    void SetHealth(float health);
    // Hides the bar when the value is 0 or less.
    void UpdateHealth(float currentHP);
    void SetMaxShield(float amount);
    // Hides the shield slider when the value is 0 or less.
    void ShieldUpdate(float value);
    // Puts the bar over this object's screen point through the camera of GameState.CameraEntity.
    // Throws std::runtime_error naming the unit when Init has not run or there is no camera.
    void CameraFollow();
    // Raises this object (the point the bar stands on) to the top of `model`, a child of the
    // bar's parent standing unrotated in it, at the model's own scale: taller levels carry their
    // bar over their heads, not through them. A model without meshes leaves the bar where it is.
    void FitAbove(engine::SceneObject& model);
    // Puts the bar on its unit now, so that its first drawn frame already shows it there (a bar
    // is otherwise placed by its own Update, which a unit made this frame has not had yet). Does
    // nothing before Init or without a camera.
    void FollowNow();
    void ToggleSwitcher();
    void Disable();
    void Enableble();

    // The object that carries the bar on the screen: under the shared canvas once Init has
    // run, below this object before (null when the bar has none).
    engine::SceneObject* screenObject() const;

    static void Fields(engine::FieldList<HealthbarMB>& f) {
        f("_slider", &HealthbarMB::_slider)("_image", &HealthbarMB::_image)(
            "_amount", &HealthbarMB::_amount)("_healthBar", &HealthbarMB::_healthBar)(
            "_sliderShield", &HealthbarMB::_sliderShield);
    }

protected:
    void Update() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    void putOnScreen();
    // Shows or hides the object put on the screen (none before putOnScreen), and wakes the bar.
    void showOnScreen(bool on);
    void setNumber(float value);
    void showBar(bool on);
    // Tells the canvas that this widget of the bar changed.
    void report(const engine::Component& part);
    void worldPoseChanged(engine::Transform&) override {
        moved_ = true;
        wakeUpdate();
    }
    void stopWatching();

    ecs::World* _world = nullptr;
    unsigned long long screenId_ = 0;  // the object put on the screen, by id (0: not yet)
    // Where CameraFollow last put the bar: the screen point, the local position that gave and
    // the version of the bar's parent then. A bar whose unit and camera stand still is not
    // moved again (nor laid out for it).
    engine::Vec3 placedAt_{0, 0, -1};
    engine::Vec3 placedLocal_{0, 0, 0};
    unsigned long long placedParent_ = 0;
    unsigned long long watchedBar_ = 0;  // id of the bar object whose transform is watched
    engine::ReportedSubtree* reports_ = nullptr;  // on the screen object
    engine::UpdateGate* camera_ = nullptr;  // the battle's camera, for sleeping (Init)
};

}  // namespace game
