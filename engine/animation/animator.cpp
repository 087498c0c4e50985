#include "engine/animation/animator.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "engine/content/assets.h"
#include "engine/core/block_pool.h"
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
    if (states.size() > kMaxStates)
        throw ContentError(where + ": " + std::to_string(states.size()) + " states, at most " +
                           std::to_string(kMaxStates) + ": split the controller");
    if (parameters.size() > kMaxParameters)
        throw ContentError(where + ": " + std::to_string(parameters.size()) +
                           " parameters, at most " + std::to_string(kMaxParameters) +
                           ": remove unused ones or split the controller");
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

    triggerBits = defaultBits = 0;
    parameterById.clear();
    for (size_t i = 0; i < parameters.size() && i < kMaxParameters; ++i) {
        const AnimatorParameter& p = parameters[i];
        const Bits b = Bits{1} << i;
        if (p.isTrigger())
            triggerBits |= b;
        else if (p.defaultValue)
            defaultBits |= b;
        if (p.id >= 0) {
            const auto at = static_cast<size_t>(p.id);
            if (parameterById.size() <= at) parameterById.resize(at + 1, -1);
            // The first of two parameters of one name is the one a name finds.
            if (parameterById[at] < 0) parameterById[at] = static_cast<std::int8_t>(i);
        }
    }

    auto exitFor = [&](const AnimatorTransition& t, float length) {
        Exit e;
        e.to = static_cast<std::int16_t>(t.toState);
        e.exitAt = t.exitTime >= 0 ? t.exitTime * length : -std::numeric_limits<float>::infinity();
        for (const AnimatorCondition& c : t.conditions) {
            if (c.parameterIndex < 0 || c.parameterIndex >= static_cast<int>(kMaxParameters)) {
                e.never = true;
                continue;
            }
            const Bits b = Bits{1} << c.parameterIndex;
            const Bits want = (triggerBits & b) || c.equals ? b : 0;
            if ((e.mask & b) && (e.want & b) != want) e.never = true;
            e.mask |= b;
            e.want |= want;
            if (triggerBits & b) e.triggers |= b;
        }
        return e;
    };
    plans.assign(states.size(), StatePlan{});
    exits.clear();
    stops.clear();
    eventTimes.clear();
    for (size_t s = 0; s < states.size(); ++s) {
        const AnimatorState& st = states[s];
        const int state = static_cast<int>(s);
        StatePlan& plan = plans[s];
        plan.speed = st.speed;
        plan.length = st.clip.length;
        plan.loop = st.clip.loop;
        plan.firstExitAt = std::numeric_limits<float>::infinity();
        plan.firstExit = static_cast<std::uint32_t>(exits.size());
        // "Any" transitions first (death beats everything), then the state's own, in file
        // order; an "Any" transition does not restart the state it leads to.
        for (int pass = 0; pass < 2; ++pass)
            for (const AnimatorTransition& t : transitions) {
                if (pass == 0 ? !t.fromAny() || t.toState == state : t.fromState != state)
                    continue;
                const Exit e = exitFor(t, st.clip.length);
                plan.reads |= e.mask;
                // NaN sticks, so a broken length keeps the state looking every time.
                if (t.exitTime >= 0 && !(e.exitAt >= plan.firstExitAt)) plan.firstExitAt = e.exitAt;
                exits.push_back(e);
            }
        plan.exitCount = static_cast<std::uint32_t>(exits.size()) - plan.firstExit;
        plan.firstStop = static_cast<std::uint32_t>(stops.size());
        for (const AnimatorTransition& t : transitions)
            if (t.exitTime >= 0 && (t.fromState == state || t.fromAny()))
                stops.push_back(t.exitTime * st.clip.length);
        plan.stopCount = static_cast<std::uint32_t>(stops.size()) - plan.firstStop;
        plan.firstEvent = static_cast<std::uint32_t>(eventTimes.size());
        for (const AnimationEvent& e : st.clip.events) eventTimes.push_back(e.time);
        std::sort(eventTimes.begin() + plan.firstEvent, eventTimes.end());
        plan.eventCount = static_cast<std::uint32_t>(eventTimes.size()) - plan.firstEvent;
    }
    resolved_ = true;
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

static_assert(alignof(Animator) <= kLargestBlockAlign,
              "an animator comes from the components' pool on a cache line of its own");

void Animator::setController(AnimatorController* c) {
    controller_ = c;
    restart();
}

