/*
 * Runs timed changes of an object's position, rotation, scale or alpha, alone or chained into
 * sequences. Each tween is a record in a reused slot, reached through a handle whose generation
 * must match, so calls through an outdated handle do nothing. lateUpdate() advances the records
 * without a parent; applyAt() turns elapsed time into a loop and a fraction, and applyValue()
 * writes the value or, for a sequence, passes time on to its children. A false from either means a
 * target is gone, and the tween ends without its callback.
 */
#include "engine/tween/tweens.h"

#include <algorithm>
#include <cmath>

#include "engine/runtime/engine.h"
#include "engine/scene/object_ref.h"
#include "engine/scene/scene.h"
#include "engine/ui/widgets.h"

namespace engine {

float Evaluate(Ease ease, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    switch (ease) {
        case Ease::Linear:
            return t;
        case Ease::OutQuad:
            return t * (2 - t);
        case Ease::InQuad:
            return t * t;
        case Ease::InOutQuad:
            return t < 0.5f ? 2 * t * t : 1 - (-2 * t + 2) * (-2 * t + 2) / 2;
        case Ease::OutCubic:
            return 1 - (1 - t) * (1 - t) * (1 - t);
        // Goes past the target and comes back: 0 at t = 0, about 1.1 near t = 0.58, and 1 at t =
        // 1. Callers must accept values above 1.
        case Ease::OutBack: {
            const float c1 = 1.70158f, c3 = c1 + 1, s = t - 1;
            return 1 + c3 * s * s * s + c1 * s * s;
        }
    }
    return t;
}

// ---- handles ----

TweenHandle& TweenHandle::ease(Ease e) {
    if (auto* r = owner_ ? owner_->get(*this) : nullptr) r->ease = e;
    return *this;
}

TweenHandle& TweenHandle::loops(int count, LoopType type) {
    if (auto* r = owner_ ? owner_->get(*this) : nullptr) {
        // A negative count means forever and is kept as -1; 0 becomes 1, so a finite tween plays
        // at least once.
        r->loops = count < 0 ? -1 : std::max(1, count);
        r->loopType = type;
    }
    return *this;
}

TweenHandle& TweenHandle::delay(float seconds) {
    if (auto* r = owner_ ? owner_->get(*this) : nullptr) r->delay = std::max(0.0f, seconds);
    return *this;
}

TweenHandle& TweenHandle::onComplete(UniqueFunction<void()> fn) {
    if (auto* r = owner_ ? owner_->get(*this) : nullptr) {
        r->onComplete = std::move(fn);
        // Clears an owner set by an earlier call, so finish() runs this callback directly.
        r->owner = nullptr;
        r->ownerObject = 0;
    }
    return *this;
}

TweenHandle& TweenHandle::onComplete(Component& owner, UniqueFunction<void()> fn) {
    if (auto* r = owner_ ? owner_->get(*this) : nullptr) {
        r->onComplete = std::move(fn);
        r->owner = &owner;
        r->ownerObject = owner.object().id();
    }
    return *this;
}

bool TweenHandle::active() const {
    return owner_ && owner_->get(*this) != nullptr;
}

Sequence& Sequence::append(TweenHandle tween) {
    Tweens* t = handle_.owner_;
    if (!t) return *this;
    auto* seq = t->get(handle_);
    auto* child = t->get(tween);
    // A tween joins one sequence at most, and a sequence never joins another, so parents are one
    // level deep.
    if (!seq || !child || child == seq || child->parent >= 0 ||
        child->kind == Tweens::Kind::Sequence)
        return *this;
    child->parent = int(handle_.index_);
    seq->children.push_back(tween);
    return *this;
}

Sequence& Sequence::loops(int count, LoopType type) {
    handle_.loops(count, type);
    return *this;
}

Sequence& Sequence::onComplete(UniqueFunction<void()> fn) {
    handle_.onComplete(std::move(fn));
    return *this;
}

Sequence& Sequence::onComplete(Component& owner, UniqueFunction<void()> fn) {
    handle_.onComplete(owner, std::move(fn));
    return *this;
}

// ---- creation ----

uint32_t Tweens::allocate(Kind kind) {
    uint32_t index;
    if (!free_.empty()) {
        index = free_.back();
        free_.pop_back();
    } else {
        index = uint32_t(records_.size());
        records_.emplace_back();
    }
    // Fresh values, but the slot's generation and its child list's storage are kept.
    Record& r = records_[index];
    std::vector<TweenHandle> children = std::move(r.children);
    children.clear();
    const uint32_t generation = r.generation;
    r = Record();
    r.generation = generation;
    r.children = std::move(children);
    r.alive = true;
    r.kind = kind;
    r.ease = kind == Kind::Sequence ? Ease::Linear : kDefaultEase;
    r.createdAt = updates_;
    return index;
}

TweenHandle Tweens::create(Kind kind, SceneObject& target, Vec4 to, float duration) {
    const uint32_t index = allocate(kind);
    Record& r = records_[index];
    // Kept as an id and looked up at each use, so a destroyed target is found missing instead of
    // read.
    r.target = target.id();
    r.to = to;
    r.duration = std::max(0.0f, duration);
    return TweenHandle(this, index, r.generation);
}

TweenHandle Tweens::move(SceneObject& o, Vec3 p, float d) {
    return create(Kind::Move, o, Vec4(p, 0), d);
}
TweenHandle Tweens::rotate(SceneObject& o, Quat q, float d) {
    return create(Kind::Rotate, o, Vec4(q.x, q.y, q.z, q.w), d);
}
TweenHandle Tweens::rotate(SceneObject& o, Vec3 euler, float d) {
    return rotate(o, QuatFromEuler(euler), d);
}
TweenHandle Tweens::scale(SceneObject& o, float s, float d) {
    return scale(o, Vec3(s), d);
}
TweenHandle Tweens::scale(SceneObject& o, Vec3 s, float d) {
    return create(Kind::Scale, o, Vec4(s, 0), d);
}
TweenHandle Tweens::fade(SceneObject& o, float a, float d) {
    return create(Kind::Fade, o, Vec4(a), d);
}

Sequence Tweens::sequence() {
    // A sequence has no target of its own: its children carry theirs.
    const uint32_t index = allocate(Kind::Sequence);
    return Sequence(TweenHandle(this, index, records_[index].generation));
}

Tweens::Record* Tweens::get(const TweenHandle& h) {
    if (h.owner_ != this || h.index_ >= records_.size()) return nullptr;
    Record& r = records_[h.index_];
    return r.alive && r.generation == h.generation_ ? &r : nullptr;
}

const Tweens::Record* Tweens::get(const TweenHandle& h) const {
    return const_cast<Tweens*>(this)->get(h);
}

// ---- evaluation ----

float Tweens::cycle(const Record& r) const {
    if (r.kind != Kind::Sequence) return r.duration;
    float total = 0;
    for (auto& c : r.children)
        if (const Record* cr = get(c)) total += span(*cr);
    return total;
}

float Tweens::span(const Record& r) const {
    // Delay once, then all loops: delay 0.5, duration 2 and 3 loops give 6.5. An endless tween
    // counts as one loop, which keeps the total finite.
    return r.delay + cycle(r) * float(r.loops < 0 ? 1 : r.loops);
}

// Takes the starting value when the tween first runs, not when it is made, so a tween chained
// after another on the same object starts where that one left off.
bool Tweens::capture(Record& r) {
    if (r.kind == Kind::Sequence) return true;
    Scene* s = engine_.scene();
    SceneObject* o = s ? s->findById(r.target) : nullptr;
    if (!o) return false;
    Transform& t = o->transform();
    switch (r.kind) {
        case Kind::Move:
            // A move works in world space, while rotation and scale work on local values;
            // applyValue() must write in the same space.
            r.from = Vec4(t.position(), 0);
            break;
        case Kind::Rotate: {
            const Quat q = t.localRotation();
            r.from = Vec4(q.x, q.y, q.z, q.w);
            break;
        }
        case Kind::Scale:
            r.from = Vec4(t.localScale(), 0);
            break;
        case Kind::Fade:
            if (auto* g = o->getComponent<Graphic>()) r.from = Vec4(g->color.a);
            break;
        case Kind::Sequence:
            break;
    }
    return true;
}

bool Tweens::applyValue(Record& r, float u) {
    if (r.kind == Kind::Sequence) {
        // Time within the sequence. With child spans 1, 2 and 1 and u = 0.5, T is 2: the third
        // child, starting at 3, is put back to its start if it has run, the first is shown at its
        // end, and the second at 1 of its 2 seconds.
        const float T = u * cycle(r);
        const int n = int(r.children.size());
        // Children not reached yet show their start (latest first, so the earliest wins)...
        float end = cycle(r);
        for (int i = n - 1; i >= 0; --i) {
            Record* c = get(r.children[i]);
            if (!c) continue;
            end -= span(*c);
            // A child not yet started has captured no starting value, so it is left alone.
            if (end > T && c->started && !applyAt(*c, 0)) return false;
        }
        // ...then the finished ones their end, in order, then the running one.
        float offset = 0;
        for (int i = 0; i < n; ++i) {
            Record* c = get(r.children[i]);
            if (!c) continue;
            const float len = span(*c);
            if (offset > T) break;
            if (!applyAt(*c, std::min(len, T - offset))) return false;
            if (T - offset < len) break;
            offset += len;
        }
        return true;
    }
    Scene* s = engine_.scene();
    SceneObject* o = s ? s->findById(r.target) : nullptr;
    if (!o) return false;
    const float e = Evaluate(r.ease, u);
    Transform& t = o->transform();
    switch (r.kind) {
        case Kind::Move:
            t.setPosition(glm::mix(Vec3(r.from), Vec3(r.to), e));
            break;
        case Kind::Rotate: {
            const Quat a(r.from.w, r.from.x, r.from.y, r.from.z), b(r.to.w, r.to.x, r.to.y, r.to.z);
            t.setLocalRotation(Slerp(a, b, e));
            break;
        }
        case Kind::Scale:
            t.setLocalScale(glm::mix(Vec3(r.from), Vec3(r.to), e));
            break;
        case Kind::Fade:
            if (auto* g = o->getComponent<Graphic>()) g->color.a = glm::mix(r.from.x, r.to.x, e);
            break;
        case Kind::Sequence:
            break;
    }
    return true;
}

bool Tweens::applyAt(Record& r, float t) {
    // t counts from the tween's own beginning, delay included. During the delay an unstarted tween
    // touches nothing, while one that has started, as in a rewound sequence, shows its start.
    t -= r.delay;
    if (t < 0) {
        if (!r.started) return true;
        t = 0;
    }
    if (!r.started) {
        if (!capture(r)) return false;
        r.started = true;
    }
    const float c = cycle(r);
    int index = 0;
    float u = 1;
    // No length to divide by, so it goes straight to the end of a loop, the last one when loops
    // are finite.
    if (c <= 0) {
        index = r.loops > 0 ? r.loops - 1 : 0;
    } else {
        index = int(std::floor(t / c));
        float within = t - float(index) * c;
        // Time at the end would open a loop too many. With duration 2 and 3 loops, t = 5 gives
        // loop 2 at 0.5, while t = 6 gives index 3, pulled back to loop 2 at 1.
        if (r.loops > 0 && index >= r.loops) {
            index = r.loops - 1;
            within = c;
        }
        u = within / c;
    }
    // Odd loops run backwards, so an even number of yoyo loops ends on the starting value.
    if (r.loopType == LoopType::Yoyo && (index & 1)) u = 1 - u;
    return applyValue(r, u);
}

// ---- running ----

void Tweens::release(uint32_t index) {
    Record& r = records_[index];
    if (!r.alive) return;
    r.alive = false;
    r.generation++;
    r.onComplete = nullptr;
    r.owner = nullptr;
    r.ownerObject = 0;
    // A sequence takes its children with it; their callbacks are dropped uncalled.
    for (auto& c : r.children)
        if (get(c)) release(c.index_);
    r.children.clear();
    free_.push_back(index);
}

void Tweens::finish(uint32_t index, bool runCallback) {
    // Moved out before release(), which clears it. The slot is already free when the callback
    // runs, so the callback can make new tweens, even in this slot.
    UniqueFunction<void()> fn = std::move(records_[index].onComplete);
    Component* owner = records_[index].owner;
    const unsigned long long ownerObject = records_[index].ownerObject;
    release(index);
    if (!runCallback || !fn) return;
    if (owner) {
        // The owner's object id outlives its memory, so a freed owner is never touched.
        if (!IsObjectAlive(ownerObject)) return;
        owner->scene().invoke(*owner, "tween completion", fn);
        return;
    }
    try {
        fn();
    } catch (const std::exception& e) {
        engine_.log().error(std::string("tween: completion callback threw: ") + e.what());
    }
}

void Tweens::lateUpdate(float dt) {
    ++updates_;
    const size_t n = records_.size();
    for (size_t i = 0; i < n; ++i) {
        Record& r = records_[i];
        // Children are driven by their sequence. The createdAt test covers a free slot refilled
        // during the pass: made by a callback in pass 7, the tween first advances in pass 8.
        if (!r.alive || r.parent >= 0 || r.createdAt == updates_) continue;
        r.elapsed += dt;
        if (r.loops > 0) {
            const float total = span(r);
            // A little tolerance: frame times summed in float fall just short of round totals.
            if (r.elapsed + 1e-4f >= total) {
                const bool ok = applyAt(r, total);
                finish(uint32_t(i), ok);
                continue;
            }
        } else {
            // Forever: keep the clock within one period so float precision holds.
            const float period = cycle(r) * (r.loopType == LoopType::Yoyo ? 2.0f : 1.0f);
            // Yoyo needs two cycles to keep its direction: with cycle 2 and no delay, 4.5 becomes
            // 0.5, still in a forward loop.
            if (period > 0 && r.elapsed - r.delay >= period)
                r.elapsed = r.delay + std::fmod(r.elapsed - r.delay, period);
        }
        if (!applyAt(r, r.elapsed)) finish(uint32_t(i), false);
    }
}

void Tweens::kill(TweenHandle h, bool complete) {
    Record* r = get(h);
    if (!r) return;
    bool ok = true;
    if (complete) {
        const float end = r->loops > 0 ? span(*r) : r->delay + cycle(*r);
        ok = applyAt(*r, end);
    }
    if (r->parent >= 0) {
        // Leaving its sequence: the sequence goes on without it.
        Record& seq = records_[r->parent];
        // Shortens the sequence: without the middle of spans 1, 2 and 1 its cycle falls from 4 to
        // 2, and later children come sooner.
        std::erase_if(seq.children, [&](const TweenHandle& c) { return c.index_ == h.index_; });
    }
    finish(h.index_, complete && ok);
}

int Tweens::killTweensOf(const SceneObject& target) {
    int killed = 0;
    for (size_t i = 0; i < records_.size(); ++i) {
        Record& r = records_[i];
        if (!r.alive || r.parent >= 0) continue;
        bool hit = r.kind != Kind::Sequence && r.target == target.id();
        // One child on the target ends the whole sequence, which counts once.
        if (r.kind == Kind::Sequence)
            for (auto& c : r.children)
                if (const Record* cr = get(c); cr && cr->target == target.id()) hit = true;
        if (hit) {
            finish(uint32_t(i), false);
            ++killed;
        }
    }
    return killed;
}

void Tweens::killAll() {
    // Uses release() instead of finish(), so callbacks are not called; sequences release their own
    // children.
    for (size_t i = 0; i < records_.size(); ++i)
        if (records_[i].alive && records_[i].parent < 0) release(uint32_t(i));
}

int Tweens::playing() const {
    int n = 0;
    // Includes tweens still in their delay; a sequence counts as one.
    for (auto& r : records_)
        if (r.alive && r.parent < 0) ++n;
    return n;
}

}  // namespace engine
