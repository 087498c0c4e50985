#pragma once
// Tweens: values of scene objects animated over time (world position, local rotation, local
// scale, a graphic's alpha), with eases, loops, sequences and completion callbacks.
//
//   Tweens& t = *engine.service<Tweens>();
//   TweenHandle h = t.move(card, target, 0.5f).ease(Ease::Linear).loops(-1, LoopType::Yoyo);
//   Sequence s = t.sequence();
//   s.append(t.scale(icon, 1.2f, 0.1f)).append(t.scale(icon, 1.0f, 0.1f)).loops(3);
//   t.kill(h);                      // stops where it is, no callback
//
// Tweens advance once per frame by scaled time in the engine's late-update stage (after the
// scripts' Update). A tween starts on the first frame it advances: it reads the target's value
// then, so tweens queued one after another in a sequence start where the previous one ended.
// A tween whose target object has been destroyed stops silently (no callback). A scene change
// kills every tween. Running tweens allocate nothing per frame.
#include <cstdint>
#include <vector>

#include "engine/core/function.h"

#include "engine/core/math.h"
#include "engine/runtime/service.h"

namespace engine {

class Component;
class Engine;
class SceneObject;

enum class Ease { Linear, OutQuad, InQuad, InOutQuad, OutCubic, OutBack };
// What a tween uses unless told otherwise: fast start, gentle stop (t * (2 - t)).
inline constexpr Ease kDefaultEase = Ease::OutQuad;
// Eased progress for t in [0, 1]; 0 -> 0 and 1 -> 1 for every ease.
float Evaluate(Ease ease, float t);

// Restart jumps back to the start value at each loop; Yoyo plays every other loop backwards.
enum class LoopType { Restart, Yoyo };

class Tweens;

// A weak handle: stays safe to use after the tween has finished or been killed (then its
// setters do nothing and active() is false).
class TweenHandle {
public:
    TweenHandle() = default;
    TweenHandle& ease(Ease e);
    // Number of cycles (1 plays once; a 2-cycle yoyo goes there and back); -1 loops forever.
    TweenHandle& loops(int count, LoopType type = LoopType::Restart);
    TweenHandle& delay(float seconds);
    // Called once after the last cycle (not when killed, not when the target is destroyed).
    TweenHandle& onComplete(UniqueFunction<void()> fn);
    // The same, for a callback that belongs to a script (it captures the script): dropped
    // uncalled if `owner`'s object has been destroyed by then, as the script's wait routines
    // are. An exception from it is logged naming the owner's object and type.
    TweenHandle& onComplete(Component& owner, UniqueFunction<void()> fn);
    bool active() const;
    explicit operator bool() const { return active(); }

private:
    friend class Tweens;
    friend class Sequence;
    TweenHandle(Tweens* owner, uint32_t index, uint32_t generation)
        : owner_(owner), index_(index), generation_(generation) {}
    Tweens* owner_ = nullptr;
    uint32_t index_ = 0;
    uint32_t generation_ = 0;
};

// Tweens played one after another, loopable as a whole. An appended tween belongs to the
// sequence (it no longer runs by itself); a forever-looping one counts as one cycle here.
class Sequence {
public:
    Sequence() = default;
    Sequence& append(TweenHandle tween);
    Sequence& loops(int count, LoopType type = LoopType::Restart);
    Sequence& onComplete(UniqueFunction<void()> fn);
    Sequence& onComplete(Component& owner, UniqueFunction<void()> fn);
    TweenHandle handle() const { return handle_; }
    bool active() const { return handle_.active(); }
    operator TweenHandle() const { return handle_; }

private:
    friend class Tweens;
    explicit Sequence(TweenHandle h) : handle_(h) {}
    TweenHandle handle_;
};

class Tweens : public Service {
public:
    explicit Tweens(Engine& engine) : engine_(engine) {}

    // World position.
    TweenHandle move(SceneObject& target, Vec3 worldPosition, float duration);
    // Local rotation (a quaternion, or Euler degrees).
    TweenHandle rotate(SceneObject& target, Quat localRotation, float duration);
    TweenHandle rotate(SceneObject& target, Vec3 localEulerDegrees, float duration);
    // Local scale, uniform or per axis.
    TweenHandle scale(SceneObject& target, float uniform, float duration);
    TweenHandle scale(SceneObject& target, Vec3 localScale, float duration);
    // Alpha of the object's first Graphic (Image or Text); nothing happens without one.
    TweenHandle fade(SceneObject& target, float alpha, float duration);
    Sequence sequence();

    // Stops a tween (or sequence) where it is; with `complete` it first jumps to its end value
    // and runs its completion callback.
    void kill(TweenHandle h, bool complete = false);
    // Kills every tween on an object (no callbacks); returns how many.
    int killTweensOf(const SceneObject& target);
    void killAll();
    // Running tweens and sequences (tweens inside sequences not counted).
    int playing() const;

    void lateUpdate(float dt) override;
    void sceneUnloading(Scene&) override { killAll(); }

private:
    friend class TweenHandle;
    friend class Sequence;
    enum class Kind { Move, Rotate, Scale, Fade, Sequence };
    struct Record {
        uint32_t generation = 0;
        bool alive = false;
        bool started = false;
        Kind kind = Kind::Move;
        unsigned long long target = 0;
        Vec4 from{0}, to{0};
        float duration = 0;
        float delay = 0;
        float elapsed = 0;
        Ease ease = kDefaultEase;
        int loops = 1;
        LoopType loopType = LoopType::Restart;
        int parent = -1;  // index of the owning sequence
        uint64_t createdAt = 0;
        UniqueFunction<void()> onComplete;
        // The script the callback belongs to (0: none); checked by object id before calling.
        unsigned long long ownerObject = 0;
        Component* owner = nullptr;
        std::vector<TweenHandle> children;  // sequences
    };
    // A free record (reused or new) reset for a tween of this kind; returns its index.
    uint32_t allocate(Kind kind);
    TweenHandle create(Kind kind, SceneObject& target, Vec4 to, float duration);
    Record* get(const TweenHandle& h);
    const Record* get(const TweenHandle& h) const;
    void release(uint32_t index);
    // Length of one cycle and of the whole run (forever: one cycle inside a sequence).
    float cycle(const Record& r) const;
    float span(const Record& r) const;
    // Reads the start value; false when the target is gone.
    bool capture(Record& r);
    // Shows the tween at time `t` since it started (0..span); false when the target is gone.
    bool applyAt(Record& r, float t);
    bool applyValue(Record& r, float u);
    void finish(uint32_t index, bool runCallback);

    Engine& engine_;
    std::vector<Record> records_;
    std::vector<uint32_t> free_;
    uint64_t updates_ = 0;
};

}  // namespace engine