void Animator::restart() {
    wake();
    active_ = controller_;
    values_ = 0;
    state_ = -1;
    time_ = 0;
    freshState_ = false;
    checked_ = false;
    ++generation_;
    if (!active_) return;
    if (!active_->playable()) {
        // A controller built in code and never resolved: the tables advancing reads are not
        // there. Played as no controller (tried again at each advance) rather than read past
        // their end; the shared controller itself is left as it is.
        if (!active_->reportedUnplayable_)
            engine().log().error(
                "object '" + object().name() + "': Animator controller " +
                (active_->id().empty() ? std::string("(built in code, no id)")
                                       : "'" + active_->id() + "'") +
                (active_->states.empty() ? " has no states"
                                         : " was built in code and never resolved") +
                ": call resolve() on it once its states, parameters and transitions are filled; "
                "the animator plays nothing until then");
        active_->reportedUnplayable_ = true;
        active_ = nullptr;
        return;
    }
    values_ = active_->defaultBits;
    // Room for one advance's events of the busiest clip, crossing a loop's end once, so that
    // the first clip events of a fight take no memory.
    size_t most = 0;
    for (auto& st : active_->states) most = std::max(most, st.clip.events.size());
    due_.reserve(2 * most);
    enter(active_->defaultState.empty() ? 0 : active_->stateIndex(active_->defaultState));
}

void Animator::enter(int state) {
    state_ = static_cast<std::int16_t>(state);
    time_ = 0;
    freshState_ = state >= 0;
    checked_ = false;
}

void Animator::warnParameter(const std::string& name, int found, bool wantTrigger) {
    if (!warned_.insert(name).second) return;
    if (found >= 0)
        engine().log().warning("object '" + object().name() + "': Animator parameter '" + name +
                               "' is a " + (wantTrigger ? "bool" : "trigger") + ", not a " +
                               (wantTrigger ? "trigger" : "bool") + " (controller '" +
                               (active_ ? active_->id() : std::string()) + "')");
    else
        engine().log().warning("object '" + object().name() + "': Animator has no parameter '" +
                               name + "' (controller '" +
                               (active_ ? active_->id() : std::string("none")) +
                               "'): add it to the controller file or fix the name");
}

int Animator::bit(const std::string& name, bool wantTrigger) {
    if (controller_ != active_) restart();
    if (active_)
        for (size_t i = 0; i < active_->parameters.size() && i < AnimatorController::kMaxParameters; ++i)
            if (active_->parameters[i].name == name) {
                const int b = static_cast<int>(i);
                if (((active_->triggerBits >> b) & 1) == Bits{wantTrigger}) return b;
                warnParameter(name, b, wantTrigger);
                return -1;
            }
    warnParameter(name, -1, wantTrigger);
    return -1;
}

int Animator::slowBit(ParameterId parameter, bool wantTrigger) {
    if (controller_ != active_) restart();
    if (active_)
        if (const int b = active_->parameterIndex(parameter.id); b >= 0) {
            if (((active_->triggerBits >> b) & 1) == Bits{wantTrigger}) return b;
            warnParameter(active_->parameters[static_cast<size_t>(b)].name, b, wantTrigger);
            return -1;
        }
    const auto& names = ParameterNames();
    static const std::string unnamed = "(an id Animator::parameter never gave)";
    warnParameter(parameter.id >= 0 && static_cast<size_t>(parameter.id) < names.size()
                      ? names[static_cast<size_t>(parameter.id)]
                      : unnamed,
                  -1, wantTrigger);
    return -1;
}

void Animator::setBool(const std::string& name, bool value) { set(bit(name, false), value); }
bool Animator::getBool(const std::string& name) {
    const int b = bit(name, false);
    return b >= 0 && ((values_ >> b) & 1);
}
void Animator::setTrigger(const std::string& name) { set(bit(name, true), true); }
void Animator::resetTrigger(const std::string& name) { set(bit(name, true), false); }

void Animator::play(const std::string& stateName) {
    wake();
    if (controller_ != active_) restart();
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
    return active_->states[static_cast<size_t>(state_)].name;
}

const AnimationClip* Animator::currentClip() const {
    if (!active_ || state_ < 0) return nullptr;
    return &active_->states[static_cast<size_t>(state_)].clip;
}

float Animator::normalizedTime() const {
    const AnimationClip* clip = currentClip();
    if (!clip) return 0;
    if (clip->length <= 0) return 1;
    const float n = stateTime() / clip->length;
    return clip->loop ? n : std::min(n, 1.0f);
}

