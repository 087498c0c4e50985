#include "engine/animation/animator.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>

#include "engine/content/assets.h"
#include "engine/runtime/engine.h"
#include "engine/scene/scene.h"

namespace engine {

namespace {
constexpr const char* kAnyState = "Any";
// Transitions taken within one advance, at most: a controller whose conditions bounce between
// states forever still lets the frame go on.
constexpr int kMaxHops = 16;
// Clip events fired within one advance, at most (a tiny looping clip over a long frame).
constexpr size_t kMaxEventsPerAdvance = 10000;
}  // namespace

// ---- parameter ids ----

namespace {
// Every parameter name given an id so far, by id. Names come from controller files and from
// scripts' call sites, so the list stays short; it is searched only to give a name its id.
// Main thread only, as are the animators.
std::vector<std::string>& ParameterNames() {
    static std::vector<std::string> names;
    return names;
}
}  // namespace

Animator::ParameterId Animator::parameter(std::string_view name) {
    auto& names = ParameterNames();
    for (size_t i = 0; i < names.size(); ++i)
        if (names[i] == name) return {static_cast<int>(i)};
    names.emplace_back(name);
    return {static_cast<int>(names.size() - 1)};
}

// ---- controller asset ----

int AnimatorController::stateIndex(const std::string& name) const {
    for (size_t i = 0; i < states.size(); ++i)
        if (states[i].name == name) return static_cast<int>(i);
    return -1;
}

void AnimatorController::validate(const std::string& where) const {
    if (states.empty()) throw ContentError(where + ": needs at least one state");
    if (!defaultState.empty() && stateIndex(defaultState) < 0)
        throw ContentError(where + ": defaultState '" + defaultState +
                           "' is not one of the states");
    for (auto& s : states) {
        if (s.clip.length < 0)
            throw ContentError(where + ": state '" + s.name + "': clip length must be >= 0");
        for (auto& e : s.clip.events)
            if (e.time < 0 || e.time > s.clip.length)
                throw ContentError(where + ": state '" + s.name + "': event '" + e.function +
                                   "' at " + std::to_string(e.time) +
                                   " s lies outside the clip (0.." + std::to_string(s.clip.length) +
                                   " s)");
    }
    for (auto& p : parameters)
        if (p.type != "bool" && p.type != "trigger")
            throw ContentError(where + ": parameter '" + p.name +
                               "': type must be \"bool\" or \"trigger\"");
    for (auto& t : transitions) {
        const std::string what = where + ": transition " + t.from + " -> " + t.to;
        if (t.from != kAnyState && stateIndex(t.from) < 0)
            throw ContentError(what + ": no state '" + t.from + "' (or use \"Any\")");
        if (stateIndex(t.to) < 0) throw ContentError(what + ": no state '" + t.to + "'");
        if (t.conditions.empty() && t.exitTime < 0)
            throw ContentError(what + ": needs conditions or an exitTime");
        for (auto& c : t.conditions)
            if (std::none_of(parameters.begin(), parameters.end(),
                             [&](const AnimatorParameter& p) { return p.name == c.parameter; }))
                throw ContentError(what + ": condition on unknown parameter '" + c.parameter + "'");
    }
}

void AnimatorController::resolve() {
    for (auto& p : parameters) p.id = Animator::parameter(p.name).id;
    for (auto& t : transitions) {
        t.fromState = t.from == kAnyState ? -1 : stateIndex(t.from);
        t.toState = stateIndex(t.to);
        for (auto& c : t.conditions) {
            c.parameterIndex = -1;
            for (size_t i = 0; i < parameters.size(); ++i)
                if (parameters[i].name == c.parameter) c.parameterIndex = static_cast<int>(i);
        }
    }
}

std::unique_ptr<AnimatorController> AnimatorController::FromJson(const Json& j,
                                                                 const std::string& id,
                                                                 Assets& assets) {
    const std::string where = "content: animator '" + id + "'";
    RecordLoadContext ctx(assets, where);
    auto c = std::make_unique<AnimatorController>();
    ReadFields(j, *c, ctx);
    c->validate(where);
    c->resolve();
    return c;
}

// ---- animator ----

void Animator::setController(AnimatorController* c) {
    controller = c;
    restart();
}

void Animator::restart() {
    active_ = controller;
    params_.clear();
    state_ = -1;
    time_ = 0;
    freshState_ = false;
    ++generation_;
    if (!active_) return;
    for (auto& p : active_->parameters)
        params_.push_back({p.name, p.id >= 0 ? p.id : parameter(p.name).id, p.isTrigger(),
                           p.isTrigger() ? false : p.defaultValue});
    // Room for one advance's events of the busiest clip, crossing a loop's end once, so that
    // the first clip events of a fight take no memory.
    size_t most = 0;
    for (auto& st : active_->states) most = std::max(most, st.clip.events.size());
    due_.reserve(2 * most);
    enter(active_->defaultState.empty() ? 0 : active_->stateIndex(active_->defaultState));
}

void Animator::enter(int state) {
    state_ = state;
    time_ = 0;
    freshState_ = state >= 0;
}

void Animator::warnParameter(const std::string& name, const Param* found, bool wantTrigger) {
    if (!warned_.insert(name).second) return;
    if (found)
        engine().log().warning("object '" + object().name() + "': Animator parameter '" + name +
                               "' is a " + (found->trigger ? "trigger" : "bool") + ", not a " +
                               (wantTrigger ? "trigger" : "bool") + " (controller '" +
                               (active_ ? active_->id() : std::string()) + "')");
    else
        engine().log().warning("object '" + object().name() + "': Animator has no parameter '" +
                               name + "' (controller '" +
                               (active_ ? active_->id() : std::string("none")) +
                               "'): add it to the controller file or fix the name");
}

Animator::Param* Animator::param(const std::string& name, bool wantTrigger) {
    if (controller != active_) restart();
    for (auto& p : params_)
        if (p.name == name) {
            if (p.trigger == wantTrigger) return &p;
            warnParameter(name, &p, wantTrigger);
            return nullptr;
        }
    warnParameter(name, nullptr, wantTrigger);
    return nullptr;
}

Animator::Param* Animator::param(ParameterId parameter, bool wantTrigger) {
    if (controller != active_) restart();
    for (auto& p : params_)
        if (p.id == parameter.id) {
            if (p.trigger == wantTrigger) return &p;
            warnParameter(p.name, &p, wantTrigger);
            return nullptr;
        }
    const auto& names = ParameterNames();
    static const std::string unnamed = "(an id Animator::parameter never gave)";
    warnParameter(parameter.id >= 0 && static_cast<size_t>(parameter.id) < names.size()
                      ? names[static_cast<size_t>(parameter.id)]
                      : unnamed,
                  nullptr, wantTrigger);
    return nullptr;
}

void Animator::setBool(const std::string& name, bool value) {
    if (Param* p = param(name, false)) p->value = value;
}
bool Animator::getBool(const std::string& name) {
    Param* p = param(name, false);
    return p && p->value;
}
void Animator::setTrigger(const std::string& name) {
    if (Param* p = param(name, true)) p->value = true;
}
void Animator::resetTrigger(const std::string& name) {
    if (Param* p = param(name, true)) p->value = false;
}
void Animator::setBool(ParameterId parameter, bool value) {
    if (Param* p = param(parameter, false)) p->value = value;
}
bool Animator::getBool(ParameterId parameter) {
    Param* p = param(parameter, false);
    return p && p->value;
}
void Animator::setTrigger(ParameterId parameter) {
    if (Param* p = param(parameter, true)) p->value = true;
}
void Animator::resetTrigger(ParameterId parameter) {
    if (Param* p = param(parameter, true)) p->value = false;
}

void Animator::play(const std::string& stateName) {
    if (controller != active_) restart();
    const int s = active_ ? active_->stateIndex(stateName) : -1;
    if (s < 0) {
        if (warned_.insert("state:" + stateName).second)
            engine().log().warning("object '" + object().name() + "': Animator has no state '" +
                                   stateName + "'");
        return;
    }
    ++generation_;
    enter(s);
}

const std::string& Animator::currentStateName() const {
    static const std::string none;
    if (!active_ || state_ < 0) return none;
    return active_->states[state_].name;
}

const AnimationClip* Animator::currentClip() const {
    if (!active_ || state_ < 0) return nullptr;
    return &active_->states[state_].clip;
}

float Animator::normalizedTime() const {
    const AnimationClip* clip = currentClip();
    if (!clip) return 0;
    if (clip->length <= 0) return 1;
    const float n = time_ / clip->length;
    return clip->loop ? n : std::min(n, 1.0f);
}

// params_ follows the controller's parameter list, so conditions index it directly.
bool Animator::conditionsHold(const AnimatorTransition& t) {
    for (auto& c : t.conditions) {
        if (c.parameterIndex < 0 || c.parameterIndex >= static_cast<int>(params_.size()))
            return false;
        const Param& p = params_[static_cast<size_t>(c.parameterIndex)];
        if (p.trigger ? !p.value : p.value != c.equals) return false;
    }
    return true;
}

void Animator::consumeTriggers(const AnimatorTransition& t) {
    for (auto& c : t.conditions)
        if (c.parameterIndex >= 0 && c.parameterIndex < static_cast<int>(params_.size()))
            if (Param& p = params_[static_cast<size_t>(c.parameterIndex)]; p.trigger)
                p.value = false;
}

int Animator::readyTransition() {
    const auto& ts = active_->transitions;
    const float length = active_->states[state_].clip.length;
    auto ready = [&](const AnimatorTransition& t) {
        if (t.exitTime >= 0 && time_ + 1e-6f < t.exitTime * length) return false;
        return conditionsHold(t);
    };
    // "Any" transitions first (death beats everything), then the state's own, in file order.
    for (size_t i = 0; i < ts.size(); ++i)
        if (ts[i].fromAny() && ts[i].toState != state_ && ready(ts[i]))
            return static_cast<int>(i);
    for (size_t i = 0; i < ts.size(); ++i)
        if (ts[i].fromState == state_ && ready(ts[i])) return static_cast<int>(i);
    return -1;
}

void Animator::refreshReceivers() {
    // Components are only ever added to a living object: the list changes when its size does.
    const auto& all = object().components();
    if (receiversScanned_ == all.size()) return;
    receivers_.clear();
    for (auto& c : all)
        if (auto* r = dynamic_cast<AnimationEventReceiver*>(c.get())) receivers_.push_back({c.get(), r});
    receiversScanned_ = all.size();
}

void Animator::fireEvents(float from, float to, bool includeFrom) {
    const AnimationClip& clip = active_->states[state_].clip;
    if (clip.events.empty()) return;
    // The member scratch list, taken for the call and handed back at every exit, so a steady
    // run of clips allocates nothing.
    struct Scratch {
        std::vector<DueEvent>& home;
        std::vector<DueEvent> list;
        explicit Scratch(std::vector<DueEvent>& h) : home(h), list(std::move(h)) { list.clear(); }
        ~Scratch() { home = std::move(list); }
    } scratch(due_);
    std::vector<DueEvent>& due = scratch.list;
    auto crossed = [&](float t) { return (includeFrom ? t >= from : t > from) && t <= to; };
    for (size_t i = 0; i < clip.events.size() && due.size() < kMaxEventsPerAdvance; ++i) {
        const float te = clip.events[i].time;
        if (!clip.loop || clip.length <= 0) {
            if (crossed(te)) due.push_back({te, i, due.size()});
            continue;
        }
        const double first = std::floor(from / clip.length), last = std::floor(to / clip.length);
        for (double k = first; k <= last && due.size() < kMaxEventsPerAdvance; ++k) {
            const float t = static_cast<float>(k * clip.length + te);
            if (crossed(t)) due.push_back({t, i, due.size()});
        }
    }
    // Not stable_sort, which takes a buffer from the heap: the listing order breaks ties.
    std::sort(due.begin(), due.end(), [](const DueEvent& a, const DueEvent& b) {
        return a.at != b.at ? a.at < b.at : a.order < b.order;
    });
    const unsigned gen = generation_;
    for (const DueEvent& d : due) {
        // The controller stays while the engine's assets do, even if this animator switches
        // to another one under the event.
        const std::string& function = clip.events[d.index].function;
        refreshReceivers();
        bool heard = false;
        // The receivers there when the event fired, by index: one may add components (the list
        // only grows at its end).
        const size_t count = receivers_.size();
        for (size_t i = 0; i < count; ++i) {
            Component* c = receivers_[i].first;
            AnimationEventReceiver* r = receivers_[i].second;
            if (!c->isActiveAndEnabled()) continue;
            heard = true;
            scene().invoke(*c, "OnAnimationEvent", [&] { r->OnAnimationEvent(function); });
            if (gen != generation_ || !isActiveAndEnabled()) return;
            refreshReceivers();
        }
        if (!heard && unheard_.insert(function).second)
            engine().log().warning(
                "object '" + object().name() + "': animation event '" + function + "' of clip '" +
                clip.name + "' has no receiver (no AnimationEventReceiver script on the object)");
    }
}

void Animator::advance(float dt) {
    if (controller != active_) restart();
    if (!active_ || state_ < 0) return;
    const unsigned gen = generation_;
    float remaining = std::max(0.0f, dt * speed);
    for (int hop = 0; hop <= kMaxHops; ++hop) {
        if (const int t = readyTransition(); t >= 0) {
            if (hop == kMaxHops) break;
            consumeTriggers(active_->transitions[t]);
            enter(active_->transitions[t].toState);
            continue;
        }
        const AnimatorState& st = active_->states[state_];
        const float rate = std::max(0.0f, st.speed);
        const float stride = remaining * rate;
        if (stride <= 0 && !freshState_) break;
        // Stop at the next exit time of a transition out of this state, to take it on time.
        float target = time_ + stride;
        bool atExit = false;
        for (auto& t : active_->transitions) {
            if (t.exitTime < 0 || (t.fromState != state_ && !t.fromAny())) continue;
            const float at = t.exitTime * st.clip.length;
            if (at > time_ + 1e-6f && at < target) target = at, atExit = true;
        }
        const float from = time_;
        const bool includeFrom = freshState_;
        freshState_ = false;
        time_ = target;
        fireEvents(from, target, includeFrom);
        if (gen != generation_ || !isActiveAndEnabled()) return;
        remaining = rate > 0 ? remaining - (target - from) / rate : 0;
        if (!atExit && remaining <= 1e-7f) {
            // Conditions set by the events may already allow a transition; it waits for the
            // next advance, as the state has been shown for this frame.
            break;
        }
    }
}

void Animator::OnEnable() {
    Animation* a = engine().service<Animation>();
    if (!a) {
        static bool warned = false;
        if (!warned)
            engine().log().warning("object '" + object().name() +
                                   "': Animator has no animation service to run it: call "
                                   "engine::InstallAnimation(engine) before loading scenes");
        warned = true;
        return;
    }
    a->add(*this);
    joined_ = true;
    refreshReceivers();  // now rather than at the first clip event, mid-fight
}

void Animator::OnDisable() {
    ++generation_;
    if (!joined_) return;
    joined_ = false;
    if (Animation* a = engine().service<Animation>()) a->remove(*this);
}

// ---- service ----

void Animation::add(Animator& a) {
    animators_.push_back(&a);
}

void Animation::remove(Animator& a) {
    auto it = std::find(animators_.begin(), animators_.end(), &a);
    if (it == animators_.end()) return;
    if (advancing_)
        *it = nullptr;
    else
        animators_.erase(it);
}

int Animation::animatorCount() const {
    return static_cast<int>(
        std::count_if(animators_.begin(), animators_.end(), [](Animator* a) { return a; }));
}

void Animation::animate(float dt) {
    advancing_ = true;
    // Animators enabled by an event start with the next frame.
    const size_t n = animators_.size();
    for (size_t i = 0; i < n; ++i)
        if (Animator* a = animators_[i]) a->advance(dt);
    advancing_ = false;
    std::erase(animators_, nullptr);
}

Animation& InstallAnimation(Engine& engine) {
    if (Animation* a = engine.service<Animation>()) return *a;
    engine.assets().registerKind<AnimatorController>(
        "animators", ".json",
        [](const std::filesystem::path& file, const std::string& id, Assets& assets) {
            return AnimatorController::FromJson(ReadJsonFile(file), id, assets);
        });
    engine.assets().registerKind<Avatar>(
        "avatars", ".json",
        [](const std::filesystem::path& file, const std::string& id, Assets& assets) {
            RecordLoadContext ctx(assets, "content: avatar '" + id + "'");
            auto a = std::make_unique<Avatar>();
            ReadFields(ReadJsonFile(file), *a, ctx);
            return a;
        });
    return engine.addService<Animation>(engine);
}

}  // namespace engine