const AnimatorController::Exit* Animator::readyTransition() {
    const AnimatorController::StatePlan& plan = active_->plans[static_cast<size_t>(state_)];
    const Bits seen = values_ & plan.reads;
    // Nothing the exits read changed since the last look found none, and no exit time can be
    // reached yet: the answer is the same.
    if (checked_ && seen == checkedValues_ && time_ + 1e-6f < plan.firstExitAt) return nullptr;
    const AnimatorController::Exit* e = active_->exits.data() + plan.firstExit;
    for (const auto* end = e + plan.exitCount; e != end; ++e) {
        if (time_ + 1e-6f < e->exitAt) continue;
        if (!e->never && (values_ & e->mask) == e->want) return e;
    }
    checked_ = true;
    checkedValues_ = seen;
    return nullptr;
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

// Whether fireEvents would list anything, from the state's sorted event times: the listing
// times are the same, and grow with the event's time within a loop, so for each loop the first
// one past `from` decides.
bool Animator::anyEventDue(const AnimatorController::StatePlan& plan, float from, float to,
                           bool includeFrom) const {
    const float* times = active_->eventTimes.data() + plan.firstEvent;
    const float* end = times + plan.eventCount;
    auto after = [&](float t) { return includeFrom ? t >= from : t > from; };
    if (!plan.loop || plan.length <= 0) {
        for (const float* te = times; te != end; ++te)
            if (after(*te)) return *te <= to;
        return false;
    }
    const double first = std::floor(from / plan.length), last = std::floor(to / plan.length);
    if (!(last - first <= 1)) return true;  // many loops in one advance: let the listing decide
    for (double k = first; k <= last; ++k)
        for (const float* te = times; te != end; ++te) {
            const float t = static_cast<float>(k * plan.length + *te);
            if (!after(t)) continue;
            if (t <= to) return true;
            break;
        }
    return false;
}

bool Animator::fireEvents(float from, float to, bool includeFrom) {
    const AnimatorController::StatePlan& plan = active_->plans[static_cast<size_t>(state_)];
    if (plan.eventCount == 0 || !anyEventDue(plan, from, to, includeFrom)) return true;
    const AnimationClip& clip = active_->states[static_cast<size_t>(state_)].clip;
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
            if (gen != generation_ || !isActiveAndEnabled()) return false;
            refreshReceivers();
        }
        if (!heard && unheard_.insert(function).second)
            engine().log().warning(
                "object '" + object().name() + "': animation event '" + function + "' of clip '" +
                clip.name + "' has no receiver (no AnimationEventReceiver script on the object)");
    }
    return gen == generation_ && isActiveAndEnabled();
}

void Animator::advance(float dt) {
    wake();
    if (controller_ != active_) restart();
    if (!active_ || state_ < 0) return;
    float remaining = std::max(0.0f, dt * speed_);
    for (int hop = 0; hop <= kMaxHops; ++hop) {
        if (const AnimatorController::Exit* t = readyTransition()) {
            if (hop == kMaxHops) break;
            values_ &= ~t->triggers;
            enter(t->to);
            continue;
        }
        const AnimatorController::StatePlan& plan = active_->plans[static_cast<size_t>(state_)];
        const float rate = std::max(0.0f, plan.speed);
        const float stride = remaining * rate;
        if (stride <= 0 && !freshState_) break;
        // Stop at the next exit time of a transition out of this state, to take it on time.
        float target = time_ + stride;
        bool atExit = false;
        const float* stop = active_->stops.data() + plan.firstStop;
        for (const float* end = stop + plan.stopCount; stop != end; ++stop)
            if (*stop > time_ + 1e-6f && *stop < target) target = *stop, atExit = true;
        // What is left of the frame is too small to move a time this large: every further
        // step would find the same nothing.
        if (target == time_ && !freshState_) break;
        const float from = time_;
        const bool includeFrom = freshState_;
        freshState_ = false;
        time_ = target;
        if (!fireEvents(from, target, includeFrom)) return;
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
    wake();  // its time is its own again before it leaves the service
    if (!joined_) return;
    joined_ = false;
    if (Animation* a = engine().service<Animation>()) a->remove(*this);
}

// ---- quiet animators ----

void Animator::wakeSlow() {
    quiet_ = false;
    Animation* a = engine().service<Animation>();
    if (!a || at_ >= a->quiet_.size()) return;
    Animator::QuietEntry& q = a->quiet_[at_];
    time_ = q.time;
    q.off();
}

float Animator::quietTime() const {
    const Animation* a = engine().service<Animation>();
    return a && at_ < a->quiet_.size() ? a->quiet_[at_].time : time_;
}

bool Animator::rest(QuietEntry& q) {
    q.off();
    // Only a stay in a state whose exits were looked at as of the parameters it has now, and
    // whose time-0 events have fired: then, until an exit time, a stop or a clip event, each
    // advance only moves the time on.
    if (!active_ || controller_ != active_ || state_ < 0 || freshState_ || !checked_) return false;
    const AnimatorController::StatePlan& plan = active_->plans[static_cast<size_t>(state_)];
    if ((values_ & plan.reads) != checkedValues_) return false;
    // At or past an exit time a transition may be ready at any step, and the quiet advance
    // would hand it back at its first check. Time only grows within a stay, so this answer
    // holds until it leaves the state: asked first, it spares the look for stops and events.
    if (!(time_ + 1e-6f < plan.firstExitAt)) return false;
    constexpr float kNever = std::numeric_limits<float>::infinity();
    // The first stop a later stride could meet: one past time_ + 1e-6, as advance looks.
    float stopAt = kNever;
    const float* stop = active_->stops.data() + plan.firstStop;
    for (const float* end = stop + plan.stopCount; stop != end; ++stop)
        if (*stop > time_ + 1e-6f) stopAt = std::min(stopAt, *stop);
    // The first clip event after time_, worked out as anyEventDue places them.
    float eventAt = kNever;
    const float* times = active_->eventTimes.data() + plan.firstEvent;
    const float* timesEnd = times + plan.eventCount;
    if (plan.eventCount > 0) {
        if (!plan.loop || plan.length <= 0) {
            for (const float* te = times; te != timesEnd; ++te)
                if (*te > time_) eventAt = std::min(eventAt, *te);
        } else {
            const double first = std::floor(time_ / plan.length);
            for (double k = first - 1; k <= first + 1; ++k)
                for (const float* te = times; te != timesEnd; ++te) {
                    const float t = static_cast<float>(k * plan.length + *te);
                    if (t > time_) eventAt = std::min(eventAt, t);
                }
        }
    }
    q.time = time_;
    q.speed = speed_;
    q.rate = std::max(0.0f, plan.speed);
    q.exitAt = plan.firstExitAt;
    q.until = std::min(stopAt, eventAt);
    quiet_ = true;
    return true;
}

bool Animator::QuietEntry::advance(float dt) {
    // advance()'s loop with what is known not to happen left out, checked at every step; the
    // arithmetic is the same, so the times are too.
    float remaining = std::max(0.0f, dt * speed);
    float t = time;
    for (int hop = 0; hop <= kMaxHops; ++hop) {
        if (!(t + 1e-6f < exitAt)) return false;  // a transition may be ready: ask the animator
        const float stride = remaining * rate;
        if (stride <= 0) break;
        const float target = t + stride;
        if (!(target < until)) return false;
        if (target == t) break;
        remaining = rate > 0 ? remaining - (target - t) / rate : 0;
        t = target;
        if (remaining <= 1e-7f) break;
    }
    time = t;
    return true;
}

// ---- service ----

void Animation::add(Animator& a) {
    a.at_ = static_cast<std::uint32_t>(animators_.size());
    animators_.push_back(&a);
    quiet_.emplace_back();
}

void Animation::remove(Animator& a) {
    if (a.at_ >= animators_.size() || animators_[a.at_] != &a) return;
    animators_[a.at_] = nullptr;
    quiet_[a.at_].off();
    a.at_ = UINT32_MAX;
    ++holes_;
    if (!advancing_ && holes_ * 4 >= animators_.size()) closeUp();
}

void Animation::closeUp() {
    size_t kept = 0;
    for (size_t i = 0; i < animators_.size(); ++i) {
        Animator* a = animators_[i];
        if (!a) continue;
        if (kept != i) {
            a->at_ = static_cast<std::uint32_t>(kept);
            animators_[kept] = a;
            quiet_[kept] = quiet_[i];
        }
        ++kept;
    }
    animators_.resize(kept);
    quiet_.resize(kept);
    holes_ = 0;
}

int Animation::animatorCount() const {
    return static_cast<int>(animators_.size() - holes_);
}

void Animation::animate(float dt) {
    advancing_ = true;
    // Animators enabled by an event start with the next frame.
    const size_t n = animators_.size();
    // Animators are scattered over the heap: ask for the ones a few places ahead that will be
    // read, so that their cache misses overlap with this one's work.
    constexpr size_t kAhead = 8;
    for (size_t i = 0; i < n; ++i) {
        // The fields advance reads start on the object's second line, at `speed_`.
        if (i + kAhead < n && !quiet_[i + kAhead].on())
            if (const Animator* ahead = animators_[i + kAhead]) __builtin_prefetch(&ahead->speed_);
        // A quiet one is moved on from its entry alone (a hole's entry is never quiet).
        Animator::QuietEntry& q = quiet_[i];
        if (q.on() && q.advance(dt)) continue;
        Animator* a = animators_[i];
        if (!a) continue;
        if (q.on()) {
            a->time_ = q.time;  // what wake() does, without looking the service up
            a->quiet_ = false;
            q.off();
        }
        a->advance(dt);
        // An event may have switched it off (its place is empty then) or made others, whose
        // entries may have moved the list.
        if (animators_[i] == a) a->rest(quiet_[i]);
    }
    advancing_ = false;
    // Closed up once a quarter are holes: each close-up tells every animator behind the first
    // hole its new place.
    if (holes_ && holes_ * 4 >= animators_.size()) closeUp();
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
